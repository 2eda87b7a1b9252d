#pragma once
// The charge-mode rule of a bill, shared by settlement and the counter program so that a bill costs the
// same at the desk and in finance.
#include <QString>
#include <QVariantList>

namespace quorvel {
class Step;
}

namespace quorvel::finance {

// On the rows of `table` that `where` (with `params`) matches: "用水量*用水单价" pays no minimum;
// "基数*用水单价" pays one of metered charge and minimum (a tie keeps the metered charge); every other
// mode pays both. Applying it twice changes nothing more.
void applyChargeMode(Step& step, const QString& table, const QString& where, const QVariantList& params);

}  // namespace quorvel::finance
