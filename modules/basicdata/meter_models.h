#pragma once
// Meter models (E_水表型号).
#include "datb_common.h"

namespace quorvel::datb {

ListQuery meterModelList();  // read-only

Result addMeterModel(Connection& connection, const QString& name);
// Renames the model and every meter of it; the capacity fees keep the old name.
Result renameMeterModel(Connection& connection, const QString& oldName, const QString& name);
Result deleteMeterModel(Connection& connection, const QString& name);

}  // namespace quorvel::datb
