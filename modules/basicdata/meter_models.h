#pragma once
// Meter models (E_水表型号).
#include "datb_common.h"

namespace quorvel::datb {

ListQuery meterModelList();  // read-only

Result addMeterModel(Connection& connection, const QString& name);
// Renames the model `oldName` the dialog loaded, carrying the new name into its meters and its capacity fees;
// a name another model holds is refused, as adding refuses it.
Result renameMeterModel(Connection& connection, const QString& oldName, const QString& name);
Result deleteMeterModel(Connection& connection, const QString& name);

}  // namespace quorvel::datb
