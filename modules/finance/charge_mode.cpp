#include "charge_mode.h"

#include "quorvel/connection.h"

namespace quorvel::finance {

void applyChargeMode(Step& step, const QString& table, const QString& where, const QVariantList& params)
{
    const QString byVolume = QStringLiteral("用水量*用水单价");
    const QString byBase = QStringLiteral("基数*用水单价");
    step.exec(QStringLiteral("update %1 set 最小需量 = 0 where 收费方式 = ? and %2").arg(table, where),
              QVariantList{byVolume} << params);
    step.exec(QStringLiteral("update %1 set 最小需量 = 0 where 收费方式 = ? and 抄表水费 >= 最小需量 and %2").arg(table, where),
              QVariantList{byBase} << params);
    step.exec(QStringLiteral("update %1 set 抄表水费 = 0 where 收费方式 = ? and 抄表水费 < 最小需量 and %2").arg(table, where),
              QVariantList{byBase} << params);
}

}  // namespace quorvel::finance
