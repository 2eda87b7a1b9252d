/*
 * Answers the finance panels' questions about a plan's customer table and about archived
 * new-connection work orders. runChargeStatistics fills the shared table S_D收费统计, reads it back
 * and empties it again, all in one step, so the rows exist only during that run. The billing
 * lists, the look-up and the revert to unprinted splice the plan's table name into SQL, and each
 * of them first checks the plan name with reading::isValidPlanName. Every figure shown reaches the
 * caller as text through shown(), where null becomes an empty string.
 */
#include "charge_statistics.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "finance_lists.h"
#include "form_kit.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::finance {

namespace {

// The 传票状态 of the work orders that accountTotals counts.
const QString kArchived = QStringLiteral("6");

enum class Kind { Text, Count, Amount };

QString shown(const QVariant& value, Kind kind)
{
    // A sum over no rows is null and shows as "", while a count over no rows is 0 and shows as
    // "0".
    if (value.isNull())
        return QString();
    switch (kind) {
    case Kind::Count:
        return QString::number(value.toLongLong());
    case Kind::Amount:
        // SQLite hands sums over as floating numbers.
        return Decimal::fromVariant(value, 2).toString(2);
    case Kind::Text:
        break;
    }
    return value.toString();
}

QString billingColumns()
{
    // The first 33 of the customer columns, in their stored order; the same text serves as the
    // plain select's columns and the paged select's columns.
    return reading::customerColumns().mid(0, 33).join(QStringLiteral(", "));
}

// The plan's rows whose state `condition` (one parameter, "已打印") picks, by position.
ListSelect billingRows(const QString& plan, const QString& condition)
{
    const QString table = reading::customerTable(plan);
    const QVariantList params{kPrinted};
    // Both forms bind only kPrinted, so `condition` must hold exactly one placeholder. The plain
    // select orders by master meter, book and position, and the paged form uses positionOrder().
    return {QStringLiteral("select %1 from %2 where %3 order by 所属总表, 所属账本, 本组序号")
                .arg(billingColumns(), table, condition),
            params, PagedSelect{billingColumns(), table, condition, params, positionOrder()}};
}

Outcome badPlan(const QString& plan)
{
    return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
}

}  // namespace

QStringList cashiers(Connection& connection)
{
    // The same condition that revertToUnprinted checks before it accepts a cashier.
    return form::column(connection, QStringLiteral("select 职工姓名 from A_职工信息 where 系统管理 = 1 or 开票人员 = 1"));
}

QString chargeStatisticsSql()
{
    return QStringLiteral("select * from S_D收费统计");
}

Outcome clearChargeStatistics(Connection& connection)
{
    QString error;
    if (!connection.runStep([](Step& step) { step.exec(QStringLiteral("delete from S_D收费统计")); }, &error))
        return Outcome::failed(error);
    return {};
}

ChargeStatistics runChargeStatistics(Connection& connection, const QString& plan, ChargeGrouping grouping)
{
    ChargeStatistics result;
    // The check must come before customerTable(plan), which is then pasted into the SQL as a table
    // name.
    if (!reading::isValidPlanName(plan)) {
        result.outcome = badPlan(plan);
        return result;
    }
    const QString t = reading::customerTable(plan);
    QList<Kind> kinds;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            // One desk's run at a time on the shared table.
            if (connection.backend() == Backend::Postgres)
                step.exec(QStringLiteral("lock table S_D收费统计 in exclusive mode"));
            // Clears anything left in the table before inserting, so that the select below reads
            // only this run's rows.
            step.exec(QStringLiteral("delete from S_D收费统计"));
            QString select;
            if (grouping == ChargeGrouping::ByMasterMeter) {
                // Receivable counts and sums cover every row of each master meter, whatever its
                // 票据状态.
                step.exec(QStringLiteral("insert into S_D收费统计 (总表名称, 应收户数, 应收金额) "
                                         "select 所属总表, count(用户编号), sum(开票金额) from %1 group by 所属总表")
                              .arg(t));
                // Received figures come only from printed rows; a master meter without a printed
                // row keeps null in them, which shows as "".
                step.exec(QStringLiteral("update S_D收费统计 set 已收户数 = X.n, 已收金额 = X.s "
                                         "from (select 所属总表 as m, count(用户编号) as n, sum(开票金额) as s from %1 "
                                         "where 票据状态 = ? group by 所属总表) X where S_D收费统计.总表名称 = X.m")
                              .arg(t),
                          {kPrinted});
                select = QStringLiteral("select 总表名称, 应收户数, 已收户数, 应收金额, 已收金额 from S_D收费统计 "
                                        "order by 总表名称");
                // The kinds must follow the select's column order, because values are converted by
                // position and the loop runs over kinds, not over the record.
                kinds = {Kind::Text, Kind::Count, Kind::Count, Kind::Amount, Kind::Amount};
            } else {
                // One row for each cashier and date, from printed rows only; rows without a
                // printed state do not appear.
                step.exec(QStringLiteral("insert into S_D收费统计 (收费人员, 已收户数, 已收金额, 收费时间) "
                                         "select 收费人员, count(用户编号), sum(开票金额), 制据日期 from %1 "
                                         "where 票据状态 = ? group by 收费人员, 制据日期")
                              .arg(t),
                          {kPrinted});
                select = QStringLiteral("select 收费人员, 已收户数 as 收费户数, 已收金额, 收费时间 from S_D收费统计 "
                                        "order by 收费人员, 收费时间");
                kinds = {Kind::Text, Kind::Count, Kind::Amount, Kind::Text};
            }
            QSqlQuery rows = step.exec(select);
            const QSqlRecord record = rows.record();
            for (int c = 0; c < record.count(); ++c)
                result.list.titles << record.fieldName(c);
            while (rows.next()) {
                QStringList values;
                for (int c = 0; c < kinds.size(); ++c)
                    values << shown(rows.value(c), kinds[c]);
                result.list.rows << values;
            }
            // The rows were this desk's only; the shared table stays empty outside the run.
            step.exec(QStringLiteral("delete from S_D收费统计"));
        },
        &error);
    if (!ok) {
        result.outcome = Outcome::failed(error);
        // On failure the list is cleared, so no rows read before the error are returned alongside
        // it.
        result.list = {};
    }
    return result;
}

ListSelect printedRows(const QString& plan)
{
    return billingRows(plan, QStringLiteral("票据状态 = ?"));
}

ListSelect notPrintedRows(const QString& plan)
{
    return billingRows(plan, QStringLiteral("票据状态 <> ?"));
}

std::optional<ChargedCustomer> lookUpChargedCustomer(Connection& connection, const QString& plan,
                                                     const QString& customer, const QString& meter)
{
    // Unlike the other functions here, a bad name is thrown rather than returned as an outcome.
    if (!reading::isValidPlanName(plan))
        throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
    QSqlQuery row = connection.exec(
        QStringLiteral("select 用户编号, 用户姓名, 所属总表, 开票金额, 水表编号 from %1 where 用户编号 = ? order by %2")
            .arg(reading::customerTable(plan), reading::customerRowOrder(true)),
        {customer, meter, kPrinted});
    if (!row.next())
        return std::nullopt;
    // Columns by position: 1 the name, 2 the master meter, 3 the amount, 4 the meter. The amount
    // is given in whole units, for example "128" for 128.00.
    const QVariant amount = row.value(3);
    return ChargedCustomer{row.value(2).toString(), row.value(1).toString(),
                           amount.isNull() ? QString() : Decimal::fromVariant(amount, 0).toString(0),
                           row.value(4).toString()};
}

Outcome revertToUnprinted(Connection& connection, const QString& plan, const QString& customer,
                          const QString& meter, const QString& cashier, const QDate& today)
{
    if (!reading::isValidPlanName(plan))
        return badPlan(plan);
    // A Refusal thrown inside the step stops it before anything more is written, and its outcome
    // is returned.
    return runRefusable(connection, [&](Step& step) {
        // The cashier must be a listed employee with 系统管理 or 开票人员 set; any other typed name is
        // refused.
        if (step.scalar(QStringLiteral("select count(*) from A_职工信息 where 职工姓名 = ? and (系统管理 = 1 or 开票人员 = 1)"),
                        {cashier})
                .toLongLong() == 0)
            throw Refusal(Outcome::refused(fields::kCaption, QStringLiteral("收费人员必须从列表中选择！")));
        // The plan row first, as submission and deletion take it: a bill of a submitted plan reopened would be
        // owed without being in the unpaid list.
        if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
            throw Refusal(Outcome::refused(fields::kCaption, closed));
        // Only a paid row reopens: an unsettled or unnumbered row must not become printable.
        // The row of that meter only: a customer with two meters has a bill for each.
        step.exec(QStringLiteral("update %1 set 票据状态 = ?, 收费人员 = ?, 制据日期 = ? where %2 and 票据状态 = ?")
                      .arg(reading::customerTable(plan), reading::customerMeterWhere()),
                  {kUnprinted, cashier, dateText(today), customer, meter, kPrinted});
        // Zero affected rows means the customer's row for that meter was not printed or does not
        // exist; refusing it turns that into a message instead of a silent no-op.
        if (step.rowsAffected() == 0)
            throw Refusal(Outcome::refused(fields::kCaption, QStringLiteral("用户[") + customer +
                                                                 QStringLiteral("]没有已打印的票据，收费状态没有修改！")));
    });
}

AccountTotals accountTotals(Connection& connection, const std::optional<std::pair<QString, QString>>& range)
{
    // Counts order numbers and sums the three fees of the archived orders only.
    QString sql = QStringLiteral("select count(传票号), sum(开户费用), sum(材料费用), sum(其他费用) from F_报装申请 "
                                 "where 传票状态 = ?");
    QVariantList params{kArchived};
    // Without a range, every archived order is counted, whatever its 归档日期.
    if (range) {
        // Year-first date texts: comparing the texts compares the dates.
        sql += QStringLiteral(" and 归档日期 >= ? and 归档日期 <= ?");
        params << range->first << range->second;
    }
    QSqlQuery row = connection.exec(sql, params);
    AccountTotals totals;
    // An aggregate without group by returns exactly one row, so all four fields are filled, the
    // sums possibly with "".
    if (row.next()) {
        totals.count = shown(row.value(0), Kind::Count);
        totals.openingFees = shown(row.value(1), Kind::Amount);
        totals.materialFees = shown(row.value(2), Kind::Amount);
        totals.otherFees = shown(row.value(3), Kind::Amount);
    }
    return totals;
}

// Each line ends in its unit: 户 for the count and 元 for the amounts.
QStringList overallAccountLines(const AccountTotals& t)
{
    return {QStringLiteral("总开户数：") + t.count + QStringLiteral("户"),
            QStringLiteral("总开户费：") + t.openingFees + QStringLiteral("元"),
            QStringLiteral("总材料费：") + t.materialFees + QStringLiteral("元"),
            QStringLiteral("总其它费用：") + t.otherFees + QStringLiteral("元")};
}

QStringList rangeAccountLines(const QString& from, const QString& to, const AccountTotals& t)
{
    // The heading line shows the two date texts as given; the four lines after it repeat the
    // overall labels without the 总 prefix.
    return {QStringLiteral("===============统计时间:") + from + QStringLiteral("  到  ") + to +
                QStringLiteral("=================================="),
            QStringLiteral("开户数：") + t.count + QStringLiteral("户"),
            QStringLiteral("开户费：") + t.openingFees + QStringLiteral("元"),
            QStringLiteral("材料费：") + t.materialFees + QStringLiteral("元"),
            QStringLiteral("其它费用：") + t.otherFees + QStringLiteral("元")};
}

}  // namespace quorvel::finance
