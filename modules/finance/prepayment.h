#pragma once
// Prepaid balances (E_预存水费) and their top-up log (E_预存日志).
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
class Dialect;
}

namespace quorvel::finance {

// The prepayment list: balance rows joined with the register, ordered by master meter and position.
// With `oneCustomer` the select takes one parameter, the customer number.
QString prepaymentListSql(bool oneCustomer);
// Every customer's balance row, page by page in the same order (the row ids added).
PagedSelect prepaymentList();

// The keys the search box offers, in its order.
const QStringList& searchKeys();

struct SearchQuery {
    QString sql;
    QVariantList params;
    PagedSelect paged;  // the same rows page by page: a loose value can match the whole register
};
// The customer search list restricted by `key` (one of searchKeys()): equal to `value` when `exact`,
// else containing it. Nothing for a key the box does not offer.
std::optional<SearchQuery> customerSearch(const Dialect& dialect, const QString& key, const QString& value, bool exact);

// Opening the top-up dialog: creates the customer's balance row when there is none (balance 0).
Outcome ensureBalanceRow(Connection& connection, const QString& customer);

// 确定: adds `amountText` to the stored balance and logs the top-up, in one transaction. An amount that is
// not above 0 with at most two places is refused, naming the field; nothing is written.
Outcome topUp(Connection& connection, const QString& customer, const QString& amountText, const QString& operatorName,
              const QDate& today);

}  // namespace quorvel::finance
