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

// The customers a window lists: those whose `key` column matches `value`; none before a selection.
struct ChargeModeSelection {
    QString key;
    QString value;
    bool fuzzy = false;
};

// Replaces the work table with the customers of `selection`.
Result selectChargeModeCustomers(Connection& connection, const ChargeModeSelection& selection);
// Writes `mode`, one of chargeModes(), to the customers of `selection` (those the window lists) and lists
// them again; refused before the window has listed any.
Result writeChargeMode(Connection& connection, const QString& mode, const ChargeModeSelection& selection);

}  // namespace quorvel::datb
