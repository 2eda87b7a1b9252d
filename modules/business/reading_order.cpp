#include "reading_order.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::business {

QList<OrderRow> loadReadingOrder(Connection& connection, const QString& master)
{
    QList<OrderRow> rows;
    QSqlQuery q = connection.exec(QStringLiteral("select a.用户编号, b.户主姓名, a.总表名称, a.本组序号 from G_抄表信息 a, H_用户信息 b "
                                                 "where a.用户编号=b.用户编号 and a.总表名称=? order by a.本组序号"),
                                  {master});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).isNull() ? QString() : Decimal::fromVariant(q.value(3), 1).toString()});
    return rows;
}

bool moveOrderRow(QList<OrderRow>& rows, int from, int to)
{
    if (from < 1 || to < 1 || from > rows.size() || to > rows.size())
        return false;
    rows.move(from - 1, to - 1);
    return true;
}

Outcome saveReadingOrder(Connection& connection, const QList<OrderRow>& rows)
{
    return runRefusable(connection, [&](Step& step) {
        for (int i = 0; i < rows.size(); ++i)
            step.exec(QStringLiteral("update G_抄表信息 set 本组序号=? where 用户编号=?"), {i + 1, rows[i].customer});
    });
}

}  // namespace quorvel::business
