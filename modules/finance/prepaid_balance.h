#pragma once
// The customer's prepaid balance (E_预存水费), one row per customer. Every desk that pays in or takes out
// goes through here, inside its step: the amount is added to what is stored, never written over a balance
// read earlier, and the first payment of two desks at once makes one row.
#include <QString>

#include "quorvel/decimal.h"

namespace quorvel {
class Step;
}

namespace quorvel::finance {

// Adds `amount` (negative takes out) to the balance, creating the row when the customer has none; the
// date and clerk of the row become these. Refused, naming the balance, when the balance would have more
// whole digits than its column keeps.
void addToPrepaidBalance(Step& step, const QString& customer, const Decimal& amount, const QString& date,
                         const QString& clerk);
// Makes sure the customer has a balance row, leaving an existing one alone; a new row holds `initial`
// (NULL when it is invalid).
void ensurePrepaidRow(Step& step, const QString& customer, const QVariant& initial);

}  // namespace quorvel::finance
