#include "finance_lists.h"

#include "plan_tables.h"

namespace quorvel::finance {

QList<PageKey> positionOrder(const QString& table)
{
    return {{QStringLiteral("所属总表"), QStringLiteral("所属总表")},
            {QStringLiteral("所属账本"), QStringLiteral("所属账本")},
            {QStringLiteral("本组序号"), QStringLiteral("本组序号")},
            PagedSelect::rowId(table)};
}

PagedSelect masterRows(const QString& plan, const QString& master)
{
    const QString table = reading::customerTable(plan);
    return {QStringLiteral("*"), table, QStringLiteral("所属总表 = ?"), {master}, positionOrder(table)};
}

PagedSelect unreadRows(const QString& plan, const QString& master)
{
    PagedSelect select = masterRows(plan, master);
    select.where = QStringLiteral("本期示数 is null and ") + select.where;
    return select;
}

}  // namespace quorvel::finance
