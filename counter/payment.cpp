#include "payment.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include "plan_tables.h"
#include "prepaid_balance.h"
#include "settled_rows.h"
#include "form_kit.h"
#include "rights.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::counter {

namespace {

const QString kTip = QStringLiteral("提示");
const QString kTicketUnused = QStringLiteral("未用");
const QString kTicketAllocated = QStringLiteral("已分配");
constexpr int kInvoiceDigits = 18;

constexpr int kChanged = 1;

Outcome paidRefusal()
{
    return Outcome::refused(kTip, QStringLiteral("该票据已经收费，不能重复收费！"));
}

[[noreturn]] void changedRefusal()
{
    throw Refusal(Outcome::refused(kTip, QStringLiteral("该用户的水费已经变动，请重新查询！")), kChanged);
}

// The invoice number as stored and as shown are the same: both empty, or the same number.
bool sameNumber(const QVariant& stored, const QVariant& shown)
{
    if (stored.isNull() || shown.isNull())
        return stored.isNull() == shown.isNull();
    return Decimal::fromVariant(stored, 0) == Decimal::fromVariant(shown, 0);
}

// The bill's row as stored, once found as the cashier was shown it.
struct StoredBill {
    QVariant number;  // 票据编号
    QString state;    // 票据状态, trimmed
};

// The bill's row as the cashier was shown it: there, unpaid, with the invoice state and number shown (a
// numbering meanwhile gives it another ticket and frees the one shown) and the amounts shown; else the
// refusal is thrown. `lock` keeps the row as read until the step ends.
StoredBill requireAsShown(Step& step, const Connection& connection, const Bill& bill, bool lock)
{
    const QList<ShownAmount> shown = bill.amounts();
    QStringList columns;
    for (const ShownAmount& a : shown)
        columns << a.column;
    const QString forUpdate =
        lock && connection.backend() == Backend::Postgres ? QStringLiteral(" for update") : QString();
    QSqlQuery stored = step.exec(QStringLiteral("select 票据状态, 票据编号, %1 from %2 where %3%4")
                                     .arg(columns.join(QStringLiteral(", ")), reading::customerTable(bill.plan),
                                          reading::customerMeterWhere(), forUpdate),
                                 {bill.customer, bill.meter});
    // Another desk that booked it first, or a row that has gone: nothing to mark.
    if (!stored.next() || stored.value(0).toString() == kPrinted)
        throw Refusal(paidRefusal());
    const QVariant shownState = bill.record.value(QStringLiteral("票据状态"));
    if (stored.value(0).isNull() != shownState.isNull() ||
        trimBlanks(stored.value(0).toString()) != trimBlanks(shownState.toString()) ||
        !sameNumber(stored.value(1), bill.record.value(QStringLiteral("票据编号"))))
        changedRefusal();
    for (int i = 0; i < shown.size(); ++i) {
        const QVariant v = stored.value(i + 2);
        const std::optional<Decimal> now =
            v.isNull() ? std::nullopt : std::optional(Decimal::fromVariant(v, shown[i].scale).rounded(shown[i].scale));
        if (now != shown[i].value)
            changedRefusal();
    }
    return {stored.value(1), trimBlanks(stored.value(0).toString())};
}

// The ticket typed and the stock's rows of its number (none: a form outside the stock).
struct TypedTicket {
    std::optional<qlonglong> number;  // none for blanks
    QStringList stockStates;
};

// Read before the bill's row, and with `lock` kept as read to the end of the step: numbering and allocation
// take the stock before the bills, so a booking that may bind a ticket does too.
TypedTicket readTypedTicket(Step& step, const Connection& connection, const QString& typed, bool lock)
{
    TypedTicket ticket{quorvel::wholeNumber(typed), {}};
    if (!ticket.number)
        return ticket;
    const QString forUpdate =
        lock && connection.backend() == Backend::Postgres ? QStringLiteral(" for update") : QString();
    QSqlQuery rows =
        step.exec(QStringLiteral("select 票据状态 from M_票据状态 where 票据编号 = ?%1").arg(forUpdate), {*ticket.number});
    while (rows.next())
        ticket.stockStates << trimBlanks(rows.value(0).toString());
    return ticket;
}

Outcome ticketOfAnotherBill(qlonglong number)
{
    return Outcome::refused(kTip, QStringLiteral("库存票据[%1]已经分配给其他账单，不能用来收费！").arg(number));
}

// The ticket typed for the bill. A numbered bill's own number only, which the stock binds to it (any other
// would leave a ticket on two bills, or the bill's own free for a second one). A settled bill without a number
// takes a ticket the stock holds unused, which `take` binds to it as allocation does; a ticket the stock has
// given to another bill, or set aside, is refused; an unsettled bill takes none of the stock. A form outside
// the stock, or blanks, is booked as typed.
void requireBillsTicket(Step& step, const StoredBill& stored, const TypedTicket& ticket, const QString& customer,
                        bool take)
{
    const QVariant& billNumber = stored.number;
    if (!billNumber.isNull() && Decimal::fromVariant(billNumber, 0) > Decimal(0)) {
        const Decimal own = Decimal::fromVariant(billNumber, 0);
        if (!ticket.number || Decimal(*ticket.number) != own)
            throw Refusal(Outcome::refused(
                kTip, QStringLiteral("该用户的票据编号是[%1]，请你输入该票据编号！").arg(own.toString(0))));
        return;
    }
    if (!ticket.number || ticket.stockStates.isEmpty())
        return;
    const qlonglong number = *ticket.number;
    if (stored.state != reading::kBillUnallocated)
        throw Refusal(Outcome::refused(kTip, QStringLiteral("该用户还没有出票，不能用库存票据[%1]收费！").arg(number)));
    for (const QString& state : ticket.stockStates) {
        if (state == kTicketAllocated || state == kUnprinted)
            throw Refusal(ticketOfAnotherBill(number));
        if (state != kTicketUnused)
            throw Refusal(Outcome::refused(
                kTip, QStringLiteral("库存票据[%1]的状态是[%2]，不能用来收费！").arg(number).arg(state)));
    }
    if (!take)
        return;
    // Bound as allocation binds it; the state in the condition keeps it from a second bill. The state is kept
    // out of the choice of index: SQLite could otherwise walk the whole unused stock.
    step.exec(QStringLiteral("update M_票据状态 set 票据状态 = ?, 打印用户 = ? where 票据编号 = ? and "
                             "coalesce(票据状态, '') = ?"),
              {kUnprinted, customer, number, kTicketUnused});
    if (step.rowsAffected() != ticket.stockStates.size())
        throw Refusal(ticketOfAnotherBill(number));
}

// Runs a step on the bill's row; `changed` tells a refusal for changed amounts.
Outcome runOnBill(Connection& connection, const Bill& bill, bool* changed, const std::function<void(Step&)>& body)
{
    if (changed)
        *changed = false;
    if (!reading::isValidPlanName(bill.plan))
        return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(bill.plan));
    int tag = 0;
    const Outcome out = runRefusable(connection, body, &tag);
    if (changed)
        *changed = !out.done() && tag == kChanged;
    return out;
}

}  // namespace

PrintCheck checkPrint(const PrintRequest& request)
{
    PrintCheck check;
    const auto refuse = [&](const char* text) {
        check.outcome = Outcome::refused(kTip, QString::fromUtf8(text), MsgIcon::None);
        return check;
    };
    if (request.state == kPrinted)
        return refuse("该用户已经打印！");
    if (request.invoiceText.isEmpty())
        return refuse("你还没有输入票据编号，请你输入票据编号！");
    if (request.receivedText.isEmpty())
        return refuse("你还没有输入实际收取金额！，请你输入票据编号！");
    // A bill without an amount (an empty charge item) shows ".00": there is nothing to charge.
    const auto due = Decimal::parse(request.dueText);
    if (!due || request.dueText.startsWith(QLatin1Char('.'))) {
        check.outcome = Outcome::refused(kTip, fields::notNumberText(QStringLiteral("应收金额")), MsgIcon::None);
        return check;
    }
    // Typed by the cashier: a plain amount of at most two places, as the change is booked to the cent, and
    // no more whole digits than a money column keeps, as the change goes to the prepaid balance.
    std::optional<Decimal> received;
    try {
        received = fields::requireAmount(request.receivedText, QStringLiteral("实收金额"), 2, true);
    } catch (const Refusal& r) {
        check.outcome = r.outcome;
        return check;
    }
    if (*due > *received)
        return refuse("你输入的实收金额小于应收金额，请检查是否输入错误？");
    // The invoice number is stored in a numeric(18,0) column: blanks store nothing, anything else must be
    // a whole number of at most 18 digits, or the payment could not be booked after the page was printed.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString invoice = trimBlanks(request.invoiceText);
    const QString invoiceLabel = QStringLiteral("票据编号");
    if (!invoice.isEmpty() && !digits.match(invoice).hasMatch()) {
        check.outcome = Outcome::refused(kTip, fields::notWholeText(invoiceLabel), MsgIcon::None);
        return check;
    }
    if (invoice.size() > kInvoiceDigits) {
        check.outcome = Outcome::refused(kTip, fields::tooLongText(invoiceLabel, kInvoiceDigits), MsgIcon::None);
        return check;
    }
    check.due = *due;
    check.received = *received;
    return check;
}

Outcome checkBillAsShown(Connection& connection, const Bill& bill, bool* changed,
                         const std::optional<QString>& invoiceText)
{
    return runOnBill(connection, bill, changed, [&](Step& step) {
        const StoredBill stored = requireAsShown(step, connection, bill, false);
        if (invoiceText)
            requireBillsTicket(step, stored, readTypedTicket(step, connection, trimBlanks(*invoiceText), false),
                               bill.customer, false);
    });
}

Outcome bookPayment(Connection& connection, const Booking& booking, bool* changed)
{
    const Bill& bill = booking.bill;
    const QString table = reading::customerTable(bill.plan);
    const QString today = dateText(booking.today);
    const QString invoice = trimBlanks(booking.invoiceText);
    return runOnBill(connection, bill, changed, [&](Step& step) {
        // The right as stored now: the panel's test at its opening may be a cashier's since taken away.
        if (!employeeHoldsRight(step, booking.employeeNo, Right::Invoicer) &&
            !employeeHoldsRight(step, booking.employeeNo, Right::SystemAdmin))
            throw Refusal(Outcome::refused(kTip, form::kNoFunctionRight, MsgIcon::Information));
        // The ticket's stock rows, then the bill's row, stay as read to the end: a settlement, a numbering or
        // another desk meanwhile waits for this step, or this one for it.
        const TypedTicket ticket = readTypedTicket(step, connection, invoice, true);
        requireBillsTicket(step, requireAsShown(step, connection, bill, true), ticket, bill.customer, true);
        step.exec(QStringLiteral("update %1 set 票据状态 = ?, 票据编号 = ?, 制据日期 = ?, 收费人员 = ? "
                                 "where %2 and (票据状态 is null or 票据状态 <> ?)")
                      .arg(table, reading::customerMeterWhere()),
                  {kPrinted, invoice.isEmpty() ? QVariant() : QVariant(invoice), today, booking.cashier,
                   bill.customer, bill.meter, kPrinted});
        if (step.rowsAffected() != 1)
            throw Refusal(paidRefusal());
        const Decimal change = booking.received - booking.due;
        finance::addToPrepaidBalance(step, bill.customer, change, today, booking.cashier);
        step.exec(QStringLiteral("insert into E_预存日志 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, ?, ?)"),
                  {bill.customer, change.toVariant(2), today, booking.cashier});
        // Last before the commit, so that every refusal and failure of the booking comes before the page.
        if (booking.handOver) {
            QString error;
            if (!booking.handOver(&error))
                throw Refusal(error.isEmpty() ? Outcome::refused(QString(), QString()) : Outcome::failed(error));
        }
    });
}

Outcome resetPrintState(Connection& connection, const QString& employeeNo, const QString& plan, const QString& master,
                        const QString& first, const QString& last)
{
    if (!reading::isValidPlanName(plan))
        return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
    bool firstOk = false, lastOk = false;
    const long long from = first.toLongLong(&firstOk);
    const long long to = last.toLongLong(&lastOk);
    if (!firstOk || !lastOk)
        return Outcome::failed(quorvel::notIntegerText(firstOk ? last : first));
    return runRefusable(connection, [&](Step& step) {
        // A paid bill reopened is charged again: whoever opened the sub-panel, the cashier logged in now
        // must hold the right.
        if (!employeeHoldsRight(step, employeeNo, Right::SystemAdmin))
            throw Refusal(Outcome::refused(kTip, form::kNoFunctionRight, MsgIcon::Information));
        // The plan row first, as submission and deletion take it: a bill of a submitted plan reopened would be
        // owed without being in the unpaid list.
        if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
            throw Refusal(Outcome::refused(kTip, closed));
        // Only printed bills go back: an unnumbered "未分配" row must not become printable without a number.
        step.exec(QStringLiteral("update %1 set 票据状态 = ? where 所属总表 = ? and 本组序号 >= ? and 本组序号 <= ? "
                                 "and 票据状态 = ?")
                      .arg(reading::customerTable(plan)),
                  {kUnprinted, master, from, to, kPrinted});
    });
}

}  // namespace quorvel::counter
