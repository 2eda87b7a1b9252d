#pragma once
// Moving the customers of one master meter to another (R_A用户分割), identified by the pair of names.
#include "vouchers.h"

namespace quorvel::mstm {

QStringList masterMeterNames(Connection& conn);
// `copied` receives the number of customers the application took in.
Outcome applySplit(Connection& conn, const QString& oldMaster, const QString& newMaster, int* copied = nullptr);
// Removes the loaded row of the list when it is still applied.
Outcome removeFromSplit(Connection& conn, qint64 rowId);
Outcome surveySplit(Connection& conn, const QString& oldMaster, const QString& newMaster);
Outcome archiveSplit(Connection& conn, const QString& oldMaster, const QString& newMaster);

}  // namespace quorvel::mstm
