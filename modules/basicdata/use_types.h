#pragma once
// Water-use types and their prices (B_用水性质).
#include "datb_common.h"

namespace quorvel::datb {

struct UseTypeInput {
    QString name;           // 用水性质
    QString price;          // 水费单价
    QString sewage;         // 排污水费
    QString resourceFee;    // 水资源费
};

ListQuery useTypeList();

// Adds a type; refuses an empty box and an existing name.
Result addUseType(Connection& connection, const UseTypeInput& input);
// Writes into the type row `id` the boxes changed from `loaded` (what the dialog showed); a changed name renames
// it, carrying the new name into the customers and the capacity fees, and is refused when another type holds
// it, as adding refuses it.
Result modifyUseType(Connection& connection, const QVariant& id, const UseTypeInput& loaded, const UseTypeInput& input);
// Deletes the type row `id`; refused while a customer's register row names the type (the capacity fees keep
// the name).
Result deleteUseType(Connection& connection, const QVariant& id);

}  // namespace quorvel::datb
