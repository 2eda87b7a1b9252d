#pragma once
// Batch change of the customers' charge mode through the work table G_本组序号修改.
#include <QStringList>

#include "datb_common.h"

namespace quorvel::datb {

// The columns of G_抄表信息 a selection may use, in the order the dialog offers them.
QStringList chargeModeKeys();
// The charge modes the dialog offers.
QStringList chargeModes();

ListQuery emptyChargeModeList();
ListQuery chargeModeWorkList();

// Replaces the work table with the customers whose `key` column matches `value`.
Result selectChargeModeCustomers(Connection& connection, const QString& key, const QString& value, bool fuzzy);
// Writes `mode` to the work table and to every customer listed in it.
Result writeChargeMode(Connection& connection, const QString& mode);

}  // namespace quorvel::datb
