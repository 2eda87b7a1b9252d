#pragma once
// Reading-order adjustment: the customers of one master meter in their order, renumbered 1, 2, 3 …
#include <QList>
#include <QString>

#include "quorvel/outcome.h"

namespace quorvel::business {

struct OrderRow {
    QString customer, name, master, oldPosition;
};
// The customers of a master meter with their name, in the order of their positions.
QList<OrderRow> loadReadingOrder(Connection& connection, const QString& master);
// Moves row `from` to `to` (both 1-based), the rows between shifting by one; false when either lies
// outside 1 … rows.size().
bool moveOrderRow(QList<OrderRow>& rows, int from, int to);
// Every listed customer takes its row number (1-based) as position, in one step.
Outcome saveReadingOrder(Connection& connection, const QList<OrderRow>& rows);

}  // namespace quorvel::business
