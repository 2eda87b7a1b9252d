#include "profit_query.h"

#include <QHash>
#include <stdexcept>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::query {

ProfitStatements profitStatements(const QString& planText, const QString& masterText)
{
    ProfitStatements out;
    const QString plan = trimBlanks(planText);
    if (plan.isEmpty()) {
        out.outcome = Outcome::refused(kTip, QStringLiteral("选择你要查询的计划！"));
        return out;
    }
    QString table;
    try {
        table = reading::masterTable(plan);
    } catch (const std::invalid_argument& e) {
        out.outcome = Outcome::failed(QString::fromUtf8(e.what()));
        return out;
    }
    const QString master = trimBlanks(masterText);
    if (master == kAllMasters) {
        out.masterSql = QStringLiteral("select * from %1 order by 本期水损").arg(table);
        out.reportSql = QStringLiteral("select * from S_B收益报表 where 本期计划 = ?");
        out.reportParams = {plan};
    } else {
        out.masterSql = QStringLiteral("select * from %1 where 总表名称 = ? order by 本期水损").arg(table);
        out.masterParams = {master};
        out.reportSql = QStringLiteral("select * from S_B收益报表 where 本期计划 = ? and 总表名称 = ? order by 本期水损");
        out.reportParams = {plan, master};
    }
    return out;
}

namespace {

// The report's number columns and their scales.
const QHash<QString, int>& reportScales()
{
    static const QHash<QString, int> scales = {
        {QStringLiteral("供水总量"), 0}, {QStringLiteral("容量水费"), 4}, {QStringLiteral("排污水费"), 4},
        {QStringLiteral("实收金额"), 4}, {QStringLiteral("本期水损"), 2}, {QStringLiteral("收费户数"), 0},
        {QStringLiteral("平均水价"), 6}, {QStringLiteral("应缴水费"), 4}, {QStringLiteral("应缴费用"), 4},
        {QStringLiteral("考核水损"), 4}, {QStringLiteral("水损奖惩"), 4}, {QStringLiteral("户头金额"), 4},
        {QStringLiteral("水工应得"), 4}, {QStringLiteral("水厂提留"), 4}, {QStringLiteral("水工实得"), 4}};
    return scales;
}

}  // namespace

bool isEditableReportColumn(const QString& column)
{
    return reportScales().contains(column);
}

Outcome updateRevenueReport(Connection& connection, const QString& plan, const QString& master,
                            const QString& column, const QString& typed)
{
    if (!isEditableReportColumn(column))
        return Outcome::failed(QStringLiteral("invalid column name: ") + column);
    const QString text = trimBlanks(typed);
    QVariant value;  // empty text clears the cell
    if (!text.isEmpty()) {
        const std::optional<Decimal> number = Decimal::parse(text);
        if (!number)
            return Outcome::failed(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        value = number->toVariant(reportScales().value(column));
    }
    QString error;
    const QString sql = QStringLiteral("update S_B收益报表 set %1 = ? where 本期计划 = ? and 总表名称 = ?")
                            .arg(connection.dialect().quote(column));
    if (!connection.runStep([&](Step& step) { step.exec(sql, {value, plan, master}); }, &error))
        return Outcome::failed(error);
    return {};
}

}  // namespace quorvel::query
