#include "printing.h"

#include <QFile>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "plan_tables.h"
#include "rights.h"
#include "settled_rows.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

namespace {

const QString kTip = QStringLiteral("提示");

// A ticket for a PDF file, handed to a painter with its values.
struct PdfTicket {
    PrintTarget target;
    TicketValues values;
    bool done = false;
    bool written = false;
    QString error;
};

// A few threads that paint PDF tickets side by side, alive for a whole run: Qt's fonts are loaded once
// per thread. Tickets are taken oldest first.
class TicketPainters {
public:
    TicketPainters(const TicketLayout& ticket, const QImage& background, int count)
        : ticket_(ticket), background_(background)
    {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back(QThread::create([this] { paint(); }));
            threads_.back()->start();
        }
    }
    ~TicketPainters() { stop(); }
    TicketPainters(const TicketPainters&) = delete;
    TicketPainters& operator=(const TicketPainters&) = delete;

    size_t count() const { return threads_.size(); }

    std::shared_ptr<PdfTicket> add(const PrintTarget& target, TicketValues values)
    {
        auto pdf = std::make_shared<PdfTicket>();
        pdf->target = target;
        pdf->values = std::move(values);
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(pdf);
        }
        queued_.notify_one();
        return pdf;
    }
    bool isDone(const PdfTicket& pdf)
    {
        std::lock_guard lock(mutex_);
        return pdf.done;
    }
    void waitFor(const PdfTicket& pdf)
    {
        std::unique_lock lock(mutex_);
        painted_.wait(lock, [&] { return pdf.done; });
    }
    // No ticket is taken any more; returns once those being painted are finished.
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        queued_.notify_all();
        for (const auto& thread : threads_)
            thread->wait();
    }

private:
    void paint()
    {
        for (;;) {
            std::shared_ptr<PdfTicket> pdf;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_)
                    return;
                pdf = queue_.front();
                queue_.pop_front();
            }
            QString error;
            const bool written = printTicketTo(pdf->target, ticket_, pdf->values, background_, &error);
            {
                std::lock_guard lock(mutex_);
                pdf->written = written;
                pdf->error = error;
                pdf->done = true;
            }
            painted_.notify_all();
        }
    }

    const TicketLayout& ticket_;
    const QImage& background_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable painted_;
    std::deque<std::shared_ptr<PdfTicket>> queue_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<QThread>> threads_;
};

}  // namespace

PrintLoopResult printRows(Connection& connection, const QString& plan, const QList<QSqlRecord>& rows,
                          const TicketLayout& ticket, const QImage& background, const QString& operatorName,
                          const QDate& today)
{
    qsizetype next = 0;
    const RowSource source = [&]() -> std::optional<QSqlRecord> {
        if (next >= rows.size())
            return std::nullopt;
        return rows.at(next++);
    };
    return printRowsFrom(connection, plan, source, ticket, background, operatorName, today);
}

PrintLoopResult printRowsFrom(Connection& connection, const QString& plan, const RowSource& nextRow,
                              const TicketLayout& ticket, const QImage& background, const QString& operatorName,
                              const QDate& today)
{
    PrintLoopResult result;
    std::optional<QSqlRecord> taken = nextRow();
    if (!taken)
        return result;
    if (!reading::isValidPlanName(plan)) {
        result.outcome = Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        return result;
    }
    // A list that does not hold plan rows prints nothing.
    if (taken->indexOf(QStringLiteral("用户编号")) < 0) {
        result.outcome = Outcome::failed(QStringLiteral("MainQuery: Field '用户编号' not found"));
        return result;
    }
    const QString t = reading::customerTable(plan);
    // Each mark is a step of its own, taken only after the row's ticket was handed over.
    auto markPrinted = [&](const QSqlRecord& row, const PrintTarget& target) {
        const Outcome marked = runRefusable(connection, [&](Step& step) {
                    // The plan row first: a plan another desk submitted or deleted meanwhile is not written.
                    if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
                        throw Refusal(Outcome::refused(kTip, closed));
                    // The row of that ticket: a customer with two meters has a bill, and a ticket, for each.
                    // A bill printed already (again here, or paid at the cash desk meanwhile) keeps who took
                    // the money: a reprint writes nothing.
                    step.exec(QStringLiteral("update %1 set 票据状态='已打印',收费人员=? where 用户编号=? and "
                                             "coalesce(水表编号,'')=coalesce(?,'') and (票据状态 is null or not(%2))")
                                  .arg(t, reading::printedWhere()),
                              {operatorName, row.value(QStringLiteral("用户编号")),
                               row.value(QStringLiteral("水表编号")).toString()});
                });
        if (!marked.done()) {
            result.outcome = marked;
            return false;
        }
        if (target.isPdf())
            result.pdfFiles << target.pdfPath;
        ++result.printed;
        return true;
    };

    TicketPainters painters(ticket, background, std::max(1, std::min(4, QThread::idealThreadCount())));
    // The PDF tickets handed to the painters and not yet marked, oldest first; a few at most, so that a
    // stop wastes little.
    std::deque<std::pair<QSqlRecord, std::shared_ptr<PdfTicket>>> inFlight;
    const size_t window = 2 * painters.count();
    // Marks the oldest ticket in flight once its file is written; false: the run stops there.
    auto markOldest = [&] {
        const auto& [row, pdf] = inFlight.front();
        painters.waitFor(*pdf);
        if (!pdf->written) {
            result.outcome = Outcome::failed(pdf->error);
            inFlight.pop_front();  // its writer left no file behind
            return false;
        }
        if (!markPrinted(row, pdf->target))
            return false;
        inFlight.pop_front();
        return true;
    };
    // Marks the tickets written so far, and waits for the oldest while more than `atMost` are in flight.
    auto markWritten = [&](size_t atMost) {
        while (!inFlight.empty() && (inFlight.size() > atMost || painters.isDone(*inFlight.front().second)))
            if (!markOldest())
                return false;
        return true;
    };
    // The row that failed and those after it stay unmarked, so no file of theirs may stay; the painters are
    // stopped first, so that none is still being written.
    auto stop = [&] {
        painters.stop();
        for (const auto& [row, pdf] : inFlight)
            QFile::remove(pdf->target.pdfPath);
        return result;
    };

    for (; taken; taken = nextRow()) {
        // The chooser names the files: on this thread, in row order.
        const PrintTarget target = choosePrintTarget(QStringLiteral("invoice"));
        TicketValues values = ticketValues(*taken, operatorName, today);
        if (target.isPdf()) {
            inFlight.emplace_back(*taken, painters.add(target, std::move(values)));
            if (!markWritten(window - 1))
                return stop();
            continue;
        }
        // The printer's stock is numbered: its jobs reach the spooler in row order, after those before.
        if (!markWritten(0))
            return stop();
        QString error;
        if (!printTicketTo(target, ticket, values, background, &error)) {
            result.outcome = Outcome::failed(error);
            return result;
        }
        if (!markPrinted(*taken, target))
            return result;
    }
    if (!markWritten(0))
        return stop();
    return result;
}

Outcome resetPrintState(Connection& connection, const QString& employeeNo, const QString& plan, const QString& master,
                        const QString& first, const QString& last)
{
    if (master.isEmpty() || first.isEmpty() || last.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请设置完整信息后再修改为未打印"), MsgIcon::Information);
    bool ok1 = false, ok2 = false;
    const qlonglong from = first.toLongLong(&ok1);
    const qlonglong to = last.toLongLong(&ok2);
    if (!ok1 || !ok2)
        return Outcome::failed(quorvel::notIntegerText(ok1 ? last : first));
    if (!reading::isValidPlanName(plan))
        return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
    return runRefusable(connection, [&](Step& step) {
        // A paid bill reopened is charged again: the right is the one stored now.
        if (!employeeHoldsRight(step, employeeNo, Right::SystemAdmin))
            throw Refusal(Outcome::refused(kTip, kResetRightText, MsgIcon::Information));
        // The plan row first, as submission and deletion take it: a bill of a submitted plan reopened would be
        // owed without being in the unpaid list.
        if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
            throw Refusal(Outcome::refused(kTip, closed));
        step.exec(QStringLiteral("update %1 set 票据状态='未打印' where 所属总表=? and 本组序号>=? and 本组序号<=? "
                                 "and 票据状态='已打印'")
                      .arg(reading::customerTable(plan)),
                  {master, from, to});
    });
}

}  // namespace quorvel::invoice
