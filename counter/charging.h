#pragma once
// The charging panel's reads: open plans, stored layouts, the late-fee factor, the customer search, the
// master list and the cashier's totals of the day. No widgets.
#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

#include "quorvel/decimal.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::counter {

// A result as a string grid shows it: the column titles and every row's values as text.
struct GridData {
    QStringList headers;
    QList<QStringList> rows;
};
GridData gridFromQuery(QSqlQuery& query);

// Plans whose state is set and is not "完成", in table order.
QStringList openPlans(Connection& connection);
// Names of the stored invoice layouts.
QStringList layoutNames(Connection& connection);

// The factor of the customer bills: from T_滞纳设置 when its switch reads "1", else 0; never negative.
// Nothing when the start date does not read as a date (`error` says why).
std::optional<Decimal> chargingFactor(Connection& connection, const QDate& today, QString* error = nullptr);

// The keys of the search combo, in its order.
const QStringList& searchKeys();

struct SearchOutcome {
    bool ok = false;
    QString error;  // for the error box when not ok
    PagedSelect select;
};
// The plan's customers whose `key` column starts with `value`, in the order of their master meters and
// books, to be read in pages (a short value matches the whole plan). The key must be one the combo offers
// and the plan a plan name; anything else fails like a statement the database refused.
SearchOutcome searchCustomers(Connection& connection, const QString& plan, const QString& key, const QString& value);

// The master meters of the plan's reading range (each piece before a ";" that is not blank).
QStringList planMasters(Connection& connection, const QString& plan);

// The cashier's totals of the day in a plan: the invoiced sum (empty when no row) and the number of bills.
struct DayTotals {
    QString total;
    QString count;
    QStringList memoLines() const;
};
// Throws DbError, and std::invalid_argument for a plan name that cannot name a table.
DayTotals dayTotals(Connection& connection, const QString& plan, const QString& cashier, const QDate& today);

}  // namespace quorvel::counter
