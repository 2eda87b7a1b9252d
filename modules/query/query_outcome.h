#pragma once
// What a query step tells the user: nothing, a refusal box, or the framework's error box.
#include <QString>

#include "quorvel/outcome.h"

namespace quorvel::query {

using quorvel::Outcome;

inline const QString kTip = QStringLiteral("提示");

}  // namespace quorvel::query
