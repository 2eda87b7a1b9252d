/*
 * Loads one master meter's customers in reading order, lets rows be moved in memory, and writes
 * each row's 1-based index back as its position. moveOrderRow only reorders the list; nothing
 * reaches the database until saveReadingOrder runs. The save sends chunked update statements
 * through runRefusable.
 */
#include "reading_order.h"

#include <QSqlQuery>
#include <algorithm>

#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::business {

// Customers at one position go by number, so that saving numbers them alike on both backends.
QList<OrderRow> loadReadingOrder(Connection& connection, const QString& master)
{
    QList<OrderRow> rows;
    // One row per G_抄表信息 row of the master; ties on 本组序号 fall back to 用户编号 and then 水表编号.
    QSqlQuery q = connection.exec(QStringLiteral("select a.用户编号, b.户主姓名, a.总表名称, a.本组序号 from G_抄表信息 a, H_用户信息 b "
                                                 "where a.用户编号=b.用户编号 and a.总表名称=? order by a.本组序号, a.用户编号, a.水表编号"),
                                  {master});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).isNull() ? QString() : Decimal::fromVariant(q.value(3), 1).toString()});
    return rows;
}

bool moveOrderRow(QList<OrderRow>& rows, int from, int to)
{
    // With 5 rows, moveOrderRow(rows, 5, 1) puts the last row first and shifts the other four down
    // by one.
    if (from < 1 || to < 1 || from > rows.size() || to > rows.size())
        return false;
    rows.move(from - 1, to - 1);
    return true;
}

Outcome saveReadingOrder(Connection& connection, const QList<OrderRow>& rows)
{
    // One statement per chunk of the book, not one per customer: a book of thousands saves at once.
    constexpr int kChunk = 500;
    return runRefusable(connection, [&](Step& step) {
        for (int from = 0; from < rows.size(); from += kChunk) {
            // For example, 1200 rows give three statements: rows 1–500, 501–1000 and 1001–1200.
            const int to = std::min<int>(rows.size(), from + kChunk);
            QString cases, keys;
            QVariantList caseParams, keyParams;
            for (int i = from; i < to; ++i) {
                cases += QStringLiteral(" when ? then cast(? as numeric(18,1))");
                // The position is i + 1, the index across the whole list, not within the chunk.
                caseParams << rows[i].customer << i + 1;
                keys += keys.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
                keyParams << rows[i].customer;
            }
            // The CASE parameters precede the IN-list ones, as their placeholders do. A customer
            // listed twice takes its first listing's position, since CASE uses the first matching
            // WHEN.
            step.exec(QStringLiteral("update G_抄表信息 set 本组序号=case 用户编号%1 end where 用户编号 in (%2)").arg(cases, keys),
                      caseParams + keyParams);
        }
    });
}

}  // namespace quorvel::business
