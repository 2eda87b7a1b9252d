/*
 * Tests the ticket printing loop printRows and the print state reset resetPrintState against each
 * database backend the fixture offers. Each test seeds bill rows through the InvoiceTest helpers,
 * reads a printable list with the rows helper, runs printRows with a cashier name and a date, and
 * then checks the PrintLoopResult, the PDF files left on disk and the row columns. A test swaps
 * the print target chooser to send tickets to chosen files, or to a path that cannot be written,
 * so that a failure lands on a chosen row.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinterInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "invoice_fixture.h"
#include "numbering.h"
#include "printing.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

// Adds to the invoice fixture a helper that turns a ListQuery into the records printRows takes.
class Printing : public InvoiceTest {
protected:
    // Runs list.sql with list.params on conn() and keeps copies of the records from index from
    // onward, in the query's order; with five rows and from = 2, the last three come back.
    QList<QSqlRecord> rows(const ListQuery& list, int from = 0)
    {
        QList<QSqlRecord> out;
        QSqlQuery q = conn().exec(list.sql, list.params);
        for (int i = 0; q.next(); ++i)
            if (i >= from)
                out << q.record();
        return out;
    }
};

TEST_P(Printing, MarksEachRowAfterItsTicketWasPrinted)
{
    for (int i = 1; i <= 5; ++i)
        addRow(QStringLiteral("p%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    TicketLayout ticket;
    // Skipping two of the five unprinted rows leaves three, so p1 and p2 must keep their state
    // while the other three are marked.
    const QList<QSqlRecord> fromThird = rows(unprintedList(kPlan), 2);
    ASSERT_EQ(fromThird.size(), 3);
    const PrintLoopResult r = printRows(conn(), kPlan, fromThird, ticket, QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, 3);
    EXPECT_EQ(r.pdfFiles.size(), 3);
    EXPECT_EQ(pdfCount(), 3);
    expectPrivatePrints();
    EXPECT_EQ(rowText("p2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("p3", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowText("p5", "收费人员"), QStringLiteral("张三"));

    // An empty list prints nothing; a list that holds no plan rows neither.
    EXPECT_EQ(printRows(conn(), kPlan, {}, ticket, QImage(), QStringLiteral("张三"), QDate()).printed, 0);
    // The record has this other table's fields and no position on a row, so printRows must fail on
    // it, and the PDF count below must stay at 3.
    QSqlQuery other = conn().exec(QStringLiteral("select 总表名称 from L_水费结算"));
    QSqlRecord foreign = other.record();
    EXPECT_EQ(printRows(conn(), kPlan, {foreign}, ticket, QImage(), QStringLiteral("张三"), QDate()).outcome.kind,
              Outcome::Kind::Failed);
    EXPECT_EQ(pdfCount(), 3);

    // A ticket that cannot be handed over leaves its row unmarked and stops the loop.
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    invoice::setPrintTargetChooser([this](const QString&) {
        return PrintTarget{QString(), home() + QStringLiteral("/blocker/y.pdf")};
    });
    // Only p1 and p2 are still unprinted, and the first of them already fails, so nothing is
    // printed or marked.
    const PrintLoopResult failed =
        printRows(conn(), kPlan, rows(unprintedList(kPlan)), ticket, QImage(), QStringLiteral("李四"), QDate());
    EXPECT_EQ(failed.outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(failed.printed, 0);
    EXPECT_EQ(rowText("p1", "票据状态"), QStringLiteral("未打印"));
}

// A ticket printed again, from the list of printed rows or for a row paid at the cash desk since the list
// was read, prints and changes nothing of its row: the cashier who took the money stays.
TEST_P(Printing, AReprintWritesNothing)
{
    // One bill per case: its state when the list is read, whether the desk books it afterwards,
    // and the state and cashier expected after printing.
    struct Case {
        const char* customer;
        const char* stateListed;  // as the print list read it
        bool paidSince;           // booked at the desk by 王收费 after the list was read
        const char* state;
        const char* cashier;
    };
    const Case cases[] = {
        {"a", "已打印", false, "已打印", "王收费"},
        {"b", "未打印", true, "已打印", "王收费"},
        {"c", "未打印", false, "已打印", "张三"},
    };
    int position = 0;
    for (const Case& c : cases) {
        addRow(QString::fromUtf8(c.customer), "M1", "1", ++position, QString::fromUtf8(c.stateListed));
        // Each row gets ticket number 3000 plus its position and a fixed ticket date; a cashier is
        // set only on rows listed as already printed, and the rest get null.
        sql(QStringLiteral("update %1 set 票据编号 = ?, 制据日期 = '2010-05-01', 收费人员 = ? where 用户编号 = ?").arg(kTable),
            {3000 + position, std::string(c.stateListed) == "已打印" ? QVariant(QStringLiteral("王收费")) : QVariant(),
             QString::fromUtf8(c.customer)});
    }
    // Row a comes from the printed list, while b and c come from the unprinted list.
    const QList<QSqlRecord> list = rows(printedList(kPlan)) + rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), 3);
    // Row b is marked after the list was read, so printRows sees a stale state for it.
    for (const Case& c : cases)
        if (c.paidSince)
            sql(QStringLiteral("update %1 set 票据状态 = '已打印', 收费人员 = '王收费' where 用户编号 = ?").arg(kTable),
                {QString::fromUtf8(c.customer)});

    const PrintLoopResult r = printRows(conn(), kPlan, list, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, 3);
    EXPECT_EQ(pdfCount(), 3);
    position = 0;
    for (const Case& c : cases) {
        const QString customer = QString::fromUtf8(c.customer);
        ++position;
        EXPECT_EQ(rowText(customer, "票据状态"), QString::fromUtf8(c.state)) << c.customer;
        EXPECT_EQ(rowText(customer, "收费人员"), QString::fromUtf8(c.cashier)) << c.customer;
        // No case may get a new ticket number or ticket date, and only c, the row that was really
        // unprinted, takes the new cashier.
        EXPECT_EQ(rowNumber(customer), 3000 + position) << c.customer;
        EXPECT_EQ(rowText(customer, "制据日期"), QStringLiteral("2010-05-01")) << c.customer;
    }
}

// A run longer than the painters' pool that fails at its 7th row, by a ticket that cannot be written or by
// a mark that is refused: the rows before it are marked and only their tickets stay on disk.
TEST_P(Printing, StopsAtTheFirstFailureKeepingOnlyTheMarkedRowsTickets)
{
    const int kRows = 12;
    // Index 6 is the 7th row; the six rows before it must be the only ones printed.
    const int kFailing = 6;  // the 7th
    for (int i = 1; i <= kRows; ++i)
        addRow(QStringLiteral("q%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    const QList<QSqlRecord> list = rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), kRows);
    const QDir prints(home() + QStringLiteral("/prints"));
    QFile blocker(home() + QStringLiteral("/none"));  // a file where a folder would have to be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A Postgres trigger needs a separate function to raise the error, while the other backend
    // raises it inside the trigger body.
    const bool postgres = conn().backend() == Backend::Postgres;
    if (postgres)
        sql(QStringLiteral("create function refuse_mark() returns trigger language plpgsql as "
                           "$$ begin raise exception 'mark refused'; end $$"));

    // Pass one fails the 7th ticket file, and pass two writes that file but has its mark refused.
    for (const bool ticketFails : {true, false}) {
        SCOPED_TRACE(ticketFails ? "ticket not written" : "mark refused");
        // Each pass starts with every row unprinted and an empty prints folder, so the first pass
        // leaves nothing behind for the second.
        sql(QStringLiteral("update %1 set 票据状态 = '未打印'").arg(kTable));
        for (const QString& f : prints.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(prints.filePath(f)));
        const QString failing = list[kFailing].value(QStringLiteral("用户编号")).toString();
        // The trigger aborts any update of the 7th row, so its ticket gets written but marking it
        // fails.
        if (!ticketFails)
            sql(postgres ? QStringLiteral("create trigger refuse_mark before update on %1 for each row when "
                                          "(new.用户编号 = '%2') execute function refuse_mark()")
                               .arg(kTable, failing)
                         : QStringLiteral("create trigger refuse_mark before update on %1 when new.用户编号 = '%2' "
                                          "begin select raise(abort, 'mark refused'); end")
                               .arg(kTable, failing));
        // chosen counts the writable names handed out, which gives the first six tickets t1.pdf to
        // t6.pdf in both passes.
        int chosen = 0;
        invoice::setPrintTargetChooser([&](const QString&) {
            // In the ticket pass, the 7th call comes when chosen is 6 and gets the unwritable path
            // without counting; in the mark pass, it gets t7.pdf.
            const bool unwritable = ticketFails && chosen == kFailing;
            return PrintTarget{QString(), unwritable ? home() + QStringLiteral("/none/y.pdf")
                                                     : prints.filePath(QStringLiteral("t%1.pdf").arg(++chosen))};
        });
        const PrintLoopResult r =
            printRows(conn(), kPlan, list, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failed);
        EXPECT_EQ(r.printed, kFailing);
        QStringList before;
        for (int i = 1; i <= kFailing; ++i)
            before << prints.filePath(QStringLiteral("t%1.pdf").arg(i));
        EXPECT_EQ(r.pdfFiles, before) << r.pdfFiles.join(QLatin1Char(' ')).toStdString();
        QStringList onDisk;
        for (const QString& f : prints.entryList(QDir::Files, QDir::Name))
            onDisk << prints.filePath(f);
        // Only t1 to t6 may be on disk, so in the mark pass the t7.pdf written for the refused row
        // must be gone.
        EXPECT_EQ(onDisk, before) << onDisk.join(QLatin1Char(' ')).toStdString();
        // Rows after the failing one also stay unprinted, which shows the loop stops instead of
        // skipping ahead.
        for (int i = 0; i < kRows; ++i)
            EXPECT_EQ(rowText(list[i].value(QStringLiteral("用户编号")).toString(), "票据状态"),
                      i < kFailing ? QStringLiteral("已打印") : QStringLiteral("未打印"))
                << i;
        // The trigger is dropped at the end of its pass so it does not outlive it.
        if (!ticketFails)
            sql(postgres ? QStringLiteral("drop trigger refuse_mark on %1").arg(kTable)
                         : QStringLiteral("drop trigger refuse_mark"));
    }
}

// Without a printer every ticket of a run gets a file of its own in the prints folder, even when several
// are named in one millisecond.
TEST_P(Printing, MarksOnlyTheBillWhoseTicketWasPrinted)
{
    // Customer t has two meters, so two bills; only the first one's ticket is printed.
    addRow("t", "M1", "1", 1, QStringLiteral("未打印"));
    // Both bills belong to customer t, so a mark keyed on the customer alone would mark both.
    addRow("t", "M1", "1", 2, QStringLiteral("未打印"));
    // The meter is what tells the two rows apart: W1 for position 1 and W2 for position 2.
    sql(QStringLiteral("update %1 set 水表编号 = case when 本组序号 = 1 then 'W1' else 'W2' end").arg(kTable));
    const QList<QSqlRecord> list = rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), 2);
    const PrintLoopResult r =
        printRows(conn(), kPlan, list.mid(0, 1), TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    const auto stateOf = [&](const char* meter) {
        return scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = ?").arg(kTable), {meter}).toString();
    };
    // The bill given to printRows, whichever meter it carries, must be the one marked.
    EXPECT_EQ(stateOf(list[0].value(QStringLiteral("水表编号")).toString() == "W1" ? "W1" : "W2"), QStringLiteral("已打印"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt(), 1);
}

TEST_P(Printing, DefaultTargetGivesEachRowItsOwnFile)
{
    // With a printer present, the default target would not write files, so the test cannot run.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed here";
    const int kRows = 40;
    for (int i = 1; i <= kRows; ++i)
        addRow(QStringLiteral("d%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    // An empty chooser brings back the default target.
    invoice::setPrintTargetChooser({});
    const PrintLoopResult r = printRows(conn(), kPlan, rows(unprintedList(kPlan)), TicketLayout(), QImage(),
                                        QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, kRows);
    // All 40 paths must be distinct, so names made in quick succession must not collide.
    EXPECT_EQ(QSet<QString>(r.pdfFiles.begin(), r.pdfFiles.end()).size(), kRows);
    EXPECT_EQ(pdfCount(), kRows);
    for (const QString& path : r.pdfFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // Each file must be a whole PDF, with the header at its start and the trailer at its end.
        EXPECT_TRUE(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF")) << path.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '已打印'").arg(kTable)).toInt(), kRows);
    expectPrivatePrints();
}

TEST_P(Printing, ResetSetsTheRangeBack)
{
    // r1 and r2 sit on master M1 at positions 3 and 5, inside the range 3 to 5; r3 at 6 is
    // outside, and r4 is on M2.
    addRow("r1", "M1", "1", 3, QStringLiteral("已打印"));
    addRow("r2", "M1", "2", 5, QStringLiteral("已打印"));
    addRow("r3", "M1", "1", 6, QStringLiteral("已打印"));
    addRow("r4", "M2", "1", 4, QStringLiteral("已打印"));
    // Every row so far gets ticket number 99; r5 is added afterwards, so it has none.
    sql(QStringLiteral("update %1 set 票据编号 = 99").arg(kTable));
    addRow("r5", "M1", "1", 4, QStringLiteral("未分配"));
    // 008 may issue tickets but lacks 系统管理, while 009 holds it.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员, 系统管理) values ('008', '票员', 1, 0), "
                       "('009', '管理员', 0, 1)"));
    // Only an employee who holds 系统管理 as stored now reopens paid bills.
    for (const char* employee : {"008", "999"}) {
        const Outcome out = resetPrintState(conn(), QString::fromLatin1(employee), kPlan, QStringLiteral("M1"),
                                            QStringLiteral("3"), QStringLiteral("5"));
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << employee;
        EXPECT_EQ(out.text, QStringLiteral("你没有操作该功能的权限，对不起啦！"));
        EXPECT_EQ(rowText("r1", "票据状态"), QStringLiteral("已打印"));
    }
    const QString admin = QStringLiteral("009");
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QStringLiteral("3"), QStringLiteral("5")).done());
    EXPECT_EQ(rowText("r1", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("r2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("r3", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowText("r4", "票据状态"), QStringLiteral("已打印"));
    // A reset changes the state only and keeps the ticket number.
    EXPECT_EQ(rowNumber("r1"), 99);
    EXPECT_EQ(rowText("r5", "票据状态"), QStringLiteral("未分配"));  // not numbered: not printable
    // Reversed range and an untrimmed master change nothing.
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QStringLiteral("7"), QStringLiteral("3")).done());
    // The leading space makes " M2" match no master, so r4 stays printed.
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral(" M2"), QStringLiteral("1"), QStringLiteral("9")).done());
    EXPECT_EQ(rowText("r4", "票据状态"), QStringLiteral("已打印"));
    // An empty range start is answered with an Information message; only the text and the icon are
    // checked.
    const Outcome missing = resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QString(), QStringLiteral("3"));
    EXPECT_EQ(missing.text, QStringLiteral("请设置完整信息后再修改为未打印"));
    EXPECT_EQ(missing.icon, MsgIcon::Information);
}

// TEST_P cases run only for the parameters of an instantiated suite, and this macro is used to
// provide them for Printing.
QUORVEL_DB_TEST(Printing);

}  // namespace
