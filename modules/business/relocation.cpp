/*
 * Runs the data side of meter relocation on O_D移表营业. It provides the list query for each panel
 * step and the step functions that check input and move an order along 执行情况: 待勘查 to 待缴费 in the
 * survey, 待缴费 to 待施工 in payment. Construction and archive hand over to the shared buildOrder and
 * archiveOrder. The survey stores the reading, materials and book placement and charges the order
 * meter's outstanding water fee. The archive copies that placement into G_抄表信息 for the same meter.
 */
#include "relocation.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "plan_tables.h"
#include "shared_steps.h"
#include "quorvel/texts.h"
#include "suspension.h"

namespace quorvel::business {

namespace {
const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
// id is aliased as kOrderRowColumn, so every list carries the row id under that column name.
const QString kHead = QStringLiteral("select id as %1,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话")
                          .arg(QLatin1String(kOrderRowColumn));
const QString kTable = QStringLiteral("O_D移表营业");
const QString kKind = QStringLiteral("申请种类='移表'");

// Builds the FROM and WHERE tail. For example, where("待施工", false) gives " from O_D移表营业 where
// 执行情况='待施工'", with no 申请种类 filter.
QString where(const char* state, bool kind = true)
{
    return QStringLiteral(" from O_D移表营业 where %1执行情况='%2'")
        .arg(kind ? QStringLiteral("申请种类='移表' and ") : QString(), QString::fromUtf8(state));
}

}  // namespace

PagedSelect relocationOpenerList()
{
    // Lists every 移表 order whose 执行情况 is not 已执行.
    return orderListById(kTable, QStringLiteral("传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,水表编号"),
                         QStringLiteral("申请种类='移表' and not(执行情况='已执行')"));
}

QString relocationListSql(RelocationList list)
{
    switch (list) {
    case RelocationList::Survey:
        // Survey and SurveyOpen both list 待勘查 orders; SurveyOpen leaves out 应缴水费.
        return kHead + QStringLiteral(",申请种类,申请理由,水表编号,水表示数,应缴水费,勘查人员") + where("待勘查");
    case RelocationList::SurveyOpen: return kHead + QStringLiteral(",申请种类,申请理由,水表编号,水表示数,勘查人员") + where("待勘查");
    case RelocationList::Payment:
        return kHead + QStringLiteral(",申请种类,水表编号,水表示数,应缴水费,应缴费用,材料清单") + where("待缴费");
    case RelocationList::Construction: return kHead + QStringLiteral(",申请种类,申请理由,水表编号,施工人员") + where("待施工");
    case RelocationList::AfterConstruction: return kHead + QStringLiteral(",申请种类,申请理由,水表编号") + where("待施工", false);
    case RelocationList::Archive:
        return kHead + QStringLiteral(",申请种类,申请理由,水表编号,总表名称,所属账本,账本序号") + where("待入库");
    case RelocationList::AfterArchive: return kHead + QStringLiteral(",申请种类,申请理由,水表编号") + where("待入库");
    }
    // Reached only for a value outside the enum, giving an empty query.
    return QString();
}

Outcome applyRelocation(Connection& connection, const FaultApplication& a)
{
    return applyOrder(connection, kTable, a);
}

Outcome surveyRelocation(Connection& connection, const RelocationSurvey& s, bool* question)
{
    // Materials are joined into text first, so an empty list counts as missing, as do a blank
    // order number, reading or master.
    const QString materials = buildMaterialList(s.materials);
    if (anyEmpty({s.orderNo, s.reading, materials, s.master}))
        return Outcome::refused(kTip, kIncomplete, MsgIcon::Information);
    // The book position places the customer in the reading order: it must be a whole number.
    const QString positionText = trimBlanks(s.position);
    // A non-whole position such as 12.5 is refused. A value below zero is refused separately, and
    // 0 is accepted.
    const auto position = fields::strictWhole(positionText);
    if (!position)
        return Outcome::refused(kTip, fields::notWholeText(QStringLiteral("账本序号")), MsgIcon::Information);
    if (*position < 0)
        return Outcome::refused(kTip, fields::negativeText(QStringLiteral("账本序号")), MsgIcon::Information);
    // A reading that passes readingProblem but does not convert fails rather than being refused.
    if (const auto problem = readingProblem(s.reading, QStringLiteral("水表示数")))
        return *problem;
    const auto reading = numericOrNull(s.reading, 0);
    if (!reading)
        return Outcome::failed(quorvel::notFloatText(trimBlanks(s.reading)));  // as the fee's conversion would
    // tag carries the refusal tag out of runRefusable; kRolloverTag sets *question below.
    int tag = 0;
    const Outcome out = runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("O_D移表营业"), {{trimBlanks(s.book), "所属账本"}});
        const QString waiting = QStringLiteral("待勘查");
        // The order is found by chosen row or order number among 待勘查 移表 orders; an invalid id ends
        // the step with nothing written.
        const ChosenOrder row = chosenOrder(step, kTable, s.rowId, s.orderNo, waiting, kKind);
        if (!row.id.isValid())
            return;
        // The fee is the order's meter's, whatever the customer box shows.
        long long from = 0;
        QString fromPlan;
        // from and fromPlan are filled by this call and stored as 上期示数 and 上期计划.
        const Decimal fee =
            requireOutstandingWaterFee(step, row.customer,
                                       orderRowMeter(step, kRelocationOrderMeter, row.id, row.customer, s.meter), s.reading,
                                       s.rollover, &from, &fromPlan);
        // This is the Step overload, not reading_order's list one. It is given the row id and 待勘查
        // as the state the row leaves.
        moveOrderRow(step, kTable,
                     QStringLiteral("水表示数=?, 上期示数=?, 上期计划=?, 材料清单=?, 总表名称=?, 所属账本=?, 账本序号=?, 勘查人员=?, "
                                    "应缴水费=?, 执行情况='待缴费'"),
                     {*reading, qlonglong(from), fromPlan, materials, trimBlanks(s.master), trimBlanks(s.book), QVariant(*position),
                      trimBlanks(s.surveyor), fee.toVariant(2)},
                     row.id, waiting);
    }, &tag);
    // question may be null, and then the tag is not reported.
    if (question)
        *question = tag == kRolloverTag;
    return out;
}

QString relocationMaterialList(Connection& connection, const QString& orderNo, const QVariant& rowId)
{
    // A null or invalid id means no row was chosen; the first order with that number by id is read
    // instead. With no row, the result is empty.
    const bool chosen = rowId.isValid() && !rowId.isNull();
    QSqlQuery q = chosen ? connection.exec(QStringLiteral("select 材料清单 from O_D移表营业 where id=?"), {rowId})
                         : connection.exec(QStringLiteral("select 材料清单 from O_D移表营业 where 传票号=? order by id"), {orderNo});
    return q.next() ? trimBlanks(q.value(0).toString()) : QString();
}

Outcome payRelocation(Connection& connection, const QString& orderNo, const QString& opening, const QString& material,
                      const QString& other, const QVariant& rowId)
{
    Decimal sum;
    const std::pair<const QString*, QString> fees[] = {
        {&opening, QStringLiteral("开户费")}, {&material, QStringLiteral("材料费")}, {&other, QStringLiteral("其他")}};
    // Blank fees add nothing: 100, blank and 20.5 sum to 120.5. Each parse is dereferenced only
    // after amountProblem passed that text.
    for (const auto& [s, label] : fees) {
        const QString t = trimBlanks(*s);
        if (t.isEmpty())
            continue;
        if (const auto problem = amountProblem(t, label))
            return *problem;
        sum += *Decimal::parse(t);
    }
    return runRefusable(connection, [&](Step& step) {
        // Each fee fits on its own; their sum must fit the one column that stores it.
        fields::requireHeld(step, kTable, QStringLiteral("应缴费用"), sum, QStringLiteral("应缴费用"));
        // The sum is stored at scale 2 as the order moves from 待缴费 to 待施工.
        advanceOrder(step, kTable, kKind, QStringLiteral("应缴费用=?, 执行情况='待施工'"), {sum.toVariant(2)},
                     trimBlanks(orderNo), QStringLiteral("待缴费"), rowId);
    });
}

Outcome buildRelocation(Connection& connection, const QString& orderNo, const QString& fitter, const QVariant& rowId)
{
    return buildOrder(connection, kTable, kKind, orderNo, fitter, rowId);
}

Outcome archiveRelocation(Connection& connection, const BusinessArchive& a)
{
    return archiveOrder(connection, kTable, kKind, a, [&a](Step& step, const ChosenOrder& row) {
        // Open plans are held before anything is read, and then passed on to carrySurveyReading.
        const QStringList plans = reading::holdOpenPlans(step);
        // The order's meter moves; another meter of the customer stays where it is read. The meter is the one
        // the survey read: one that has left the customer since is refused, its reading being no other's.
        const QString meter = orderRowMeter(step, kRelocationOrderMeter, row.id, row.customer, a.meter);
        // The surveyed master, book and position are read back from the order row and copied as
        // they are.
        QSqlQuery q = step.exec(QStringLiteral("select 总表名称, 所属账本, 账本序号 from O_D移表营业 where id=?"), {row.id});
        q.next();
        // The update touches only this customer's rows for the order's meter, so 本组序号 takes the
        // surveyed 账本序号.
        const MeterRows register_ = registerRows(row.customer, meter);
        step.exec(QStringLiteral("update G_抄表信息 set 总表名称=?, 所属账本=?, 本组序号=? where ") + register_.where,
                  QVariantList{q.value(0), q.value(1), q.value(2)} + register_.params);
        carrySurveyReading(step, plans, kTable, row.id, row.customer, meter);
    });
}

}  // namespace quorvel::business
