#pragma once
// The material price list (C_材料设置).
#include "datb_common.h"

namespace quorvel::datb {

ListQuery materialList();

// Adds a material unless the pair of name and 规格 exists.
Result addMaterial(Connection& connection, const QString& name, const QString& spec, const QString& price);
// Rewrites the row of `name` that had `loadedSpec` when the dialog was filled.
Result modifyMaterial(Connection& connection, const QString& name, const QString& loadedSpec, const QString& spec,
                      const QString& price);
// Deletes the pair; refuses an empty name or 规格.
Notice materialDeletionRefusal(const QString& name, const QString& spec);
Result deleteMaterial(Connection& connection, const QString& name, const QString& spec);

}  // namespace quorvel::datb
