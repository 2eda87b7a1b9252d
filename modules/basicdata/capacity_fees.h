#pragma once
// Capacity fee per use type and meter model (I_容量水费).
#include "datb_common.h"

namespace quorvel::datb {

ListQuery capacityFeeList();

// Adds the fee of a pair unless the pair has one; an empty fee stores 0.
Result addCapacityFee(Connection& connection, const QString& useType, const QString& model, const QString& fee);
// Changes the fee of the pair.
Result modifyCapacityFee(Connection& connection, const QString& useType, const QString& model, const QString& fee);
Result deleteCapacityFee(Connection& connection, const QString& useType, const QString& model);

}  // namespace quorvel::datb
