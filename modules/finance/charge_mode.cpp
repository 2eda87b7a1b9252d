#include "charge_mode.h"

#include "quorvel/connection.h"

namespace quorvel::finance {

void applyChargeMode(Step& step, const QString& table, const QString& where, const QVariantList& params)
{
    const QString byVolume = QStringLiteral("用水量*用水单价");
    const QString byBase = QStringLiteral("基数*用水单价");
    // One statement for both modes; the metered charge is judged against the minimum as it stands after the
    // minimum's own rule (a tie keeps the metered charge and drops the minimum). A metered row whose minimum
    // is 0 already would be written unchanged, and most rows are such: they are left alone.
    step.exec(QStringLiteral("update %1 set "
                             "最小需量 = case when 收费方式 = ? then 0 when 抄表水费 >= 最小需量 then 0 else 最小需量 end, "
                             "抄表水费 = case when 收费方式 = ? and (抄表水费 < 最小需量 or (抄表水费 >= 最小需量 and 抄表水费 < 0)) "
                             "then 0 else 抄表水费 end "
                             "where 收费方式 in (?, ?) and (收费方式 <> ? or 最小需量 is null or 最小需量 <> 0) and %2")
                  .arg(table, where),
              QVariantList{byVolume, byBase, byVolume, byBase, byVolume} << params);
}

}  // namespace quorvel::finance
