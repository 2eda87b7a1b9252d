#include "settlement.h"

#include <functional>
#include <optional>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "charge_mode.h"
#include "late_fee.h"
#include "lock_list.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"
#include "readings.h"
#include "settled_rows.h"

namespace quorvel::finance {

namespace {

const QString kTipBang = QStringLiteral("提示!");
const QString kUnallocated = QStringLiteral("未分配");
const QString kByBaseAndVolume = QStringLiteral("(基数+用水量)*用水单价");

// Runs a step whose body gives the outcome it ends with; a refusal or a failure takes its place.
Outcome runSettlementStep(Connection& connection, const std::function<Outcome(Step&)>& body)
{
    Outcome result;
    const Outcome step = runRefusable(connection, [&](Step& s) { result = body(s); });
    return step.done() ? result : step;
}

// The bill's sum; NULL when any item is NULL, which leaves the fee and the amounts NULL too.
const QString kSum = QStringLiteral("(抄表水费 + 贴补水费 + 容量水费 + 水资源费 + 最小需量 + 排污水费 + 上期欠费)");

// The late fee and the amounts that follow, on every row matched by `where` at once (a master meter can
// have thousands of customers). A sum of 0 or less gets no fee; with a factor the fee is raised to 1
// and then cut to half the sum, on the rows of `limitedMode` only when it is given. `extraSet` (with
// `extraParams`) is written in the same pass as the amounts.
void writeAmounts(Step& step, const Dialect& dialect, const QString& table, const Decimal& factor, const QString& where,
                  const QVariantList& params, const QString& limitedMode = QString(),
                  const QString& extraSet = QString(), const QVariantList& extraParams = QVariantList())
{
    const bool embedded = dialect.backend() == Backend::Sqlite;
    // SQLite sums and multiplies in binary floating point, where a half cent can come out a hair below the
    // half (0.93 / 2 gives 0.46499…). There the fee is worked out in whole cents, c being the sum in cents:
    // the factor is bound as a whole number of units of its last place and the halves are rounded up by
    // integer division (only a sum above 0 gets a fee, so all of it is positive).
    QVariant f = factor.toVariant(factor.scale());
    QString plain = QStringLiteral("round({S} * ?, 2)");
    QString half = QStringLiteral("round({S} / 2.0, 2)");
    QString positive = QStringLiteral("{S} > 0"), notPositive = QStringLiteral("{S} <= 0");
    if (embedded) {
        __int128 units = factor.mantissa();
        int places = factor.scale();
        for (; places > 0 && units % 10 == 0; --places)
            units /= 10;
        f = qlonglong(units);
        long long unit = 1;
        for (int i = 0; i < places; ++i)
            unit *= 10;
        plain = unit == 1 ? QStringLiteral("(c * ?) / 100.0")
                          : QStringLiteral("((c * ? + %1) / %2) / 100.0").arg(unit / 2).arg(unit);
        half = QStringLiteral("((c + 1) / 2) / 100.0");
        positive = QStringLiteral("c > 0");
        notPositive = QStringLiteral("c <= 0");
    }
    // {S} is the sum; 2.0 because SQLite divides whole numbers as integers. The engines evaluate every use
    // of an expression again, so the fee names the sum as few times as it can.
    const QString limited = dialect.least(dialect.greatest(plain, QStringLiteral("1")), half);
    QString fee;
    QVariantList feeParams;
    if (factor.isZero()) {
        fee = plain;
        feeParams = {f};
    } else if (limitedMode.isEmpty()) {
        fee = limited;
        feeParams = {f};
    } else {
        fee = QStringLiteral("case when 收费方式 = ? then %1 else %2 end").arg(limited, plain);
        feeParams = {limitedMode, f, f};
    }
    fee = QStringLiteral("(case when %1 then %2 when %3 then 0 end)").arg(positive, fee, notPositive);
    // The invoice and due amounts are the period amount rounded to whole yuan; what the rounding leaves is
    // carried.
    if (embedded) {
        // One pass: each row works out its sum, fee and period amount once, in layers the offsets keep the
        // engine from merging (merged, it would work the sum out again for every use).
        QString sql = QStringLiteral(
            "update {T} set (滞纳金, 本期金额, 开票金额, 应收金额, 累积欠费) = (select fee, p, r, r, round(p - r, 2) from "
            "(select fee, p, round(p, 0) as r from (select fee, round(s + fee, 2) as p from (select s, %1 as fee from "
            "(select s, cast(round(s * 100) as integer) as c from (select {SUM} as s limit 1 offset 0) limit 1 offset 0) "
            "limit 1 offset 0) limit 1 offset 0)))%2 where {W}")
                          .arg(fee, extraSet.isEmpty() ? QString() : QStringLiteral(", ") + extraSet);
        sql.replace(QStringLiteral("{S}"), QStringLiteral("s")).replace(QStringLiteral("{SUM}"), kSum);
        sql.replace(QStringLiteral("{T}"), table).replace(QStringLiteral("{W}"), where);
        step.exec(sql, feeParams + extraParams + params);
        return;
    }
    // Two passes: the fee and the period amount, then the amounts from the stored period amount.
    QString amounts =
        QStringLiteral("开票金额 = round(本期金额, 0), 应收金额 = round(本期金额, 0), 累积欠费 = round(本期金额 - round(本期金额, 0), 2)");
    if (!extraSet.isEmpty())
        amounts += QStringLiteral(", ") + extraSet;
    QString first = QStringLiteral("update {T} set 滞纳金 = %1, 本期金额 = round({S} + %1, 2) where {W}").arg(fee);
    first.replace(QStringLiteral("{S}"), kSum).replace(QStringLiteral("{T}"), table).replace(QStringLiteral("{W}"), where);
    step.exec(first, feeParams + feeParams + params);
    step.exec(QStringLiteral("update %1 set %2 where %3").arg(table, amounts, where), extraParams + params);
}

// The customer's prepaid balance beside the invoiced amount (0 when there is none).
QString balanceAssignment(const QString& table)
{
    return QStringLiteral("预存余额 = coalesce((select max(e.预存金额) from E_预存水费 e where e.用户编号 = %1.用户编号), 0)")
        .arg(table);
}

Decimal factorOrRefuse(Step& step, const QDate& today)
{
    QString error;
    const auto factor = readLateFeeFactor(step, today, &error);
    if (!factor)
        throw DbError(error);
    return *factor;
}

qlonglong wholeOf(const QVariant& value)
{
    return value.isNull() ? 0 : Decimal::fromVariant(value).rounded(0).toLongLong();
}

QString tableOrEmpty(const QString& plan)
{
    return reading::isValidPlanName(plan) ? reading::customerTable(plan) : QString();
}

Outcome badPlan(const QString& plan)
{
    return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
}

// A settlement step needs a plan whose name makes a table and a master meter.
std::optional<Outcome> choiceRefusal(const QString& plan, const QString& master)
{
    if (plan.isEmpty() || master.isEmpty())
        return Outcome::refused(kTipCaption, QStringLiteral("你还没有选择等待测试的计划或者总表!"));
    if (tableOrEmpty(plan).isEmpty())
        return badPlan(plan);
    return std::nullopt;
}

// Takes the plan row first, as submission and deletion do, and holds it to the end of the step: a plan
// another desk submitted or deleted since the window listed it is refused, and neither waits for the other
// in a circle.
void requireOpenPlan(Connection& connection, Step& step, const QString& plan, const QString& caption)
{
    const std::optional<QString> state = reading::lockedPlanState(connection, step, plan);
    if (!state)
        throw Refusal(Outcome::refused(caption, goneSettlementPlanText(plan)));
    if (*state == QStringLiteral("完成"))
        throw Refusal(Outcome::refused(caption, finishedSettlementPlanText(plan)));
}

}  // namespace

QString goneSettlementPlanText(const QString& plan)
{
    return QStringLiteral("计划[") + plan + QStringLiteral("]已经不存在,请重新选中要结算的计划!");
}

QString lateRowsSettledText(const QString& master)
{
    return QStringLiteral("本期计划的总表[") + master + QStringLiteral("]下后来录入示数的用户水费成功结算，该总表可以出票!");
}

QString finishedSettlementPlanText(const QString& plan)
{
    return QStringLiteral("计划[") + plan + QStringLiteral("]已经提交,不能再进行结算!");
}

QStringList unfinishedPlans(Connection& connection)
{
    QSqlQuery rows = connection.exec(
        QStringLiteral("select 计划名称 from J_抄表计划 where not(计划状态 = ?) order by 计划名称"),
        {QStringLiteral("完成")});
    QStringList plans;
    while (rows.next())
        plans << rows.value(0).toString();
    return plans;
}

PlanChoice readPlanChoice(Connection& connection, const QString& plan)
{
    PlanChoice choice;
    QSqlQuery row =
        connection.exec(QStringLiteral("select 抄表范围, 结算加锁 from J_抄表计划 where 计划名称 = ?"), {plan});
    if (row.next()) {
        choice.lockList = trimBlanks(row.value(1).toString());
        choice.masters = reading::splitRange(trimBlanks(row.value(0).toString()));
    }
    return choice;
}

void settleOpenRows(Step& step, const Dialect& dialect, const QString& table, const QString& where,
                    const QVariantList& params, const Decimal& factor, const QDate& today)
{
    // Rows already printed were paid at the counter: settlement passes over them. An unread row has no bill
    // (a meter a waiting survey holds is left unread).
    const QString open = where + QStringLiteral(" and 本期示数 is not null and (票据状态 is null or 票据状态 <> ?)");
    const QVariantList openParams = params + QVariantList{kPrinted};
    applyChargeMode(step, table, open, openParams);
    writeAmounts(step, dialect, table, factor, open, openParams, QString(),
                 QStringLiteral("制据日期 = ?, 票据状态 = ?, ") + balanceAssignment(table), {dateText(today), kUnallocated});
}

Outcome settleMasterMeter(Connection& connection, const QString& plan, const QString& master, const QDate& today)
{
    if (const std::optional<Outcome> refusal = choiceRefusal(plan, master))
        return *refusal;
    const QString table = tableOrEmpty(plan);
    const Outcome locked = Outcome::refused(
        kTipBang, QStringLiteral("本期计划下的总表[") + master + QStringLiteral("]已经结算成功，不可再进行结算!"));

    return runSettlementStep(connection, [&](Step& step) {
        requireOpenPlan(connection, step, plan, kTipBang);
        if (reading::isLocked(step, plan, reading::LockList::Settled, master)) {
            // Settled already: a row read since (a survey's archive started it) is settled on its own; the
            // rows settled before keep their bills.
            const QString late = QStringLiteral("所属总表 = ? and ") + reading::unsettledWhere();
            if (!step.lookup(QStringLiteral("select 1 from %1 where 本期示数 is not null and %2 limit 1").arg(table, late),
                             {master})
                     .isEmpty()) {
                settleOpenRows(step, connection.dialect(), table, late, {master}, factorOrRefuse(step, today), today);
                return Outcome::doneWith(kTipBang, lateRowsSettledText(master));
            }
            throw Refusal(locked);
        }
        // A row whose meter a survey waiting for its archive holds takes no reading until the archive: the
        // master meter is settled without it. Kept prepared, as the lock list's read: the step runs once a
        // master meter.
        if (step.lookup(QStringLiteral("select count(*) from %1 A where A.本期示数 is null and A.所属总表 = ? and not %2")
                            .arg(table, reading::heldBySurvey(QStringLiteral("A"))),
                        {master})
                .value(0)
                .toInt() > 0)
            throw Refusal(Outcome::refused(
                kTipBang,
                QStringLiteral("本期计划的总表[") + master + QStringLiteral("]下还有一些用户还没有输入水表示数!")));
        const Decimal factor = factorOrRefuse(step, today);

        settleOpenRows(step, connection.dialect(), table, QStringLiteral("所属总表 = ?"), {master}, factor, today);
        // The plan row is held since the test above: no other desk settled the master meter meanwhile.
        if (!reading::appendLock(step, plan, reading::LockList::Settled, master))
            throw Refusal(locked);
        return Outcome::doneWith(kTipBang, QStringLiteral("本期计划的总表[") + master +
                                               QStringLiteral("]下的用户水费成功结算，该总表可以出票!"));
    });
}

std::optional<CorrectionRow> lookUpCorrectionRow(Connection& connection, const QString& plan, const QString& customer,
                                                 const QString& meter)
{
    const QString table = tableOrEmpty(plan);
    if (table.isEmpty())
        return std::nullopt;
    QSqlQuery row = connection.exec(QStringLiteral("select 用户姓名, 本期示数, 水表编号 from %1 where 用户编号 = ? order by %2")
                                        .arg(table, reading::customerRowOrder(false)),
                                    {customer, meter, kPrinted});
    if (!row.next())
        return std::nullopt;
    return CorrectionRow{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

Outcome resettleCustomer(Connection& connection, const QString& plan, const QString& customer, const QString& meter,
                         const QString& reading, const QDate& today, bool rollover, bool* rolloverAsked)
{
    if (rolloverAsked)
        *rolloverAsked = false;
    if (plan.isEmpty())
        return Outcome::refused(kTipCaption, QStringLiteral("你还没有选择需要修改数据的抄表计划!"));
    const Outcome noCustomer = Outcome::refused(kTipCaption, QStringLiteral("请输入你要查找用户的用户编号!"));
    if (customer.isEmpty())
        return noCustomer;
    if (reading.isEmpty())
        return Outcome::refused(kTipCaption, QStringLiteral("请你输入用户的需要修改的新示数!"));
    const QString table = tableOrEmpty(plan);
    if (table.isEmpty())
        return badPlan(plan);
    const QString label = QStringLiteral("现抄表数");
    const auto value = fields::strictWhole(reading);
    if (!value)
        return Outcome::refused(kTipCaption, fields::notWholeText(label));
    if (*value < 0)
        return Outcome::refused(kTipCaption, fields::negativeText(label));
    const qlonglong current = *value;

    // The row of the customer's meter: a customer with two meters has two bills, each corrected alone.
    const QString mine = reading::customerMeterWhere();
    const QVariantList mineParams{customer, meter};
    return runSettlementStep(connection, [&](Step& step) {
        requireOpenPlan(connection, step, plan, kTipCaption);
        // The row stays locked to the end: a payment at the counter meanwhile waits for this step, and so does
        // a survey of the meter (it holds the row while it prices).
        const QString forUpdate =
            connection.backend() == Backend::Postgres ? QStringLiteral(" for update") : QString();
        QSqlQuery row = step.exec(
            QStringLiteral("select 票据状态, 上期示数, 贴补水量, 用户姓名, 本期示数 from %1 where %2").arg(table, mine) + forUpdate,
            mineParams);
        if (!row.next())
            throw Refusal(noCustomer);
        // A row without a previous reading takes the new one as the meter's first, as at entry.
        const std::optional<qlonglong> previous =
            row.value(1).isNull() ? std::nullopt : std::optional<qlonglong>(wholeOf(row.value(1)));
        const qlonglong subsidy = wholeOf(row.value(2));
        const QString name = trimBlanks(row.value(3).toString());
        const bool read = !row.value(4).isNull();
        do {
            if (trimBlanks(row.value(0).toString()) == kPrinted)
                throw Refusal(Outcome::refused(
                    kTipCaption, QStringLiteral("用户[") + customer +
                              QStringLiteral("]本期水费已经收费(票据已打印)，不能修改示数重新结算!")));
        } while (row.next());
        // A survey waiting for its archive priced the water up to its reading, from this row's, or one archived
        // (or a batch change) priced from this row's reading: as at entry.
        if (const auto held = reading::heldReadingText(step, plan, customer, meter, read))
            throw Refusal(Outcome::refused(kTipCaption, *held));
        const QVariant largest =
            step.scalar(QStringLiteral("select max(最大示数) from E_水表信息 where 水表编号 = ?"), {meter});
        if (!largest.isNull() && current > wholeOf(largest))
            throw Refusal(Outcome::refused(kTipCaption, QStringLiteral("现抄表数不能大于水表的最大示数[%1]!")
                                                     .arg(wholeOf(largest))));
        const bool below = previous && current < *previous;
        if (below && !rollover) {
            if (rolloverAsked)
                *rolloverAsked = true;
            throw Refusal(Outcome::refused(QStringLiteral("水表示数提示"), reading::customerRolloverQuestion(name)));
        }
        const Decimal factor = factorOrRefuse(step, today);
        reading::ChargeRates rates = reading::readChargeRates(step, table, customer, meter);
        if (!largest.isNull())
            rates.maxReading = wholeOf(largest);
        const reading::ChargeItems items = reading::computeCharges(previous, current, subsidy, below, rates);
        step.exec(QStringLiteral("update %1 set 本期示数 = ?, 抄表水量 = ?, 抄表水费 = ?, 贴补水费 = ?, 容量水费 = ?, "
                                 "水资源费 = ?, 最小需量 = ?, 排污水费 = ? where %2")
                      .arg(table, mine),
                  QVariantList{current, qlonglong(items.volume), items.water.toVariant(2), items.subsidy.toVariant(2),
                               items.capacity.toVariant(2), items.resource.toVariant(2), items.minimum.toVariant(2),
                               items.sewage.toVariant(2)} +
                      mineParams);
        applyChargeMode(step, table, mine, mineParams);
        // Only this mode has the limits here; the others keep S * factor as it comes.
        writeAmounts(step, connection.dialect(), table, factor, mine, mineParams, kByBaseAndVolume);
        step.exec(QStringLiteral("update %1 set 制据日期 = ?, 票据状态 = ?, %2 where %3 and (票据状态 is null or 票据状态 <> ?)")
                      .arg(table, balanceAssignment(table), mine),
                  QVariantList{dateText(today), kUnallocated} + mineParams + QVariantList{kPrinted});
        return Outcome::doneWith(kTipBang, QStringLiteral("本期计划的下的用户[") + customer +
                                               QStringLiteral("]水费成功结算，该总表可以出票!"));
    });
}

Outcome settleLateFees(Connection& connection, const QString& plan, const QString& master, const QDate& today)
{
    if (const std::optional<Outcome> refusal = choiceRefusal(plan, master))
        return *refusal;
    const QString table = tableOrEmpty(plan);

    return runSettlementStep(connection, [&](Step& step) {
        requireOpenPlan(connection, step, plan, kTipBang);
        // The master meter's rows stay as read to the end: a payment at the counter meanwhile waits.
        if (connection.backend() == Backend::Postgres)
            step.exec(QStringLiteral("select 1 from %1 where 所属总表 = ? for update").arg(table), {master});
        const Decimal factor = factorOrRefuse(step, today);
        // Settled and not printed; unsettled rows wait for settlement.
        const QString settled = QStringLiteral("所属总表 = ? and 票据状态 in (?, ?)");
        const QVariantList settledParams{master, kUnallocated, kUnprinted};
        writeAmounts(step, connection.dialect(), table, factor, settled, settledParams, QString(), balanceAssignment(table));
        return Outcome::doneWith(kTipBang, QStringLiteral("本期计划的总表[") + master +
                                               QStringLiteral("]下的用户滞纳金成功结算 !"));
    });
}

}  // namespace quorvel::finance
