#include "carried_rows.h"

#include "quorvel/connection.h"

namespace quorvel::reading {

void addMissingCarriedRows(Step& step, const QString& customer, const QString& meter, const QString& meters,
                           const QString& carried, const QVariantList& params) {
    step.exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                             "select distinct %1, %2, (select min(s.初始示数) from E_水表信息 s where s.水表编号 = %2), "
                             "0, 0, 0 %3 and %2 is not null and not exists (select 1 from K_水表示数 where %4)")
                  .arg(customer, meter, meters, carried),
              params);
}

QString customerRolloverQuestion(const QString& customerName) {
    return QStringLiteral("用户[") + customerName +
           QStringLiteral("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
}

}  // namespace quorvel::reading
