/*
 * Carries meter-fault orders in O_F故障营业 (申请种类 '水表故障') through the states 待勘查, 待缴费, 待施工 and 待入库,
 * then archives them. Agreeing swaps the customer onto the fitted meter and its reading; refusing
 * puts the old meter back in use and returns the reserved one to stock. Each step finds its row by
 * the list's row id, or else by order number, and chosenOrder and moveOrderRow refuse an order
 * another desk moved on meanwhile as stale. Around these sit shared helpers for meter states,
 * meter logs, carried credits and the latest order number.
 */
#include "meter_fault.h"

#include <QSqlQuery>

#include "carried_rows.h"
#include "meter_orders.h"
#include "new_connection.h"
#include "plan_tables.h"
#include "readings.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {

const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
const QString kUnset = QStringLiteral("你的有关设置还没有完成,请检查并设置完整");
// The tail of a list query: fault orders whose 执行情况 equals `state`. The state is written into the
// text, not bound as a parameter.
QString where(const char* state)
{
    return QStringLiteral(" from O_F故障营业 where 申请种类='水表故障' and 执行情况='%1'").arg(QString::fromUtf8(state));
}

// An information refusal under kTip. The steps below return it on blank input before any
// transaction opens.
Outcome refused(const QString& text)
{
    return Outcome::refused(kTip, text, MsgIcon::Information);
}

// The condition that keeps chosenOrder, advanceOrder and archiveOrder to fault orders in this
// table.
const QString kFaultKind = QStringLiteral("申请种类='水表故障'");

const QString kTable = QStringLiteral("O_F故障营业");

// The largest value a numeric(18,0) column holds.
constexpr qlonglong kMostWhole = 999'999'999'999'999'999LL;

// A reading must pass two checks. readingProblem refuses a fraction or a value beyond kMostWhole
// with its own message. A text it cannot parse passes through to numericOrNull, and a text that
// fails there too gets notIntegerText. For example, "12.5" is refused as not whole, and "12"
// yields 12.
QVariant wholeOrThrow(const QString& text)
{
    if (const auto problem = readingProblem(text, QStringLiteral("水表示数")))
        throw Refusal(*problem);
    const auto value = numericOrNull(text, 0);
    if (!value)
        throw Refusal(Outcome::failed(quorvel::notIntegerText(text)));
    return *value;
}

}  // namespace

// The message given when the order row a step picked has left the expected state meanwhile.
QString staleOrderText()
{
    return QStringLiteral("该传票已被其他操作处理,请重新选择传票号!");
}

// Finds and locks the order row a step works on: by rowId when the list gave one, else by the
// trimmed order number, taking the lowest id. The row must be in `state` and meet the optional
// extra condition. A chosen row that is gone is refused as stale. A number that matches nothing
// returns an empty ChosenOrder, whose invalid id tells the caller to do nothing.
ChosenOrder chosenOrder(Step& step, const QString& table, const QVariant& rowId, const QString& orderNo,
                     const QString& state, const QString& condition)
{
    // Both an invalid and a null id mean no row was picked in the list.
    const bool chosen = rowId.isValid() && !rowId.isNull();
    QSqlQuery q = step.exec(QStringLiteral("select id, 用户编号 from %1 where %2 and 执行情况=?%3 order by id%4")
                                .arg(table, chosen ? QStringLiteral("id=?") : QStringLiteral("传票号=?"),
                                     condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition,
                                     rowLock(step)),
                            {chosen ? rowId : QVariant(trimBlanks(orderNo)), state});
    if (!q.next()) {
        if (chosen)
            throw Refusal(Outcome::refused(kTip, staleOrderText(), MsgIcon::Information));
        return {};
    }
    return {q.value(0), trimBlanks(q.value(1).toString())};
}

// Id and state are appended to `values` for the two trailing placeholders, so `set` must hold
// exactly as many placeholders as `values` had on entry. The update only touches the row while it
// is still in `state`. Zero rows affected means another desk moved it on, and the step is refused
// as stale.
void moveOrderRow(Step& step, const QString& table, const QString& set, QVariantList values, const QVariant& id,
                  const QString& state)
{
    values << id << state;
    step.exec(QStringLiteral("update %1 set %2 where id=? and 执行情况=?").arg(table, set), values);
    if (step.rowsAffected() != 1)
        throw Refusal(Outcome::refused(kTip, staleOrderText(), MsgIcon::Information));
}

// Turns the refusal that requireAmount throws into a returned value, so callers can check fields
// before opening a transaction. Returns nullopt when the text passes.
std::optional<Outcome> amountProblem(const QString& text, const QString& label)
{
    try {
        fields::requireAmount(text, label, 2);
    } catch (const Refusal& r) {
        return r.outcome;
    }
    return std::nullopt;
}

// A text that does not parse as a decimal raises no problem here; the caller's own numeric
// conversion judges it.
std::optional<Outcome> readingProblem(const QString& text, const QString& label)
{
    const auto value = Decimal::parse(trimBlanks(text));
    if (!value)
        return std::nullopt;
    // Any fraction makes the rounded value differ. For example, 12.5 rounds to a whole number that
    // is not 12.5.
    if (value->rounded(0) != *value)
        return Outcome::refused(QStringLiteral("提示"), fields::notWholeText(label));
    // For example, 1000000000000000000 exceeds 999999999999999999, so it is refused.
    if (*value > Decimal(kMostWhole) || *value < Decimal(-kMostWhole))
        return Outcome::refused(QStringLiteral("提示"), fields::wholeDigitsText(label, fields::kExactWholeDigits));
    return std::nullopt;
}

// True when any text is blank after trimming. An empty list gives false.
bool anyEmpty(std::initializer_list<QString> texts)
{
    for (const QString& t : texts)
        if (trimBlanks(t).isEmpty())
            return true;
    return false;
}

// Marks every row with this order number that is still in `state` as 未入库, with the remark. It
// matches by number rather than by id, leaves rows already moved on untouched, and does not check
// how many rows changed.
void refuseArchive(Step& step, const QString& table, const QString& orderNo, const QString& state, const QString& remark,
                   const QString& extraCondition)
{
    step.exec(QStringLiteral("update %1 set 执行情况='未入库', 执行说明=? where 传票号=? and 执行情况=?%2")
                  .arg(table, extraCondition.isEmpty() ? QString() : QStringLiteral(" and ") + extraCondition),
              {remark, orderNo, state});
}

// Writes one E_水表日志 row for each of the customer's reading records that registerRows selects for
// `meter`, using the given state, time and remark.
void logCustomerMeters(Step& step, const QString& customer, const QString& meter, const QString& state,
                       const QString& today, const QString& remark)
{
    // A closed account carries the mark "销户" in place of a meter, and some customers have none: no row.
    const MeterRows rows = registerRows(customer, meter);
    step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                             "select 水表编号, 用户编号, ?, ?, ? from G_抄表信息 where %1 and 水表编号 is not null "
                             "and 水表编号<>'' and 水表编号<>'销户'")
                  .arg(rows.where),
              QVariantList{state, today, remark} + rows.params);
}

// Sets 水表状态 for the meters on the reading records that registerRows selects. Unlike the log, this
// does not filter out blank or 销户 numbers; such a number changes something only if E_水表信息 holds a
// row with it.
void setCustomerMeterState(Step& step, const QString& customer, const QString& meter, const QString& state)
{
    const MeterRows rows = registerRows(customer, meter);
    step.exec(QStringLiteral("update E_水表信息 set 水表状态=? where 水表编号 in (select 水表编号 from G_抄表信息 where %1)")
                  .arg(rows.where),
              QVariantList{state} + rows.params);
}

// The waiting flag is shown as 核减 when waitingDeducted is true, else as 不核减.
QString creditFlagClashText(const QString& order, bool waitingDeducted)
{
    return QStringLiteral("该水表已有传票%1归档的排污贴补(%2),与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!")
        .arg(order, waitingDeducted ? QStringLiteral("核减") : QStringLiteral("不核减"));
}

QString waitingCreditClashText(const QString& order, qlonglong waiting, bool waitingDeducted)
{
    return QStringLiteral("该水表已有%1的贴补水量%2(%3)等待下一个抄表计划,与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!")
        .arg(order, QString::number(waiting), waitingDeducted ? QStringLiteral("核减") : QStringLiteral("不核减"));
}

namespace {

// The refusal of a credit of the other flag than the `waiting` m³ that wait on the customer's `meter` under
// `waitingFlag`, naming the archive that left them.
QString waitingCreditClash(Step& step, const QString& customer, const QString& meter, int waitingFlag, qlonglong waiting,
                           const QVariant& sewageId)
{
    // creditSource reports which archive left the waiting credit. Each kind turns the source's
    // name into its own label, and None falls back to a generic label.
    const reading::CreditSource source = reading::creditSource(step, customer, meter, waitingFlag, sewageId);
    switch (source.kind) {
    case reading::CreditSource::Sewage: return creditFlagClashText(source.name, waitingFlag != 0);
    case reading::CreditSource::Batch:
        return waitingCreditClashText(reading::batchChangeName(source.name), waiting, waitingFlag != 0);
    case reading::CreditSource::Fault:
        return waitingCreditClashText(reading::faultOrderName(source.name), waiting, waitingFlag != 0);
    case reading::CreditSource::None: break;
    }
    return waitingCreditClashText(QStringLiteral("归档的业务"), waiting, waitingFlag != 0);
}

}  // namespace

// Adds `volume` to 贴补水量 on the carried rows of the customer's meter. Without `deduct`, the flag
// 贴补核减 stays as it is. With it, the credit is refused while a credit of the other flag still waits
// beyond what open plans took; otherwise the volume is added and the flag is set to 1 for deduct,
// else 0.
void addCarriedCredit(Step& step, const QString& customer, const QString& meter, qlonglong volume,
                      std::optional<bool> deduct, const QVariant& sewageId)
{
    const MeterRows carried = carriedRows(customer, meter);
    if (!deduct) {
        step.exec(QStringLiteral("update K_水表示数 set 贴补水量=coalesce(贴补水量, 0)+? where ") + carried.where,
                  QVariantList{volume} + carried.params);
        return;
    }
    const int flag = *deduct ? 1 : 0;
    // What a plan not yet submitted took at generation ends at its submission: only the rest still waits.
    const qlonglong taken = reading::openPlansCreditOf(step, customer, meter);
    // Returns what still waits after subtracting `taken`, from rows whose credit is not fully
    // taken and whose flag differs from the new one. Parameters follow the placeholders: taken,
    // the row filter's values, then taken and the flag. For example, 30 waiting with 30 taken
    // matches no row, while 30 with 10 taken reports 20.
    QSqlQuery waiting = step.exec(QStringLiteral("select coalesce(贴补水量, 0) - ? from K_水表示数 where %1 and "
                                                 "coalesce(贴补水量, 0)<>? and %2<>?%3")
                                      .arg(carried.where, reading::creditFlag(QStringLiteral("贴补核减")), rowLock(step)),
                                  QVariantList{taken} + carried.params + QVariantList{taken, flag});
    if (waiting.next()) {
        // A credit of the other flag still waits there (a sewage order's, a batch change's or a fault's, on this
        // meter or on one it replaced): one flag cannot serve both, and either credit would be billed or kept
        // out by the other's. The next plan takes that credit; the archive waits for it.
        throw Refusal(Outcome::refused(
            kTip, waitingCreditClash(step, customer, meter, 1 - flag, waiting.value(0).toLongLong(), sewageId),
            MsgIcon::Information));
    }
    step.exec(QStringLiteral("update K_水表示数 set 贴补水量=coalesce(贴补水量, 0)+?, 贴补核减=? where ") + carried.where,
              QVariantList{volume, flag} + carried.params);
}

// Sets 传票号 to the latest order only on the customer's F_报装申请 rows in state '6' or '集6'. A customer
// with no such rows is left unchanged.
void storeLatestOrder(Step& step, const QString& customer, const QString& orderNo)
{
    // A connection not yet archived keeps its own number: the advance paid with its fees waits under it.
    step.exec(QStringLiteral("update F_报装申请 set 传票号=? where 用户编号=? and 传票状态 in ('6', '集6')"), {orderNo, customer});
}

// Each list shares a head that aliases the row id as kOrderRowColumn, then adds its own columns
// and its state filter from where(). The opener lists fault orders that have no 执行情况 yet.
// Construction and ConstructionAfter, like Archive and ArchiveAfter, read the same state and
// differ only in whether the fitter column is shown.
QString faultListSql(FaultList list)
{
    const QString head = QStringLiteral("select id as %1,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话")
                             .arg(QLatin1String(kOrderRowColumn));
    switch (list) {
    case FaultList::Opener:
        return head + QStringLiteral(",原表编号 from O_F故障营业 where 申请种类='水表故障' and 执行情况 is null");
    case FaultList::Survey: return head + QStringLiteral(",申请种类,申请理由,原表编号,贴补水量,勘查人员") + where("待勘查");
    case FaultList::Payment: return head + QStringLiteral(",申请种类,申请理由,原表编号,应缴费用") + where("待缴费");
    case FaultList::Construction:
        return head + QStringLiteral(",申请种类,申请理由,原表编号,水表编号,水表示数,施工人员") + where("待施工");
    case FaultList::ConstructionAfter: return head + QStringLiteral(",申请种类,申请理由,原表编号,水表编号,水表示数") + where("待施工");
    case FaultList::Archive: return head + QStringLiteral(",申请种类,申请理由,原表编号,施工人员") + where("待入库");
    case FaultList::ArchiveAfter: return head + QStringLiteral(",申请种类,申请理由,原表编号") + where("待入库");
    }
    // An enum value not listed above gives an empty query.
    return QString();
}

// The whole application is handled by the shared applyOrder on O_F故障营业.
Outcome applyFault(Connection& connection, const FaultApplication& input)
{
    // 水表编号 holds the new meter of the construction: the meter replaced is 原表编号.
    return applyOrder(connection, kTable, input, kFaultOrderMeter.column);
}

// Requires order number, volume and surveyor. The volume must be a whole number from 0 to
// kMostWhole. The order moves from 待勘查 to 待缴费 with the volume and the surveyor stored on it.
Outcome surveyFault(Connection& connection, const QString& orderNo, const QString& volume, const QString& surveyor,
                    const QVariant& rowId)
{
    if (anyEmpty({orderNo, volume, surveyor}))
        return refused(kIncomplete);
    return runRefusable(connection, [&](Step& step) {
        advanceOrder(step, kTable, kFaultKind, QStringLiteral("贴补水量=?, 勘查人员=?, 执行情况='待缴费'"),
                     {fields::requireWhole(trimBlanks(volume), QStringLiteral("贴补水量"), 0, kMostWhole),
                      trimBlanks(surveyor)}, trimBlanks(orderNo), QStringLiteral("待勘查"), rowId);
    });
}

// Both fees are checked as amounts before any transaction, and the first failing one is returned.
// They are stored together in 应缴费用 as "material/labour": for example, 12.50 and 30 give
// "12.50/30". The order then moves from 待缴费 to 待施工.
Outcome payFault(Connection& connection, const QString& orderNo, const QString& material, const QString& labour,
                 const QVariant& rowId)
{
    if (anyEmpty({orderNo, material, labour}))
        return refused(kUnset);
    for (const auto& [text, label] : {std::pair{material, QStringLiteral("材料费用")}, {labour, QStringLiteral("工时费用")}})
        if (const auto problem = amountProblem(text, label))
            return *problem;
    return runRefusable(connection, [&](Step& step) {
        advanceOrder(step, kTable, kFaultKind, QStringLiteral("应缴费用=?, 执行情况='待施工'"),
                     {trimBlanks(material) + QLatin1Char('/') + trimBlanks(labour)}, trimBlanks(orderNo),
                     QStringLiteral("待缴费"), rowId);
    });
}

// Records the construction on the chosen 待施工 order: new meter, whole reading and fitter, then
// state 待入库. The customer's old meter becomes 待拆 and is logged, and the new meter is taken from
// stock as 已配.
Outcome buildFault(Connection& connection, const FaultConstruction& c)
{
    if (anyEmpty({c.orderNo, c.meter, c.reading, c.fitter}))
        return refused(QStringLiteral("你没有选择传票号或者确认施工人员!"));
    const QString meter = trimBlanks(c.meter);
    return runRefusable(connection, [&](Step& step) {
        // The customer is the order's, whatever the box shows.
        const ChosenOrder row =
            chosenOrder(step, QStringLiteral("O_F故障营业"), c.rowId, c.orderNo, QStringLiteral("待施工"), kFaultKind);
        // No order matches the number, so nothing is written.
        if (!row.id.isValid())
            return;
        const QString customer = row.customer;
        // The replaced meter is resolved from the order row, the order's customer and the box's
        // c.replaced.
        const QString old = orderRowMeter(step, kFaultOrderMeter, row.id, customer, c.replaced);
        // wholeOrThrow is evaluated here, so a bad reading refuses the step before any meter state
        // changes.
        moveOrderRow(step, QStringLiteral("O_F故障营业"), QStringLiteral("水表编号=?, 水表示数=?, 施工人员=?, 执行情况='待入库'"),
                     {meter, wholeOrThrow(c.reading), trimBlanks(c.fitter)}, row.id, QStringLiteral("待施工"));
        setCustomerMeterState(step, customer, old, QStringLiteral("待拆"));
        logCustomerMeters(step, customer, old, QStringLiteral("待拆"), c.today, QStringLiteral("水表故障待拆"));
        takeStockMeter(step, meter, QStringLiteral("已配"));
        // The new meter is logged by its number directly, because the customer's reading record
        // only takes it at the archive.
        step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                 "values (?,?,'已配',?,'故障换新表')"),
                  {meter, customer, c.today});
    });
}

// archiveOrder receives two callbacks, one for an agreed and one for a refused archive; each gets
// the step and the chosen order row.
Outcome archiveFault(Connection& connection, const BusinessArchive& a)
{
    const auto agreed = [&a](Step& step, const ChosenOrder& row) {
        // The open plans, then the meter's rows in them, then its carried row: the order submission takes.
        const QStringList plans = reading::holdOpenPlans(step);
        const QString old = orderRowMeter(step, kFaultOrderMeter, row.id, row.customer, a.meter);
        holdOpenPlanRows(step, plans, row.customer, old);
        // Reads the fitted meter and reading stored by buildFault and the credit stored by
        // surveyFault.
        QSqlQuery q = step.exec(QStringLiteral("select 水表编号, 水表示数, 贴补水量 from O_F故障营业 where id=?"), {row.id});
        q.next();
        const QVariant meter = q.value(0);
        const QVariant reading = q.value(1);
        // A null credit reads as 0.
        const qlonglong credit = q.value(2).toLongLong();
        // Runs before the credit and the swap, both of which update the carried rows of `old`.
        addMissingCarriedRow(step, row.customer, old);
        // The credit joins whatever another archive left waiting; the deduction flag stays as it is.
        addCarriedCredit(step, row.customer, old, credit);
        // The carried rows move to the new meter number and start from its fitted reading.
        const MeterRows carried = carriedRows(row.customer, old);
        step.exec(QStringLiteral("update K_水表示数 set 水表编号=?, 水表示数=? where ") + carried.where,
                  QVariantList{meter, reading} + carried.params);
        // An open plan's row not yet read reads the new meter from its fitted reading; one read keeps the old
        // meter's reading and bill.
        if (!reading.isNull())
            startOpenPlanRows(step, plans, row.customer, old, reading.toLongLong(), meter.toString());
        // The old meter is reached before the swap, the new one after it.
        setCustomerMeterState(step, row.customer, old, QStringLiteral("待校"));
        logCustomerMeters(step, row.customer, old, QStringLiteral("待校"), a.today, QStringLiteral("水表故障待校"));
        // Resolved from `old` before the update, because afterwards the records carry the new
        // number.
        const MeterRows register_ = registerRows(row.customer, old);
        step.exec(QStringLiteral("update G_抄表信息 set 水表编号=? where ") + register_.where,
                  QVariantList{meter} + register_.params);
        // The records now carry the fitted meter, so it is the number that selects them for the
        // new state and log.
        const QString fitted = trimBlanks(meter.toString());
        setCustomerMeterState(step, row.customer, fitted, QStringLiteral("在用"));
        logCustomerMeters(step, row.customer, fitted, QStringLiteral("在用"), a.today, QStringLiteral("水表故障新换表正式使用"));
    };
    // Refused after construction: the customer's meter goes back in use (else no plan reads it again) and
    // the reserved one back to stock. A meter another step has moved on since is left alone.
    const auto refused = [&a](Step& step, const ChosenOrder& row) {
        QSqlQuery q = step.exec(QStringLiteral("select 原表编号, 水表编号 from O_F故障营业 where id=?"), {row.id});
        // Nothing is undone when the row is gone or the order names no customer.
        if (!q.next() || row.customer.isEmpty())
            return;
        const QString old = trimBlanks(q.value(0).toString());
        const QString reserved = trimBlanks(q.value(1).toString());
        const MeterRows rows = registerRows(row.customer, old);
        // The same filter with the G alias, for the query whose subquery also reads E_水表信息.
        const MeterRows aliased = registerRows(row.customer, old, QStringLiteral("G"));
        // The log is written first, because its exists test needs the 待拆 state that the next
        // update clears.
        step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                 "select G.水表编号, G.用户编号, '在用', ?, '水表故障不同意恢复使用' from G_抄表信息 G where %1 "
                                 "and exists (select 1 from E_水表信息 E where E.水表编号=G.水表编号 and E.水表状态='待拆')")
                      .arg(aliased.where),
                  QVariantList{a.today} + aliased.params);
        step.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' where 水表状态='待拆' and 水表编号 in "
                                 "(select 水表编号 from G_抄表信息 where %1)").arg(rows.where),
                  rows.params);
        // An empty 水表编号 leaves stock untouched.
        if (reserved.isEmpty())
            return;
        step.exec(QStringLiteral("update E_水表信息 set 水表状态='正品' where 水表编号=? and 水表状态='已配'"), {reserved});
        // The return to stock is logged only when the meter was still 已配 and the update actually
        // changed it.
        if (step.rowsAffected() > 0)
            step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                     "values (?,?,'正品',?,'水表故障不同意退回')"),
                      {reserved, row.customer, a.today});
    };
    return archiveOrder(connection, kTable, kFaultKind, a, agreed, refused);
}

}  // namespace quorvel::business
