/*
 * SQL pieces and steps over the carried state K_水表示数 and the credits on it. addMissingCarriedRows
 * runs inside a caller's Step. creditSource asks three archives in a fixed order, and the first
 * order or batch found wins. The string builders (creditFlag, creditLeft, startCredit,
 * fittedSince) return SQL text that other statements embed. openPlansCredit and openPlansCreditOf
 * add up startCredit over every open plan's customer table, using creditTakers to pick the rows.
 * The first returns that sum as an expression and the second as a value.
 */
#include "carried_rows.h"

#include <QStringList>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

void addMissingCarriedRows(Step& step, const QString& customer, const QString& meter, const QString& meters,
                           const QString& carried, const QVariantList& params) {
    // `meters` is spliced in after the selected values, so it must start with "from". The added
    // "and %2 is not null" skips rows without a meter. distinct collapses a meter selected twice,
    // and the min() subquery gives NULL when E_水表信息 has no row for the meter. `params` bind the
    // placeholders inside `meters` and `carried`, in the order they appear.
    step.exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                             "select distinct %1, %2, (select min(s.初始示数) from E_水表信息 s where s.水表编号 = %2), "
                             "0, 0, 0 %3 and %2 is not null and not exists (select 1 from K_水表示数 where %4)")
                  .arg(customer, meter, meters, carried),
              params);
}

// A NULL flag fails "= 0" and so falls to 1: 0 → 0, 3 → 1, NULL → 1.
QString creditFlag(const QString& flag) { return QStringLiteral("(case when %1 = 0 then 0 else 1 end)").arg(flag); }

CreditSource creditSource(Step& step, const QString& customer, const QString& meter, int flag, const QVariant& exceptSewage) {
    // Bound as customer, exceptSewage, flag, meter. With a NULL exceptSewage, "O.id <> ?" is NULL
    // and coalesce turns it into true, so no order is excluded. An order counts only when its end
    // reading is above its start reading.
    const QString sewage =
        step.scalar(QStringLiteral("select 传票号 from O_A排污营业 O where O.用户编号 = ? and coalesce(O.执行情况, '') = '已入库' "
                                   "and coalesce(O.id <> ?, true) and %1 = ? and O.结束示数 > O.开始示数 and (O.水表编号 = ? or "
                                   "coalesce(O.水表编号, '') = '' or not exists (select 1 from G_抄表信息 g where "
                                   "g.用户编号 = O.用户编号 and g.水表编号 = O.水表编号)) order by O.id desc limit 1")
                        .arg(creditFlag(QStringLiteral("O.是否核减"))),
                    {customer, exceptSewage, flag, meter})
            .toString();
    // The first archive found wins: sewage, then batch change, then fault. The later queries run
    // only when the earlier ones found nothing.
    if (!sewage.isEmpty()) return {CreditSource::Sewage, trimBlanks(sewage)};
    // A batch row matches when the meter is either the one taken out (水表编号) or the one fitted
    // (新表编号). Its name is the master meter, not an order number.
    const QString batch =
        step.scalar(QStringLiteral("select 所属总表 from P_批量换表 where 用户编号 = ? and coalesce(换表状态, '') in ('已入库', '已归档') "
                                   "and %1 = ? and (水表编号 = ? or 新表编号 = ?) order by id desc limit 1")
                        .arg(creditFlag(QStringLiteral("贴补核减"))),
                    {customer, flag, meter, meter})
            .toString();
    if (!batch.isEmpty()) return {CreditSource::Batch, trimBlanks(batch)};
    // A fault takes no flag: any archived fault of this meter with a non-zero credit counts.
    const QString fault = step.scalar(QStringLiteral("select 传票号 from O_F故障营业 where 用户编号 = ? and 水表编号 = ? and "
                                                     "coalesce(执行情况, '') = '已入库' and coalesce(贴补水量, 0) <> 0 "
                                                     "order by id desc limit 1"),
                                      {customer, meter})
                              .toString();
    if (!fault.isEmpty()) return {CreditSource::Fault, trimBlanks(fault)};
    return {};
}

QString fittedSince(const QString& planAlias) {
    return QStringLiteral("(K_水表示数.水表编号 <> %1.水表编号 and exists (select 1 from G_抄表信息 g "
                          "where g.用户编号 = K_水表示数.用户编号 and g.水表编号 = K_水表示数.水表编号))")
        .arg(planAlias);
}

// Worked cases: taken NULL or 0 → waiting as it is (even NULL); waiting 5, taken 8 → 0; waiting
// 10, taken 3 → 7; taken −2, waiting 5 → 7, because a negative taken is never clipped.
QString creditLeft(const QString& waiting, const QString& taken) {
    return QStringLiteral("case when coalesce(%2, 0) = 0 then %1 when %2 > 0 and coalesce(%1, 0) < %2 then 0 "
                          "else coalesce(%1, 0) - %2 end")
        .arg(waiting, taken);
}

// "x" gives "coalesce(x.<start column>, x.贴补水量)". An empty alias gives the bare column names, and
// the 贴补水量 fallback covers rows where the start column is NULL.
QString startCredit(const QString& planAlias) {
    const QString a = planAlias.isEmpty() ? QString() : planAlias + QLatin1Char('.');
    return QStringLiteral("coalesce(%1%2, %1贴补水量)").arg(a, QString::fromUtf8(kStartCreditColumn));
}

namespace {

// The rows (alias x) of a plan's customer table that took their credit off the customer's carried row of `meter`
// (SQL expressions): the rows of that meter, and a read row that kept a meter a fault or batch change replaced
// since with it, whose carried row the archive moved on to the meter fitted.
QString creditTakers(const QString& customer, const QString& meter) {
    // A NULL or blank meter on both sides matches by coalesce to ''. replacedBy adds the meters a
    // change fitted in place of `meter`.
    return QStringLiteral("x.用户编号 = %1 and (coalesce(x.水表编号, '') = coalesce(%2, '') or x.水表编号 in (%3))")
        .arg(customer, meter, replacedBy(customer, meter));
}

}  // namespace

QString openPlansCredit(Step& step, const QString& customer, const QString& meter) {
    // The leading "0" makes the expression "(0)" when no plan is open, so it is always valid SQL.
    QStringList sums{QStringLiteral("0")};
    for (const QString& plan : openPlanNames(step))
        sums << QStringLiteral("coalesce((select sum(%2) from %1 x where %3), 0)")
                    .arg(customerTable(plan), startCredit(QStringLiteral("x")), creditTakers(customer, meter));
    return QStringLiteral("(") + sums.join(QStringLiteral(" + ")) + QStringLiteral(")");
}

qlonglong openPlansCreditOf(Step& step, const QString& customer, const QString& meter) {
    qlonglong sum = 0;
    // An empty meter binds NULL, which coalesce turns into '' to match rows with no meter or a
    // blank one.
    const QVariant meterValue = meter.isEmpty() ? QVariant() : QVariant(meter);
    for (const QString& plan : openPlanNames(step))
        sum += step.scalar(QStringLiteral("select coalesce(sum(%2), 0) from %1 x where %3")
                               .arg(customerTable(plan), startCredit(QStringLiteral("x")),
                                    creditTakers(QStringLiteral("?"), QStringLiteral("?"))),
                           {customer, meterValue, customer, meterValue})
                   .toLongLong();
    return sum;
}

QString customerRolloverQuestion(const QString& customerName) {
    return QStringLiteral("用户[") + customerName +
           QStringLiteral("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
}

}  // namespace quorvel::reading
