#pragma once
// Change of customer data (H_用户信息修改, 传票状态 1 applied, 2 surveyed, 3 archived).
#include <QString>
#include <QVariant>
#include <optional>

#include "quorvel/outcome.h"
#include "shared_steps.h"

namespace quorvel::business {

// The thirteen register and reading-record columns, no rows (the panel's first list).
QString dataChangeOpenerSql();
// The customers with a reading record whose key column equals (exact) or contains the value; nullopt for
// a key the combo does not offer ("户主姓名", "联系人", "水表编号", "用户编号").
std::optional<SearchQuery> dataChangeSearchQuery(const QString& key, const QString& value, bool exact);
// The customer's row after numbering (twelve columns, no 收费方式).
QString dataChangeCustomerSql();
QString dataChangeListSql(int state);

struct DataChange {
    QString number, customer, date, owner, contact, phone, meter, book, minimum, position, address, useType, kind,
        master, chargeMode;
    QVariant rowId;  // the request chosen in the list (invalid: the request in state 1 with that number)
};
// Stores the request (state 1) with which values it changes against the customer's register row and the
// reading record of its meter as they stand.
Outcome applyDataChange(Connection& connection, const DataChange& input);
// Stores the trimmed texts on the request in state 1 (`rowId`, else the first with that number) and notes
// which values differ from the application's copy; the meter stays the one applied for.
Outcome surveyDataChange(Connection& connection, const DataChange& input);
// "同意" writes the values the application or the survey changed, as surveyed, into the register and into the
// reading record of the request's meter; anything else does nothing (a refused outcome without a message).
// `rowId`: the request chosen in the list (invalid: the first in state 2 with that number); a request another
// desk moved on meanwhile is refused.
Outcome archiveDataChange(Connection& connection, const QString& number, const QString& customer, const QString& decision,
                          const QVariant& rowId = QVariant());

}  // namespace quorvel::business
