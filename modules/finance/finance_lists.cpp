/*
 * Builds the paged selects for one master meter's customers in a plan, ordered by master, book,
 * position and id.
 */
#include "finance_lists.h"

#include "plan_tables.h"

namespace quorvel::finance {

QList<PageKey> positionOrder(const PageKey& id)
{
    return {{QStringLiteral("所属总表"), QStringLiteral("所属总表")},
            {QStringLiteral("所属账本"), QStringLiteral("所属账本")},
            {QStringLiteral("本组序号"), QStringLiteral("本组序号")},
            id};
}

PagedSelect masterRows(const QString& plan, const QString& master)
{
    PagedSelect select = PagedSelect::wholeTable(reading::customerTable(plan), QStringLiteral("所属总表 = ?"), {master});
    // The select's last default order key, its id, is kept as the tie-breaker after master meter,
    // book and position.
    select.order = positionOrder(select.order.constLast());
    return select;
}

PagedSelect unreadRows(const QString& plan, const QString& master)
{
    PagedSelect select = masterRows(plan, master);
    // The prefix adds no placeholder, so the master still binds the one remaining ?.
    select.where = QStringLiteral("本期示数 is null and ") + select.where;
    return select;
}

}  // namespace quorvel::finance
