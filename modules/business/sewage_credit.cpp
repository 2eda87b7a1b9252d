/*
 * Carries a sewage-discharge credit order in O_A排污营业 through its states. The application inserts
 * it as 待勘查, and the survey stores start and end readings and moves it to 待入库. The archive then
 * marks it 未入库 or 已入库. Each step runs inside runRefusable, where shared helpers throw a Refusal to
 * stop with a message. On an agreed archive, the surveyed consumption is added as a credit to the
 * carried reading row of the order's meter.
 */
#include "sewage_credit.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "carried_rows.h"
#include "plan_tables.h"
#include "shared_steps.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
const QString kListColumns =
    QStringLiteral("传票号,申请日期,用户编号,户主姓名,申请种类,申请理由,水表编号,开始示数,结束示数,是否核减,勘查人员");
}

// Each list selects the row id under kOrderRowColumn so a chosen row can be passed back as rowId;
// the list only picks the 执行情况 value.
QString sewageListSql(SewageList list)
{
    const QString head = QStringLiteral("select id as %1,%2 from O_A排污营业 where 执行情况=")
                             .arg(QLatin1String(kOrderRowColumn), kListColumns);
    switch (list) {
    case SewageList::Open: return head + QStringLiteral("'待勘查'");
    case SewageList::Archive: return head + QStringLiteral("'待入库'");
    }
    // Reached only for a value the switch does not name, giving an empty statement.
    return QString();
}

PagedSelect sewageArchivedList()
{
    return orderListById(QStringLiteral("O_A排污营业"), kListColumns, QStringLiteral("执行情况='已入库'"));
}

Outcome applySewage(Connection& connection, const SewageApplication& a)
{
    if (anyEmpty({a.kind, a.reason}))
        return Outcome::refused(kTip, kIncomplete, MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("O_A排污营业"),
                        {{trimBlanks(a.orderNo), "传票号"}, {trimBlanks(a.owner), "户主姓名"},
                         {trimBlanks(a.kind), "申请种类"}, {trimBlanks(a.reason), "申请理由"}});
        const QString date = requireApplicationDate(a.date);
        // Resolves and locks the customer's meter for the order; with several meters and none
        // chosen, the step is refused.
        const QString meter = orderMeter(step, a.customer, a.meter);
        // A credit prices no reading: only the number is checked.
        requireApplicable(step, a.orderNo, a.customer, meter, false);
        step.exec(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 申请日期, 户主姓名, 申请种类, 申请理由, 水表编号, 执行情况) "
                                 "values (?,?,?,?,?,?,?,'待勘查')"),
                  {trimBlanks(a.orderNo), trimBlanks(a.customer), date, trimBlanks(a.owner),
                   trimBlanks(a.kind), trimBlanks(a.reason), meter.isEmpty() ? QVariant() : QVariant(meter)});
    });
}

Outcome surveySewage(Connection& connection, const SewageSurvey& s)
{
    if (anyEmpty({s.orderNo, s.start, s.end, s.surveyor}))
        return Outcome::refused(kTip, kIncomplete, MsgIcon::Information);
    // The largest value a numeric(18,0) column holds.
    constexpr qlonglong kMostWhole = 999'999'999'999'999'999LL;
    qlonglong start = 0, end = 0;
    // requireWhole reports a bad or out-of-range reading as a Refusal, whose outcome is returned
    // before any database work.
    try {
        start = fields::requireWhole(trimBlanks(s.start), QStringLiteral("开始示数"), 0, kMostWhole);
        end = fields::requireWhole(trimBlanks(s.end), QStringLiteral("结束示数"), 0, kMostWhole);
    } catch (const Refusal& r) {
        return r.outcome;
    }
    // Equal readings are refused too: start 100 with end 100 would credit nothing.
    if (!(start < end))
        return Outcome::refused(kTip, QStringLiteral("输入的开始示数必须小于结束示数,请输入正确的数值!"), MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        const QString waiting = QStringLiteral("待勘查");
        const ChosenOrder row = chosenOrder(step, kSewageOrderMeter.table, s.rowId, trimBlanks(s.orderNo), waiting);
        // No row of this number waits for its survey, so the step ends without a change.
        if (!row.id.isValid())
            return;
        // The order keeps its stored meter while it is still the customer's; otherwise the chosen
        // or only meter is written into the row.
        orderRowMeter(step, kSewageOrderMeter, row.id, row.customer, s.meter);
        // The update is tied to the 待勘查 state, and the deduct flag is stored as 1 or 0.
        moveOrderRow(step, kSewageOrderMeter.table,
                     QStringLiteral("开始示数=?, 结束示数=?, 是否核减=?, 勘查人员=?, 执行情况='待入库'"),
                     {start, end, s.deduct ? 1 : 0, trimBlanks(s.surveyor)}, row.id, waiting);
    });
}

Outcome archiveSewage(Connection& connection, const BusinessArchive& a)
{
    // An empty kind and no refused effect: a refused archive only changes the order's state.
    return archiveOrder(connection, QStringLiteral("O_A排污营业"), QString(), a, [&a](Step& step, const ChosenOrder& row) {
        // Taken before the carried row, as submission takes it: the credit the open plans took is read below.
        reading::holdOpenPlans(step);
        // The credit goes to the carried row of the meter the water went through.
        const QString meter = orderRowMeter(step, kSewageOrderMeter, row.id, row.customer, a.meter);
        addMissingCarriedRow(step, row.customer, meter);
        // For readings 100 and 250, the first column is 150, the amount credited.
        QSqlQuery q = step.exec(QStringLiteral("select 结束示数 - 开始示数, %1 from O_A排污营业 where id=?")
                                    .arg(reading::creditFlag(QStringLiteral("是否核减"))),
                                {row.id});
        // The row exists, because archiveOrder found it by id within the same step.
        q.next();
        // Added to what waits there, so that a fault's credit archived before reaches the bill as well.
        addCarriedCredit(step, row.customer, meter, q.value(0).toLongLong(), q.value(1).toInt() != 0, row.id);
    });
}

}  // namespace quorvel::business
