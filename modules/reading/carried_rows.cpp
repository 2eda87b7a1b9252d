#include "carried_rows.h"

#include <QStringList>

#include "plan_tables.h"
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

QString creditFlag(const QString& flag) { return QStringLiteral("(case when %1 = 0 then 0 else 1 end)").arg(flag); }

QString fittedSince(const QString& planAlias) {
    return QStringLiteral("(K_水表示数.水表编号 <> %1.水表编号 and exists (select 1 from G_抄表信息 g "
                          "where g.用户编号 = K_水表示数.用户编号 and g.水表编号 = K_水表示数.水表编号))")
        .arg(planAlias);
}

QString creditLeft(const QString& waiting, const QString& taken) {
    return QStringLiteral("case when coalesce(%2, 0) = 0 then %1 when %2 > 0 and coalesce(%1, 0) < %2 then 0 "
                          "else coalesce(%1, 0) - %2 end")
        .arg(waiting, taken);
}

QString startCredit(const QString& planAlias) {
    const QString a = planAlias.isEmpty() ? QString() : planAlias + QLatin1Char('.');
    return QStringLiteral("coalesce(%1%2, %1贴补水量)").arg(a, QString::fromUtf8(kStartCreditColumn));
}

QString openPlansCredit(Step& step, const QString& customer, const QString& meter) {
    QStringList sums{QStringLiteral("0")};
    for (const QString& plan : openPlanNames(step))
        sums << QStringLiteral("coalesce((select sum(%4) from %1 x where x.用户编号 = %2 and "
                               "coalesce(x.水表编号, '') = coalesce(%3, '')), 0)")
                    .arg(customerTable(plan), customer, meter, startCredit(QStringLiteral("x")));
    return QStringLiteral("(") + sums.join(QStringLiteral(" + ")) + QStringLiteral(")");
}

qlonglong openPlansCreditOf(Step& step, const QString& customer, const QString& meter) {
    qlonglong sum = 0;
    for (const QString& plan : openPlanNames(step))
        sum += step.scalar(QStringLiteral("select coalesce(sum(%3), 0) from %1 where %2")
                               .arg(customerTable(plan), customerMeterWhere(), startCredit(QString())),
                           {customer, meter.isEmpty() ? QVariant() : QVariant(meter)})
                   .toLongLong();
    return sum;
}

QString customerRolloverQuestion(const QString& customerName) {
    return QStringLiteral("用户[") + customerName +
           QStringLiteral("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
}

}  // namespace quorvel::reading
