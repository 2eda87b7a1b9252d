#include "suspension.h"

#include <QSqlQuery>

#include "meter_orders.h"
#include "plan_tables.h"
#include "new_connection.h"
#include "carried_rows.h"
#include "readings.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
const QString kUnset = QStringLiteral("你的有关设置还没有完成,请检查并设置完整");

Outcome refused(const QString& text)
{
    return Outcome::refused(kTip, text, MsgIcon::Information);
}

QString wide(const char* columns, const char* state)
{
    return QStringLiteral("select id as %3,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,%1 from O_E暂停营业 "
                          "where 申请种类='暂停' and 执行情况='%2'")
        .arg(QString::fromUtf8(columns), QString::fromUtf8(state), QLatin1String(kOrderRowColumn));
}

QString shortList(const char* state)
{
    return QStringLiteral("select 传票号,申请日期,用户编号,户主姓名,联系人,联系电话,申请种类,水表编号,水表示数,应缴水费,其他费用 "
                          "from O_E暂停营业 where 申请种类='暂停' and 执行情况='%1'")
        .arg(QString::fromUtf8(state));
}

// A required fee of at most two places: the refusal, or nothing with the value in `money`.
std::optional<Outcome> feeProblem(const QString& orderNo, const QString& fee, QVariant* money)
{
    if (anyEmpty({orderNo, fee}))
        return refused(kIncomplete);
    if (const auto problem = amountProblem(fee, QStringLiteral("应缴费用")))
        return problem;
    const auto value = numericOrNull(fee, 2);
    if (!value)
        return Outcome::failed(quorvel::notFloatText(trimBlanks(fee)));
    *money = *value;
    return std::nullopt;
}

const QString kTable = QStringLiteral("O_E暂停营业");
const QString kKind = QStringLiteral("申请种类='暂停'");

// The chosen order moves only from `state` (refused when another desk moved it); without a choice, the
// orders of the number in `state`.
void updateResumption(Step& step, const QString& set, QVariantList values, const QString& orderNo, const QString& state,
                      const QVariant& rowId = QVariant())
{
    const bool chosen = rowId.isValid() && !rowId.isNull();
    values << (chosen ? rowId : QVariant(orderNo)) << state;
    step.exec(QStringLiteral("update O_G暂停恢复 set %1 where %2=? and 传票状态=?")
                  .arg(set, chosen ? QStringLiteral("id") : QStringLiteral("传票编号")),
              values);
    if (chosen && step.rowsAffected() != 1)
        throw Refusal(Outcome::refused(kTip, staleOrderText(), MsgIcon::Information));
}

}  // namespace

namespace {
std::optional<reading::ChargeRates> registerRates(Step& step, const QString& customer, const QString& meter)
{
    return reading::readRegisterRates(step, customer, meter);
}
std::optional<reading::ChargeRates> registerRates(Connection& connection, const QString& customer, const QString& meter)
{
    Step read(connection.database());
    return reading::readRegisterRates(read, customer, meter);
}

// The fee of the water from the meter's latest reading to `reading`; `rollover`: the meter ran over its
// largest reading since. A reading below the latest one without `rollover` sets `below` and gives nothing.
// `from`: the reading the fee is priced from.
template <class Db>
std::optional<Decimal> feeOf(Db& db, const QString& customer, const QString& meter, const QString& reading, QString* error,
                             bool rollover, bool* below, long long* from = nullptr, QString* fromPlan = nullptr)
{
    // The rates as a plan takes them: a missing capacity-fee row costs only the capacity fee.
    const auto rates = registerRates(db, customer, meter);
    const QString typed = trimBlanks(reading);
    const auto current = rates ? Decimal::parse(typed) : std::nullopt;
    if (!current) {
        if (error)
            *error = quorvel::notFloatText(rates ? typed : QString());
        return std::nullopt;
    }
    // A meter never read nor known to the stock starts from this reading (no water), as a plan takes it.
    const LatestReading latest = latestReading(db, customer, meter);
    const Decimal start = latest.reading ? Decimal(*latest.reading) : *current;
    if (from)
        *from = start.rounded(0).toLongLong();
    if (fromPlan)
        *fromPlan = latest.reading && !latest.plan.isEmpty() ? latest.plan : QStringLiteral("");  // '': known, no plan
    Decimal d = *current - start;
    if (d < Decimal(0)) {
        if (below)
            *below = true;
        if (!rollover)
            return std::nullopt;
        // Over the meter's largest reading, as the reading grid prices a rollover.
        d += Decimal(rates->maxReading);
    }
    if (d < Decimal(rates->minimum))
        d = Decimal(rates->minimum);
    return d * rates->price + rates->sewageRate + d * rates->capacityFee * Decimal::parse(QStringLiteral("0.01")).value();
}

QString rolloverQuestion(Step& step, const QString& customer)
{
    return reading::customerRolloverQuestion(
        trimBlanks(step.scalar(QStringLiteral("select 户主姓名 from H_用户信息 where 用户编号=? order by id"), {customer}).toString()));
}
}  // namespace

std::optional<Decimal> outstandingWaterFee(Connection& connection, const QString& customer, const QString& meter,
                                           const QString& reading, QString* error, bool rollover)
{
    bool below = false;
    const auto fee = feeOf(connection, customer, meter, reading, error, rollover, &below);
    if (!fee && below && error)
        error->clear();
    return fee;
}

Decimal requireOutstandingWaterFee(Step& step, const QString& customer, const QString& meter, const QString& reading,
                                   bool rollover, long long* from, QString* fromPlan)
{
    holdOpenPlanRows(step, customer, meter);
    QString error;
    bool below = false;
    const auto fee = feeOf(step, customer, meter, reading, &error, rollover, &below, from, fromPlan);
    if (!fee && below)
        throw Refusal(Outcome::refused(kRolloverCaption, rolloverQuestion(step, customer), MsgIcon::Information),
                      kRolloverTag);
    if (!fee)
        throw Refusal(Outcome::failed(error));
    return *fee;
}

void carrySurveyReading(Step& step, const QStringList& plans, const QString& table, const QVariant& id,
                        const QString& customer, const QString& meter)
{
    // The meter's plan rows before its carried row, in the order submission takes them.
    holdOpenPlanRows(step, plans, customer, meter);
    QSqlQuery q = step.exec(QStringLiteral("select 水表示数, 应缴水费, 上期示数 from %1 where id=?").arg(table), {id});
    if (!q.next() || q.value(0).isNull())
        return;
    const long long surveyed = Decimal::fromVariant(q.value(0)).rounded(0).toLongLong();
    const QVariant charged = q.value(1);
    const QVariant start = q.value(2);
    q.finish();
    // The order is archived already: the plan's reading its survey priced from counts.
    const LatestReading latest = latestReading(step, customer, meter, false);
    if (latest.reading && surveyed < *latest.reading) {
        // Below the meter's latest reading: the survey priced a rollover from it, or a plan has read the
        // meter past the survey since, pricing that water itself. The reading the survey priced from tells
        // (an order surveyed before it was kept: the fee over the rates of today).
        bool rolledOver = false;
        if (!start.isNull()) {
            const long long from = Decimal::fromVariant(start).rounded(0).toLongLong();
            rolledOver = surveyed < from && *latest.reading == from;
        } else {
            const auto fee = feeOf(step, customer, meter, QString::number(surveyed), nullptr, true, nullptr);
            rolledOver = fee && !charged.isNull() && fee->rounded(2) == Decimal::fromVariant(charged).rounded(2);
        }
        if (!rolledOver) {
            if (!latest.plan.isEmpty())
                throw Refusal(Outcome::refused(kTip, planReadPastText(meter, latest.plan, *latest.reading, surveyed),
                                               MsgIcon::Information));
            return;  // a submitted plan carried the meter past the survey: its reading stays
        }
    }
    addMissingCarriedRow(step, customer, meter);
    const MeterRows carried = carriedRows(customer, meter);
    step.exec(QStringLiteral("update K_水表示数 set 水表示数=? where ") + carried.where,
              QVariantList{qlonglong(surveyed)} + carried.params);
    startOpenPlanRows(step, plans, customer, meter, surveyed);
}

PagedSelect suspensionOpenerList()
{
    return {QStringLiteral("传票号,申请日期,用户编号,户主姓名,联系人,联系电话,联系地址,水表编号"), QStringLiteral("O_E暂停营业"),
            QStringLiteral("申请种类='暂停' and not(执行情况='已入库')"), {}, {{QStringLiteral("id"), QString(), false, false}}};
}

QString suspensionListSql(SuspensionList list)
{
    switch (list) {
    case SuspensionList::Survey: return wide("申请种类,申请理由,水表编号,水表示数,应缴水费,勘查人员", "待勘查");
    case SuspensionList::AfterSurvey: return shortList("待勘查");
    case SuspensionList::Payment: return wide("申请种类,水表编号,水表示数,应缴水费,其他费用", "待缴费");
    case SuspensionList::AfterPayment: return shortList("待缴费");
    case SuspensionList::Construction: return wide("申请种类,申请理由,水表编号,施工人员", "待施工");
    case SuspensionList::AfterConstruction: return wide("申请种类,申请理由,水表编号", "待施工");
    case SuspensionList::Archive: return wide("申请种类,申请理由,水表编号,施工人员", "待入库");
    case SuspensionList::AfterArchive: return wide("申请种类,申请理由,水表编号", "待入库");
    }
    return QString();
}

Outcome applySuspension(Connection& connection, const FaultApplication& a)
{
    // A meter already suspended has nothing to suspend.
    return applyOrder(connection, kTable, a, QStringLiteral("水表编号"), MeterChoice::InService);
}

Outcome surveySuspension(Connection& connection, const QString& orderNo, const QString&, const QString& reading,
                         const QString& surveyor, const QVariant& rowId, const QString& meter, bool rollover,
                         bool* question)
{
    if (anyEmpty({orderNo, reading}))
        return refused(kIncomplete);
    if (const auto problem = readingProblem(reading, QStringLiteral("水表示数")))
        return *problem;
    const auto whole = numericOrNull(reading, 0);
    if (!whole)
        return Outcome::failed(quorvel::notFloatText(trimBlanks(reading)));
    int tag = 0;
    const Outcome out = runRefusable(
        connection,
        [&](Step& step) {
            const QString waiting = QStringLiteral("待勘查");
            const ChosenOrder row = chosenOrder(step, kTable, rowId, trimBlanks(orderNo), waiting, kKind);
            if (!row.id.isValid())
                return;
            // The fee is the order's meter's, whatever the customer box shows.
            long long from = 0;
            QString fromPlan;
            const Decimal fee = requireOutstandingWaterFee(
                step, row.customer, orderRowMeter(step, kSuspensionOrderMeter, row.id, row.customer, meter), reading,
                rollover, &from, &fromPlan);
            moveOrderRow(step, kTable,
                         QStringLiteral("水表示数=?, 上期示数=?, 上期计划=?, 应缴水费=?, 勘查人员=?, 执行情况='待缴费'"),
                         {*whole, qlonglong(from), fromPlan, fee.toVariant(2), trimBlanks(surveyor)}, row.id, waiting);
        },
        &tag);
    if (question)
        *question = tag == kRolloverTag;
    return out;
}

Outcome paySuspension(Connection& connection, const QString& orderNo, const QString& amount, const QVariant& rowId)
{
    QVariant money;
    if (const auto problem = feeProblem(orderNo, amount, &money))
        return *problem;
    return runRefusable(connection, [&](Step& step) {
        advanceOrder(step, kTable, kKind, QStringLiteral("其他费用=?, 执行情况='待施工'"), {money}, trimBlanks(orderNo),
                     QStringLiteral("待缴费"), rowId);
    });
}

Outcome buildSuspension(Connection& connection, const QString& orderNo, const QString& fitter, const QVariant& rowId)
{
    return buildOrder(connection, kTable, kKind, orderNo, fitter, rowId);
}

Outcome archiveSuspension(Connection& connection, const BusinessArchive& a)
{
    return archiveOrder(connection, kTable, kKind, a, [&a](Step& step, const ChosenOrder& row) {
        const QStringList plans = reading::holdOpenPlans(step);
        // The meter the survey read: one that has left the customer since is refused, its reading being no other's.
        const QString meter = orderRowMeter(step, kSuspensionOrderMeter, row.id, row.customer, a.meter);
        // The water up to the survey reading was charged, so the carried reading moves there and the next
        // plan starts from it.
        carrySurveyReading(step, plans, kTable, row.id, row.customer, meter);
        setCustomerMeterState(step, row.customer, meter, QStringLiteral("暂停"));
        logCustomerMeters(step, row.customer, meter, QStringLiteral("暂停"), a.today, QStringLiteral("用户暂停水表暂停不拆"));
        const MeterRows register_ = registerRows(row.customer, meter);
        step.exec(QStringLiteral("update G_抄表信息 set 用户状态='暂停' where ") + register_.where, register_.params);
    });
}

namespace {
const QString kResumptionHead = QStringLiteral(
    "O_G暂停恢复.传票编号, O_G暂停恢复.用户编号, H_用户信息.户主姓名, H_用户信息.家庭住址, "
    "G_抄表信息.用水性质, G_抄表信息.用户性质, G_抄表信息.总表名称, G_抄表信息.最小需量, "
    "G_抄表信息.所属账本, G_抄表信息.本组序号, O_G暂停恢复.申请日期, ");
const QString kResumptionFrom = QStringLiteral("O_G暂停恢复, H_用户信息, G_抄表信息");
// Each order shows one register row of its customer: the row of the meter its archive resumes (the one it
// names while suspended, else a suspended one), else the one it names, else any other.
QString resumptionJoin()
{
    const QString named = QStringLiteral("G.水表编号=O_G暂停恢复.原表编号");
    const QString suspended = suspendedMeterRow();
    QStringList rows;
    for (const QString& condition :
         {named + QStringLiteral(" and ") + suspended, suspended, named, realMeterRow(), QStringLiteral("1=1")})
        rows << QStringLiteral("(select min(G.id) from G_抄表信息 G where G.用户编号=O_G暂停恢复.用户编号 and %1)").arg(condition);
    return QStringLiteral("O_G暂停恢复.用户编号=H_用户信息.用户编号 and G_抄表信息.id=coalesce(%1)").arg(rows.join(QStringLiteral(", ")));
}
const QString kResumptionJoin = resumptionJoin();
const QString kResumptionShortTail = QStringLiteral("G_抄表信息.水表编号, O_G暂停恢复.恢复费用");
}  // namespace

PagedSelect resumptionOpenerList()
{
    // A customer's second register row (H_用户信息) would repeat the order: the ids tell them apart.
    return {QStringLiteral("O_G暂停恢复.id as order_row, ") + kResumptionHead + kResumptionShortTail,
            kResumptionFrom, kResumptionJoin, {},
            {{QStringLiteral("O_G暂停恢复.id"), QStringLiteral("order_row"), false, false},
             PagedSelect::id(QStringLiteral("H_用户信息")), PagedSelect::id(QStringLiteral("G_抄表信息"))}};
}

QString resumptionListSql(int state, bool afterApplication)
{
    QString columns;
    if (afterApplication)
        columns = kResumptionShortTail;
    if ((state == 1 || state == 2) && !afterApplication)
        columns = QStringLiteral("O_G暂停恢复.勘察人员, G_抄表信息.水表编号, O_G暂停恢复.恢复费用");
    if (state == 3 || state == 4)
        columns = QStringLiteral("O_G暂停恢复.勘察人员, O_G暂停恢复.施工人员, G_抄表信息.水表编号, O_G暂停恢复.恢复费用");
    return QStringLiteral("select O_G暂停恢复.id as order_row, ") + kResumptionHead + columns + QStringLiteral(" from ") +
           kResumptionFrom + QStringLiteral(" where ") + kResumptionJoin +
           QStringLiteral(" and O_G暂停恢复.传票状态='%1'").arg(state);
}

Outcome applyResumption(Connection& connection, const QString& orderNo, const QString& customer, const QString& date,
                        const QString& kind, const QString& reason, const QString& meter)
{
    if (anyEmpty({kind, reason}))
        return refused(kIncomplete);
    return runRefusable(connection, [&](Step& step) {
        const QString applied = requireApplicationDate(date);
        // 水表编号 is the meter the fitter records: the customer's meter resumed is 原表编号, a suspended one.
        const QString named = orderMeter(step, customer, meter, MeterChoice::Suspended);
        requireApplicable(step, orderNo, customer, named, true);
        step.exec(QStringLiteral("insert into O_G暂停恢复 (传票编号, 用户编号, 申请日期, 原表编号, 传票状态) values (?,?,?,?,'1')"),
                  {trimBlanks(orderNo), trimBlanks(customer), applied, named.isEmpty() ? QVariant() : QVariant(named)});
    });
}

Outcome surveyResumption(Connection& connection, const QString& orderNo, const QString& surveyor, const QString& note,
                         const QVariant& rowId)
{
    if (anyEmpty({orderNo, surveyor, note}))
        return refused(kIncomplete);
    return runRefusable(connection, [&](Step& step) {
        updateResumption(step, QStringLiteral("勘察人员=?, 勘察备注=?, 传票状态='2'"), {trimBlanks(surveyor), trimBlanks(note)},
                         trimBlanks(orderNo), QStringLiteral("1"), rowId);
    });
}

Outcome payResumption(Connection& connection, const QString& orderNo, const QString& fee, const QVariant& rowId)
{
    QVariant money;
    if (const auto problem = feeProblem(orderNo, fee, &money))
        return *problem;
    return runRefusable(connection, [&](Step& step) {
        updateResumption(step, QStringLiteral("恢复费用=?, 传票状态='3'"), {money}, trimBlanks(orderNo), QStringLiteral("2"),
                         rowId);
    });
}

Outcome buildResumption(Connection& connection, const QString& orderNo, const QString& fitter, const QString& meter,
                        const QString& note, const QVariant& rowId)
{
    if (anyEmpty({orderNo, fitter, meter, note}))
        return refused(QStringLiteral("你没有选择传票号或者确认施工人员!"));
    return runRefusable(connection, [&](Step& step) {
        updateResumption(step, QStringLiteral("施工人员=?, 水表编号=?, 施工备注=?, 传票状态='4'"),
                         {trimBlanks(fitter), trimBlanks(meter), trimBlanks(note)}, trimBlanks(orderNo), QStringLiteral("3"),
                         rowId);
    });
}

Outcome archiveResumption(Connection& connection, const BusinessArchive& a)
{
    if (anyEmpty({a.orderNo, a.decision, a.remark}))
        return refused(kUnset);
    if (trimBlanks(a.decision) != QStringLiteral("同意"))
        return Outcome::ok();  // a refused resumption stays in state 4
    const QString orderNo = trimBlanks(a.orderNo);
    return runRefusable(connection, [&](Step& step) {
        // The customer and the meter are the order's, whatever the box shows.
        const bool chosen = a.rowId.isValid() && !a.rowId.isNull();
        QSqlQuery q = chosen ? step.exec(QStringLiteral("select id, 用户编号 from O_G暂停恢复 where id=?"), {a.rowId})
                             : step.exec(QStringLiteral("select id, 用户编号 from O_G暂停恢复 where 传票编号=? and 传票状态='4' "
                                                        "order by id"),
                                         {orderNo});
        const bool found = q.next();
        const QVariant id = found ? q.value(0) : QVariant();
        const QString customer = found ? trimBlanks(q.value(1).toString()) : QString();
        q.finish();
        updateResumption(step, QStringLiteral("入库备注=?, 传票状态='5'"), {trimBlanks(a.remark)}, orderNo, QStringLiteral("4"),
                         a.rowId);
        if (step.rowsAffected() == 0 || customer.isEmpty())
            return;
        const QString meter = orderRowMeter(step, kResumptionOrderMeter, id, customer, a.meter);
        setCustomerMeterState(step, customer, meter, QStringLiteral("在用"));
        logCustomerMeters(step, customer, meter, QStringLiteral("在用"), a.today, QStringLiteral("用户暂停回复操作"));
        const MeterRows register_ = registerRows(customer, meter);
        step.exec(QStringLiteral("update G_抄表信息 set 用户状态='正常' where ") + register_.where, register_.params);
        // The meter resumed is back in service in the register, or the order does not end.
        if (!meter.isEmpty() && step.rowsAffected() < 1)
            throw Refusal(Outcome::refused(kTip, staleOrderText(), MsgIcon::Information));
        storeLatestOrder(step, customer, orderNo);
    });
}

}  // namespace quorvel::business
