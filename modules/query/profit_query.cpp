#include "profit_query.h"

#include <stdexcept>

#include "plan_tables.h"
#include "quorvel/texts.h"

namespace quorvel::query {

namespace {
const QString kHint = QStringLiteral("提示");
}  // namespace

ProfitStatements profitStatements(const QString& planText, const QString& masterText)
{
    ProfitStatements out;
    const QString plan = trimBlanks(planText);
    if (plan.isEmpty()) {
        out.outcome = Outcome::refused(kHint, QStringLiteral("选择你要查询的计划！"));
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

}  // namespace quorvel::query
