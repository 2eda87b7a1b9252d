#pragma once
// Customer numbers and work-order numbers of new connections.
#include <QList>
#include <QString>
#include <optional>

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::business {

inline const QString kOrderPrefix = QStringLiteral("KE");

// Rows of F_报装申请, every state, single and batch.
qlonglong connectionOrderCount(Connection& connection);
qlonglong connectionOrderCount(Step& step);
// Inside a step that counts F_报装申请 to number new rows: keeps other desks from inserting until it
// commits (the embedded backend already holds the write lock).
void lockOrdersForCount(Step& step);
// count + 100001 as text.
QString customerNumberFor(qlonglong count);
// prefix-customer-1
QString newConnectionOrderNumber(const QString& prefix, const QString& customer);
// The customer number inside a work-order number: the text between the first and the second "-"
// (characters 4 to 9 while numbers have six digits).
QString customerOfOrder(const QString& orderNumber);
// The tables that hold the work-order numbers of a customer's orders, the new connection's included, each
// with its number column.
struct OrderNumberColumn {
    QString table;
    QString column;
};
const QList<OrderNumberColumn>& customerOrderNumberColumns();
// The sequence number of a work-order number prefix-customer-n: the whole number after the second "-"
// (KE-100001-12 gives 12); nothing for a text of another form.
std::optional<qlonglong> orderSequence(const QString& orderNumber);
// Reading month of a new customer: the two characters after the first "-" of the date text, a "-"
// among them removed (08 from 2008-08-15, 8 from 2008-8-15).
QString readingMonth(const QString& dateText);

}  // namespace quorvel::business
