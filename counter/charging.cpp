#include "charging.h"

#include <QSqlRecord>
#include <QVariant>

#include "late_fee.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::counter {

GridData gridFromQuery(QSqlQuery& query)
{
    GridData grid;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        grid.headers << record.fieldName(c);
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < record.count(); ++c)
            row << query.value(c).toString();
        grid.rows << row;
    }
    return grid;
}

namespace {

QStringList firstColumn(QSqlQuery rows)
{
    QStringList out;
    while (rows.next())
        out << rows.value(0).toString();
    return out;
}

}  // namespace

QStringList openPlans(Connection& connection)
{
    // not(...) is not true for an empty state, so a plan not yet started is left out.
    return firstColumn(connection.exec(
        QStringLiteral("select 计划名称 from J_抄表计划 where not(计划状态 = ?) order by id"), {QStringLiteral("完成")}));
}

QStringList layoutNames(Connection& connection)
{
    return firstColumn(connection.exec(QStringLiteral("select 票据名称 from T_票据图片 order by id")));
}

std::optional<Decimal> chargingFactor(Connection& connection, const QDate& today, QString* error)
{
    return finance::readLateFeeFactor(connection, today, error);
}

const QStringList& searchKeys()
{
    static const QStringList keys{QStringLiteral("用户编号"), QStringLiteral("水表编号"), QStringLiteral("用户姓名"),
                                  QStringLiteral("本组序号")};
    return keys;
}

SearchOutcome searchCustomers(Connection& connection, const QString& plan, const QString& key, const QString& value)
{
    SearchOutcome out;
    if (!reading::isValidPlanName(plan)) {
        out.error = QStringLiteral("计划名称[%1]不能用作表名").arg(plan);
        return out;
    }
    // The key names a column: only the keys the combo offers.
    if (!searchKeys().contains(key)) {
        out.error = QStringLiteral("列名 '%1' 无效。").arg(key);
        return out;
    }
    const Dialect& dialect = connection.dialect();
    // 本组序号 is a number: its text starts with the value (1 finds 1, 10 to 19, 100 …).
    const QString column = key == QStringLiteral("本组序号") ? dialect.castToText(key) : key;
    const QString table = reading::customerTable(plan);
    // The plan table's master index serves the order; the id parts rows at the same position.
    out.select = {QStringLiteral("用户编号, 用户姓名, 水表编号, 所属总表, 本组序号"),
                  table,
                  dialect.likeInsensitive(column, QStringLiteral("?")),
                  {value + QStringLiteral("%")},
                  {{QStringLiteral("所属总表"), QStringLiteral("所属总表")},
                   {QStringLiteral("所属账本"), QString()},
                   {QStringLiteral("本组序号"), QStringLiteral("本组序号")},
                   PagedSelect::id()}};
    out.ok = true;
    return out;
}

QStringList planMasters(Connection& connection, const QString& plan)
{
    QSqlQuery row = connection.exec(QStringLiteral("select 结算加锁, 抄表范围 from J_抄表计划 where 计划名称 = ?"), {plan});
    // The settlement lock is not consulted: the counter charges settled and unsettled master meters alike.
    return row.next() ? reading::splitRange(row.value(1).toString()) : QStringList();
}

QStringList DayTotals::memoLines() const
{
    return {QStringLiteral("今日收费总额:") + total, QStringLiteral("今日收费户数:") + count};
}

DayTotals dayTotals(Connection& connection, const QString& plan, const QString& cashier, const QDate& today)
{
    QSqlQuery row = connection.exec(
        QStringLiteral("select sum(开票金额), count(开票金额) from %1 where 制据日期 = ? and 收费人员 = ?")
            .arg(reading::customerTable(plan)),
        {dateText(today), cashier});
    DayTotals totals;
    if (row.next()) {
        totals.total = row.value(0).isNull() ? QString() : Decimal::fromVariant(row.value(0), 0).toString(0);
        totals.count = QString::number(row.value(1).toLongLong());
    }
    return totals;
}

}  // namespace quorvel::counter
