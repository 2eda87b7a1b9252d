/*
 * Loads one customer's bill row from the plan's customer table, usually after bringing its late
 * fee and amounts up to date. loadBill runs three steps inside one connection step: meterOfBill
 * picks the row's meter, recompute rewrites the row's amounts, and readBill reads the row back
 * into a Bill. If the step fails, loadBill throws DbError with the step's error text.
 * loadCurrentBill and loadEarlierBill differ only in where the late-fee factor comes from and in
 * whether 制据日期 is stamped. readStoredBill reads the row without recomputing, and Bill::amounts
 * turns the stored record into display values.
 */
#include "bill.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

#include "charge_mode.h"
#include "late_fee.h"
#include "lock_list.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::counter {

namespace {

// The seven charge items summed into the bill total. recompute's select lists them in this order
// and reads them back by position, and amounts() shows them first in the same order.
const char* const kItems[] = {"抄表水费", "贴补水费", "容量水费", "水资源费", "最小需量", "排污水费", "上期欠费"};

Bill readBill(Step& step, const QString& table, const QString& plan, const QString& customer, const QString& meter)
{
    Bill bill;
    bill.plan = plan;
    bill.customer = customer;
    bill.meter = meter;
    QSqlQuery row = step.exec(QStringLiteral("select * from %1 where %2").arg(table, reading::customerMeterWhere()), {customer, meter});
    // The record is taken before next(), so a missing row still carries the table's column names
    // with null values, and amounts() then gives nothing for each column.
    bill.record = row.record();
    if (!row.next())
        return bill;
    bill.found = true;
    // Read again after next() so the record now holds the row's values.
    bill.record = row.record();
    const QVariant amount = bill.record.value(QStringLiteral("开票金额"));
    if (!amount.isNull())
        bill.invoiceAmount = Decimal::fromVariant(amount, 0).rounded(0);
    bill.state = bill.record.value(QStringLiteral("票据状态")).toString();
    return bill;
}

// The meter of the bill row: `meter` when given, else the customer's first unpaid row by meter number
// (a paid one when none is unpaid). Empty when the customer has no row.
QString meterOfBill(Step& step, const QString& table, const QString& customer, const std::optional<QString>& meter)
{
    // A given meter, even an empty one, is used as it is, without a query.
    if (meter)
        return *meter;
    // The values after the customer feed the placeholders of the order clause that
    // customerRowOrder builds.
    QSqlQuery rows = step.exec(QStringLiteral("select coalesce(水表编号, '') from %1 where 用户编号 = ? order by %2")
                                   .arg(table, reading::customerRowOrder(false)),
                               {customer, QVariant(), kPrinted});
    return rows.next() ? rows.value(0).toString() : QString();
}

// Recomputes the late fee and the amounts of the bill row unless it is printed, as settlement would:
// while the row's master meter is not settled yet, the charge-mode rule comes first. A row with an empty
// item gets empty amounts.
void recompute(Step& step, const QString& plan, const QString& table, const QString& customer, const QString& meter,
               const Decimal& factor, const QString& dated)
{
    // A null 票据状态 counts as open, because null <> ? is never true and would otherwise leave
    // unprinted new rows out.
    const QString open = reading::customerMeterWhere() + QStringLiteral(" and (票据状态 is null or 票据状态 <> ?)");
    const QVariantList openParams{customer, meter, kPrinted};
    {
        QSqlQuery master = step.exec(QStringLiteral("select 所属总表 from %1 where %2").arg(table, open), openParams);
        // With no open row (none at all, or already printed), nothing is written: no charge mode
        // and no amounts.
        if (!master.next())
            return;
        const QString name = master.value(0).toString();
        // Frees the result before the next statements run on the same step.
        master.finish();
        if (!reading::isLocked(step, plan, reading::LockList::Settled, name))
            finance::applyChargeMode(step, table, open, openParams);
    }
    QStringList items;
    for (const char* item : kItems)
        items << QString::fromUtf8(item);
    QSqlQuery row = step.exec(
        QStringLiteral("select %1 from %2 where %3").arg(items.join(QStringLiteral(", ")), table, reading::customerMeterWhere()), {customer, meter});
    if (!row.next())
        return;
    // The sum starts at zero and stays empty once any item is null. For example, 抄表水费 12.50 with
    // 贴补水费 null gives no sum, so all four amount columns are written as NULL.
    std::optional<Decimal> sum = Decimal();
    for (int i = 0; i < items.size(); ++i) {
        if (row.value(i).isNull())
            sum.reset();
        else if (sum)
            *sum += Decimal::fromVariant(row.value(i), 2);
    }
    row.finish();

    // A default QVariant binds as NULL, which is what the row gets when the sum is empty.
    QVariant fee, period, invoice, carried;
    if (sum) {
        const Decimal lateFee = finance::lateFee(*sum, factor, true);
        const finance::BillAmounts amounts = finance::billAmounts(*sum, lateFee);
        fee = lateFee.toVariant(2);
        period = amounts.periodAmount.toVariant(2);
        invoice = amounts.invoiceAmount.toVariant(0);
        carried = amounts.carried.toVariant(2);
    }
    // 应收金额 goes with 开票金额; 预存余额 is the balance the customer holds now (0 when none).
    QString sql = QStringLiteral(
        "update %1 set 滞纳金 = ?, 本期金额 = ?, 开票金额 = ?, 累积欠费 = ?, 应收金额 = ?, "
        "预存余额 = coalesce((select max(e.预存金额) from E_预存水费 e where e.用户编号 = ?), 0)");
    // The invoice is bound twice, once for 开票金额 and once for 应收金额. The customer is bound for the
    // 预存余额 subquery.
    QVariantList params{fee, period, invoice, carried, invoice, customer};
    // loadEarlierBill passes an empty date, so 制据日期 keeps its stored value.
    if (!dated.isEmpty()) {
        sql += QStringLiteral(", 制据日期 = ?");
        params << dated;
    }
    sql += QStringLiteral(" where ") + open;
    params += openParams;
    step.exec(sql.arg(table), params);
}

Bill loadBill(Connection& connection, const QString& plan, const QString& customer,
              const std::optional<QString>& meter, const std::function<Decimal(Step&)>& factorOf, const QDate& dated)
{
    const QString table = reading::customerTable(plan);
    Bill bill;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            const QString row = meterOfBill(step, table, customer, meter);
            // factorOf runs inside the step, so loadEarlierBill reads its factor on the same step
            // as the update. An invalid date leaves the date column unchanged.
            recompute(step, plan, table, customer, row, factorOf(step), dated.isValid() ? dateText(dated) : QString());
            bill = readBill(step, table, plan, customer, row);
        },
        &error);
    if (!ok)
        throw DbError(error);
    return bill;
}

}  // namespace

QList<ShownAmount> Bill::amounts() const
{
    QList<ShownAmount> out;
    // Each column becomes nothing when null, else its value rounded to the column's scale: 2 for
    // the items and most amounts, 0 for 开票金额.
    const auto add = [&](const QString& column, int scale) {
        const QVariant v = record.value(column);
        out.append({column, scale, v.isNull() ? std::nullopt : std::optional(Decimal::fromVariant(v, scale).rounded(scale))});
    };
    for (const char* item : kItems)
        add(QString::fromUtf8(item), 2);
    add(QStringLiteral("滞纳金"), 2);
    add(QStringLiteral("本期金额"), 2);
    add(QStringLiteral("开票金额"), 0);
    add(QStringLiteral("累积欠费"), 2);
    return out;
}

Bill loadCurrentBill(Connection& connection, const QString& plan, const QString& customer, const Decimal& factor,
                     const QDate& today, const std::optional<QString>& meter)
{
    return loadBill(
        connection, plan, customer, meter, [&](Step&) { return factor.isNegative() ? Decimal() : factor; }, today);
}

Bill loadEarlierBill(Connection& connection, const QString& plan, const QString& customer, const QString& lateSince,
                     const QDate& today, const std::optional<QString>& meter)
{
    // The date is parsed before any statement runs, so a bad 滞纳时间 throws without touching the
    // database.
    const QDate since = parseDateText(trimBlanks(lateSince));
    if (!since.isValid())
        throw DbError(QStringLiteral("'%1' is not a valid date").arg(lateSince));
    return loadBill(
        connection, plan, customer, meter,
        [&](Step& step) {
            // The switch and the rate count as for the current bill; only the start is the bill's own.
            QString error;
            const auto factor = finance::readLateFeeFactorSince(step, since, today, &error);
            if (!factor)
                throw DbError(error);
            return *factor;
        },
        QDate());
}

Bill readStoredBill(Connection& connection, const QString& plan, const QString& customer, const QString& meter)
{
    Bill bill;
    QString error;
    if (!connection.runStep(
            [&](Step& step) { bill = readBill(step, reading::customerTable(plan), plan, customer, meter); }, &error))
        throw DbError(error);
    return bill;
}

GridData unpaidBills(Connection& connection, const QString& customer)
{
    // Runs directly on the connection, not inside a step.
    QSqlQuery rows =
        connection.exec(QStringLiteral("select 用户编号, 未交计划, 滞纳时间, 水表编号 from S_E未交用户 where 用户编号 = ?"),
                        {customer});
    return gridFromQuery(rows);
}

}  // namespace quorvel::counter
