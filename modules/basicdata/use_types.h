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
// Rewrites the prices of the type row `id` the dialog loaded and renames it, carrying the new name into the
// customers and the capacity fees; a name another type holds is refused, as adding refuses it.
Result modifyUseType(Connection& connection, const QVariant& id, const UseTypeInput& input);
Result deleteUseType(Connection& connection, const QString& name);

}  // namespace quorvel::datb
