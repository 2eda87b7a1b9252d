#include "readings.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "lock_list.h"
#include "plan_tables.h"
#include "settled_rows.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

namespace {

QString tr8(const char* text) { return QString::fromUtf8(text); }

long long whole(const QVariant& value) { return Decimal::fromVariant(value).rounded(0).toLongLong(); }

Outcome invalidPlan(const QString& plan) { return Outcome::failed(tr8("计划名称[") + plan + tr8("]不能用作表名")); }

const QString kReadingLabel = QStringLiteral("本期示数");

// The meter's largest reading; nothing when the meter or its value is unknown.
std::optional<long long> largestReading(Step& step, const QString& sql, const QVariantList& params) {
    const QSqlRecord row = step.lookup(sql, params);
    const QVariant value = row.isEmpty() ? QVariant() : row.value(0);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return whole(value);
}

// A typed reading: a whole number from 0 up to the meter's largest reading. Returns the refusal text,
// empty when the reading is one.
QString readingProblem(const QString& text, std::optional<long long> largest, long long* reading) {
    const QString t = trimBlanks(text);
    const auto value = fields::strictWhole(t);
    if (!value) {
        // A run of digits too long for any number is still a reading, just far above the largest one.
        const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        return digits && largest ? aboveLargestText(*largest) : fields::notWholeText(kReadingLabel);
    }
    if (*value < 0) return fields::negativeText(kReadingLabel);
    if (largest && *value > *largest) return aboveLargestText(*largest);
    *reading = *value;
    return QString();
}

// The plan row read first and held to the end of the step (shared: readings of one plan go on together),
// as settlement, submission and deletion take it before the plan's tables. A plan another desk submitted
// or deleted since the window listed it takes no reading: the refusal text, empty when the plan is open.
// A step that writes the plan row itself takes it exclusive at once (`writes`), so that two such steps never
// both hold it shared and wait for each other.
QString closedPlanProblem(Connection& connection, Step& step, const QString& plan, bool writes = false) {
    return lockedPlanRefusal(connection, step, plan, !writes);
}

// The use type prices the water whatever the capacity fees hold: a meter model without a capacity-fee
// row (or a meter the stock does not know) costs no capacity fee, and nothing else changes.
ChargeRates ratesFrom(const QSqlRecord& q) {
    ChargeRates rates;
    rates.price = Decimal::fromVariant(q.value(0));
    rates.minimum = whole(q.value(1));
    rates.capacityFee = Decimal::fromVariant(q.value(2));
    rates.sewageRate = Decimal::fromVariant(q.value(3));
    rates.resourceRate = Decimal::fromVariant(q.value(4));
    rates.startMonth = int(whole(q.value(5)));
    rates.endMonth = int(whole(q.value(6)));
    rates.maxReading = whole(q.value(7));
    return rates;
}

// The rates of the register row A that `where` finds (its first by id), outside a plan: the plan's months 0.
// Nothing without such a row or use type.
std::optional<ChargeRates> ratesOf(Step& step, const QString& where, const QVariantList& params) {
    const QSqlRecord q = step.lookup(
        QStringLiteral("select D.水费单价, A.最小需量, B.容量水费, D.排污水费, D.水资源费, null, null, E.最大示数 "
                       "from G_抄表信息 A join B_用水性质 D on A.用水性质 = D.用水性质 "
                       "left join E_水表信息 E on A.水表编号 = E.水表编号 "
                       "left join I_容量水费 B on A.用水性质 = B.用水性质 and B.水表型号 = E.规格型号 "
                       "where %1 order by A.id")
            .arg(where),
        params);
    if (q.isEmpty()) return std::nullopt;
    return ratesFrom(q);
}

}  // namespace

ChargeRates readChargeRates(Step& step, const QString& table, const QString& customer, const QString& meter) {
    const QString select =
        QStringLiteral("select D.水费单价, A.最小需量, B.容量水费, D.排污水费, D.水资源费, C.始抄表时, C.终抄表时, E.最大示数 "
                       "from %1 C join G_抄表信息 A on %2 join B_用水性质 D on A.用水性质 = D.用水性质 "
                       "left join E_水表信息 E on E.水表编号 = C.水表编号 "
                       "left join I_容量水费 B on A.用水性质 = B.用水性质 and B.水表型号 = E.规格型号 where %3");
    // The register row of the row's meter, as nearly every row has.
    QSqlRecord q = step.lookup(select.arg(table, QStringLiteral("A.用户编号 = C.用户编号 and A.水表编号 = C.水表编号"),
                                          QStringLiteral("A.用户编号 = ? and A.水表编号 = ? order by A.id limit 1")),
                               {customer, meter});
    // A row read before a fault or batch change replaced its meter keeps that meter's reading, and is priced as
    // when it was read: the old meter's model, and the use type of the register row that took the meter fitted in
    // its place (following a fitted meter replaced again). The order is the evidence: a row whose meter left the
    // register otherwise (a closed account, its mark in place of a meter) takes no rates, never another meter's;
    // the closing bills what is still due. All 0 without a plan row or register row.
    if (q.isEmpty() && !meter.isEmpty())
        q = step.lookup(select.arg(table,
                                   QStringLiteral("A.用户编号 = C.用户编号 and A.水表编号 <> C.水表编号 and A.水表编号 in (%1)")
                                       .arg(fittedInPlaceOf(QStringLiteral("C.用户编号"), QStringLiteral("C.水表编号"))),
                                   QStringLiteral("C.用户编号 = ? and C.水表编号 = ? order by A.id limit 1")),
                        {customer, meter});
    return q.isEmpty() ? ChargeRates{} : ratesFrom(q);
}

std::optional<ChargeRates> readRegisterRates(Step& step, const QString& customer, const QString& meter) {
    if (meter.isEmpty()) return ratesOf(step, QStringLiteral("A.用户编号 = ?"), {customer});
    return ratesOf(step, QStringLiteral("A.用户编号 = ? and A.水表编号 = ?"), {customer, meter});
}

ChargeItems computeCharges(std::optional<long long> previous, long long current, long long subsidy, bool rollover,
                           const ChargeRates& r) {
    const Decimal months(planMonths(r.startMonth, r.endMonth));
    ChargeItems out;
    const long long from = previous.value_or(current);
    out.volume = rollover && previous ? r.maxReading + current - from : current - from;
    const Decimal v(out.volume);
    const Decimal s(subsidy);
    out.water = (v * r.price).rounded(2);
    out.capacity = (r.capacityFee * months).rounded(2);
    out.resource = (r.resourceRate * (v + s)).rounded(2);
    out.minimum = (Decimal(r.minimum) * r.price * months).rounded(2);
    out.sewage = (months * r.price * r.sewageRate).rounded(2);
    out.subsidy = (s * r.price).rounded(2);
    return out;
}

QString aboveLargestText(long long largest) {
    return kReadingLabel + tr8("不能大于水表的最大示数") + QString::number(largest) + tr8("！");
}

QString lockedMasterText() { return tr8("该总表已经提交出票,该总表不可做任何数据改动！"); }

namespace {

const QString kWaitingSurvey =
    QStringLiteral("O.水表示数 is not null and O.执行情况 in ('待缴费', '待施工', '待入库')");
const QString kArchivedOrder = QStringLiteral("O.水表示数 is not null and O.执行情况 = '已入库'");
const QString kArchivedSurvey = kArchivedOrder + QStringLiteral(" and O.上期计划 = %1");

// The orders (aliased O) that `orders` selects and that priced a meter's water: surveyed and not yet archived,
// or archived having priced from the reading of the plan named by `plan` (a parameter or SQL expression).
// Columns: 传票号, the business, `meter`, 1 for an archived order.
QString surveyedOrderSql(const QString& meter, const QString& orders, const QString& plan) {
    const QString one = QStringLiteral(
        "select O.传票号, '%2', %3, case when O.执行情况 = '已入库' then 1 else 0 end from %1 O "
        "where (%5 or %6) and %4");
    const QString archived = kArchivedSurvey.arg(plan);
    return one.arg(QStringLiteral("O_D移表营业"), tr8("移表"), meter, orders, kWaitingSurvey, archived) +
           QStringLiteral(" union all ") +
           one.arg(QStringLiteral("O_E暂停营业"), tr8("暂停"), meter, orders, kWaitingSurvey, archived);
}

// An order naming no meter (older data) is the customer's.
QString ordersOf(const QString& customer, const QString& meter) {
    return QStringLiteral("O.用户编号 = %1 and (O.水表编号 = %2 or coalesce(O.水表编号, '') = '')").arg(customer, meter);
}

// Either business's order of the row's customer and meter in `state`; found by the orders' customer index.
QString surveyOfRow(const QString& row, const QString& state) {
    const QString one = QStringLiteral("exists (select 1 from %1 O where %2 and %3)")
                            .arg(QStringLiteral("%1"), state,
                                 ordersOf(row + QStringLiteral(".用户编号"), row + QStringLiteral(".水表编号")));
    return QStringLiteral("(") + one.arg(QStringLiteral("O_D移表营业")) + QStringLiteral(" or ") +
           one.arg(QStringLiteral("O_E暂停营业")) + QStringLiteral(")");
}

}  // namespace

QString heldBySurvey(const QString& row) { return surveyOfRow(row, kWaitingSurvey); }

bool anyArchivedSurveyOf(Step& step, const QString& plan) {
    const QString one = QStringLiteral("select 1 from %1 O where ") + kArchivedSurvey.arg(QStringLiteral("?"));
    return step
        .exec(one.arg(QStringLiteral("O_D移表营业")) + QStringLiteral(" union all ") + one.arg(QStringLiteral("O_E暂停营业")),
              {plan, plan})
        .next();
}

QString pricedByArchivedSurvey(const QString& row, const QString& plan) {
    return surveyOfRow(row, kArchivedSurvey.arg(plan));
}

QString pricedByArchivedSurveyOfRows(const QString& row) {
    // An order naming no meter (older data) is the customer's.
    const QString one = QStringLiteral("select %2 from %1 O where ") + kArchivedOrder + QStringLiteral("%3");
    const auto both = [&](const QString& columns, const QString& more) {
        return one.arg(QStringLiteral("O_D移表营业"), columns, more) + QStringLiteral(" union all ") +
               one.arg(QStringLiteral("O_E暂停营业"), columns, more);
    };
    // The few customers of the orders archived from the plan come first: most rows stop at one probe there.
    return QStringLiteral("(%1.用户编号 in (%2) and ((%1.用户编号, %1.水表编号, %1.本期计划) in (%3) or "
                          "(%1.用户编号, %1.本期计划) in (%4)))")
        .arg(row, both(QStringLiteral("O.用户编号"), QStringLiteral(" and O.上期计划 = ?")),
             both(QStringLiteral("O.用户编号, O.水表编号, O.上期计划"), QString()),
             both(QStringLiteral("O.用户编号, O.上期计划"), QStringLiteral(" and coalesce(O.水表编号, '') = ''")));
}

QString surveyedRowText(const QString& meter, const SurveyedOrder& order) {
    return order.archived ? archivedSurveyText(meter, order.business, order.orderNo)
                          : surveyedOrderText(meter, order.business, order.orderNo);
}

QString batchCreditedText(const QString& meter, const QString& master) {
    return tr8("水表[") + meter + tr8("]在本计划的示数已经被") + batchChangeName(master) +
           tr8("计算贴补水量,该示数不能再修改!");
}

QString faultOrderName(const QString& orderNo) { return tr8("故障传票[") + orderNo + tr8("]"); }

QString sewageOrderName(const QString& orderNo) { return tr8("排污传票[") + orderNo + tr8("]"); }

QString batchChangeName(const QString& master) { return tr8("总表[") + master + tr8("]的批量换表"); }

std::optional<QString> heldReadingText(Step& step, const QString& plan, const QString& customer, const QString& meter,
                                       bool read) {
    QString sql = surveyedOrderSql(QStringLiteral("''"), ordersOf(QStringLiteral("?"), QStringLiteral("?")),
                                   QStringLiteral("?"));
    QVariantList params{plan, customer, meter, plan, customer, meter};
    // An unread row takes the new meter at a batch change, so a read row still naming a meter its customer no
    // longer has, with a batch applied for that meter, is one the change credited from. One statement with the
    // surveys: the step pays no more round trips for it.
    if (read) {
        sql += QStringLiteral(" union all select P.所属总表, '', '', 2 from P_批量换表 P where P.用户编号 = ? and "
                              "P.水表编号 = ? and coalesce(P.换表状态, '') in ('已入库', '已归档') and not exists "
                              "(select 1 from G_抄表信息 g where g.用户编号 = P.用户编号 and g.水表编号 = P.水表编号)");
        params << customer << meter;
    }
    const QSqlRecord row = step.lookup(sql + QStringLiteral(" order by 4, 1 limit 1"), params);
    if (row.isEmpty()) return std::nullopt;
    const int kind = row.value(3).toInt();
    if (kind == 2) return batchCreditedText(meter, trimBlanks(row.value(0).toString()));
    return surveyedRowText(meter, SurveyedOrder{row.value(1).toString(), trimBlanks(row.value(0).toString()), kind == 1});
}

std::optional<std::pair<QString, SurveyedOrder>> surveyedOrderOfReadRow(Step& step, const QString& table,
                                                                        const QString& plan) {
    // The few orders waiting for their archive, and those archived from this plan, lead; each finds the
    // plan's rows by its customer.
    const QString read = QStringLiteral("from %1 A where A.本期示数 is not null and %2")
                             .arg(table, ordersOf(QStringLiteral("A.用户编号"), QStringLiteral("A.水表编号")));
    QSqlQuery q = step.exec(surveyedOrderSql(QStringLiteral("(select min(A.水表编号) %1)").arg(read),
                                             QStringLiteral("exists (select 1 %1)").arg(read), QStringLiteral("?")) +
                                QStringLiteral(" order by 4, 1 limit 1"),
                            {plan, plan});
    if (!q.next()) return std::nullopt;
    return std::pair{trimBlanks(q.value(2).toString()),
                     SurveyedOrder{q.value(1).toString(), trimBlanks(q.value(0).toString()), q.value(3).toInt() == 1}};
}

QString surveyedOrderText(const QString& meter, const QString& business, const QString& orderNo) {
    return tr8("水表[") + meter + tr8("]的") + business + tr8("传票[") + orderNo +
           tr8("]已经勘查计费,请在该传票归档以后再录入本期示数!");
}

QString archivedSurveyText(const QString& meter, const QString& business, const QString& orderNo) {
    return tr8("水表[") + meter + tr8("]在本计划的示数已经被") + business + tr8("传票[") + orderNo +
           tr8("]勘查计费并归档,该示数不能再修改!");
}

QString changedStartText(const QString& customer, const QVariant& start) {
    return tr8("用户[") + customer + tr8("]的上期示数已经变为") + QString::number(whole(start)) +
           tr8(",请重新输入本期示数!");
}

CustomerReadingResult storeCustomerReading(Connection& connection, const CustomerReading& in) {
    CustomerReadingResult result;
    if (!isValidPlanName(in.plan)) {
        result.outcome = invalidPlan(in.plan);
        return result;
    }
    const QString table = customerTable(in.plan);
    QString error;
    const bool ok = connection.runStep(
        [&](Step& s) {
            // The list is re-read here, and held until the reading is stored: a release from another
            // desk counts at once, and waits for a reading already under way.
            if (const QString closed = closedPlanProblem(connection, s, in.plan); !closed.isEmpty()) {
                result.outcome = Outcome::refused(closed);
                return;
            }
            // The row as it stands: a settled one keeps what it was billed, and a refused reading hands the
            // window the stored one to show again.
            // The row is held to the end of the step, and a survey of the meter holds it too: a survey under way
            // is waited for and its order found below, or it waits for this reading and prices from it.
            const QString forUpdate =
                connection.backend() == Backend::Postgres ? QStringLiteral(" for update of C") : QString();
            const auto rowNow = [&] {
                return s.lookup(QStringLiteral("select E.最大示数, C.上期示数, C.本期示数, C.票据状态 from %1 C "
                                               "left join E_水表信息 E on E.水表编号 = C.水表编号 where %2%3")
                                    .arg(table, customerMeterWhere(QStringLiteral("C")), forUpdate),
                                {in.customer, in.meter});
            };
            const auto noRow = [&] {
                result.outcome = Outcome::refused(tr8("抄表计划中没有用户[") + in.customer + tr8("]水表[") + in.meter +
                                                  tr8("]的抄表记录！"));
            };
            const QSqlRecord row = rowNow();
            if (!row.isEmpty()) {
                result.stored = row.value(2);
                result.storedStart = row.value(1);
            }
            if (isLocked(s, in.plan, LockList::Released, in.master)) {
                result.outcome = Outcome::refused(lockedMasterText());
                return;
            }
            if (!row.isEmpty() && isSettled(row.value(3))) {
                result.outcome = Outcome::refused(settledReadingText(in.customer));
                result.settled = true;
                return;
            }
            // A relocation or suspension surveyed and not yet archived has priced the meter's water up to its
            // survey reading; its archive starts this row from there, and a reading before would price it twice.
            // One archived that priced from this row's reading carried past it, and a batch change credited the
            // old meter's water from it: the reading stays as priced.
            const bool read = !row.isEmpty() && !row.value(2).isNull();
            if (const auto held = heldReadingText(s, in.plan, in.customer, in.meter, read)) {
                result.outcome = Outcome::refused(*held);
                result.held = true;
                return;
            }
            // The water is priced from the row's previous reading. One the grid showed before an archive moved
            // it would price the survey's water again, and the rollover question was asked against it: the
            // clerk sees the stored one and types the reading again.
            const std::optional<long long> start =
                row.isEmpty() || row.value(1).isNull() ? std::nullopt : std::optional<long long>(whole(row.value(1)));
            if (start && (!in.hasPrevious || *start != in.previous)) {
                result.outcome = Outcome::refused(changedStartText(in.customer, row.value(1)));
                return;
            }
            const ChargeRates rates = readChargeRates(s, table, in.customer, in.meter);
            long long current = 0;
            const QString problem = readingProblem(
                in.readingText,
                row.isEmpty() || row.value(0).isNull() ? std::nullopt : std::optional<long long>(whole(row.value(0))),
                &current);
            if (!problem.isEmpty()) {
                result.outcome = Outcome::refused(problem);
                return;
            }
            // A row without a previous reading (a meter neither carried nor known to the stock) takes the
            // reading as the meter's first.
            result.items = computeCharges(start, current, in.subsidy, in.rollover, rates);
            const ChargeItems& it = result.items;
            // Written only while the row is unsettled: another desk may settle it after the read above.
            s.execByKey(QStringLiteral("update %1 set 本期示数 = ?, 抄表水量 = ?, 抄表水费 = ?, 贴补水费 = ?, 容量水费 = ?, "
                                       "水资源费 = ?, 最小需量 = ?, 排污水费 = ? where %2 and %3")
                            .arg(table, customerMeterWhere(), unsettledWhere()),
                   {qlonglong(current), qlonglong(it.volume), it.water.toVariant(2), it.subsidy.toVariant(2),
                    it.capacity.toVariant(2), it.resource.toVariant(2), it.minimum.toVariant(2),
                    it.sewage.toVariant(2), in.customer, in.meter});
            if (s.rowsAffected() == 0) {
                // A meter the plan has no row of (the grid's text no longer the stored one) stores nothing;
                // the clerk is told as for the grid's other refusals.
                const QSqlRecord again = rowNow();
                result.stored = again.isEmpty() ? QVariant() : again.value(2);
                if (again.isEmpty()) noRow();
                else {
                    result.outcome = Outcome::refused(settledReadingText(in.customer));
                    result.settled = true;
                }
                return;
            }
            result.stored = QVariant(qlonglong(current));
            result.outcome.written = true;
        },
        &error);
    if (!ok) result.outcome = Outcome::failed(error);
    return result;
}

StoredCustomerRow storedCustomerRow(Connection& connection, const QString& plan, const QString& customer,
                                    const QString& meter) {
    StoredCustomerRow out;
    if (!isValidPlanName(plan)) return out;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& s) {
            const QSqlRecord row = s.lookup(
                QStringLiteral("select 本期示数, 票据状态 from %1 where %2").arg(customerTable(plan), customerMeterWhere()),
                {customer, meter});
            if (row.isEmpty()) return;
            out.found = true;
            out.reading = row.value(0);
            out.settled = isSettled(row.value(1));
            if (out.settled) return;
            if (const auto held = heldReadingText(s, plan, customer, meter, !out.reading.isNull())) out.held = *held;
        },
        &error);
    if (!ok) throw DbError(error);
    return out;
}

QString masterRolloverQuestion(const QString& masterName) {
    return tr8("总表[") + masterName + tr8("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
}

Outcome storeMasterReading(Connection& connection, const MasterReading& in, long long* supplyOut) {
    if (!isValidPlanName(in.plan)) return invalidPlan(in.plan);
    const QString table = masterTable(in.plan);
    Outcome out;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& s) {
            if (const QString closed = closedPlanProblem(connection, s, in.plan); !closed.isEmpty()) {
                out = Outcome::refused(closed);
                return;
            }
            const std::optional<long long> largest = largestReading(
                s, QStringLiteral("select 最大示数 from E_水表信息 where 水表编号 = ?"), {in.meter});
            long long current = 0;
            const QString problem = readingProblem(in.readingText, largest, &current);
            if (!problem.isEmpty()) {
                out = Outcome::refused(problem);
                return;
            }
            const long long supply =
                in.previous ? (in.rollover ? largest.value_or(0) : 0) + current - *in.previous + in.subsidy : 0;
            if (supplyOut) *supplyOut = supply;
            s.exec(QStringLiteral("update %1 set 本期示数 = ?, 供水总量 = ? where 总表名称 = ?").arg(table),
                   {qlonglong(current), qlonglong(supply), in.master});
            // No supply, no loss: the loss keeps what it was.
            if (supply == 0) {
                out.written = true;
                return;
            }
            QSqlQuery q = s.exec(QStringLiteral("select distinct 实收水量 from %1 where 总表名称 = ?").arg(table), {in.master});
            QList<QVariant> billed;
            while (q.next()) billed << q.value(0);
            for (const QVariant& b : billed) {
                if (b.isNull()) {
                    s.exec(QStringLiteral("update %1 set 本期水损 = NULL where 总表名称 = ? and 实收水量 is null").arg(table),
                           {in.master});
                    continue;
                }
                const long long received = whole(b);
                const Decimal loss = (Decimal(supply - received) * Decimal(100) / Decimal(supply)).rounded(2);
                s.exec(QStringLiteral("update %1 set 本期水损 = ? where 总表名称 = ? and 实收水量 = ?").arg(table),
                       {loss.toVariant(2), in.master, qlonglong(received)});
            }
            out.written = true;
        },
        &error);
    if (!ok) return Outcome::failed(error);
    return out;
}

QString masterListSql(const QString& plan) {
    return QStringLiteral("select 水表编号,总表名称,总表别名,上期示数,本期示数,贴补水量,供水总量,实收水量,收费水量,水费金额,"
                          "收费户数,容量水费,本期水损 from %1 order by 总表名称")
        .arg(masterTable(plan));
}

Outcome computeMasterStatistics(Connection& connection, const QString& plan) {
    if (!isValidPlanName(plan)) return invalidPlan(plan);
    const QString a = customerTable(plan);
    const QString b = masterTable(plan);
    const Dialect& d = connection.dialect();
    Outcome out;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& s) {
            if (const QString closed = closedPlanProblem(connection, s, plan); !closed.isEmpty()) {
                out = Outcome::refused(closed);
                return;
            }
            // The sums are taken over many statements: readings entered meanwhile wait, and so does a
            // second desk's run, so the figures of one run belong together.
            if (connection.backend() == Backend::Postgres) {
                s.exec(QStringLiteral("lock table %1 in share mode").arg(a));
                s.exec(QStringLiteral("lock table %1 in exclusive mode").arg(b));
                // Compiling the passes costs more than it saves at the estimates a plan's table gets.
                s.exec(QStringLiteral("set local jit = off"));
            }
            QSet<QString> columns;
            {
                QSqlQuery q = s.exec(QStringLiteral("select * from %1 where 1 = 0").arg(b));
                const QSqlRecord rec = q.record();
                for (int i = 0; i < rec.count(); ++i) columns << rec.fieldName(i);
            }
            // Types renamed or added after generation have no columns in this plan.
            QStringList types;  // as read, for matching the registers
            QSqlQuery tq = s.exec(QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
            while (tq.next()) {
                const QString raw = tq.value(0).toString();
                const QString name = trimBlanks(raw);
                if (columns.contains(name) && columns.contains(name + tr8("水费"))) types << raw;
            }

            s.exec(QStringLiteral("update %1 set 贴补水量 = D.贴补水量 from D_总表信息 D where %1.总表名称 = D.总表名称 "
                                  "and %1.总表别名 = D.总表别名 and D.是否核减 = 1")
                       .arg(b));
            // The server runs an update without parallel workers but may share a select that fills a new
            // table among them: there the grouped passes over the customers fill temporary tables first, and
            // the updates read those few rows. SQLite reads the grouped select in the update itself.
            const bool server = connection.backend() == Backend::Postgres;
            const auto filled = [&](const QString& name, const QString& select) {
                s.exec(QStringLiteral("create temporary table %1 on commit drop as %2").arg(name, select));
                return name;
            };
            // The customers' sums in one grouped pass; a master meter keeps what it had for a sum with no
            // rows to take it from (nothing read above 0, or at 0).
            const QString sumsSelect =
                QStringLiteral("select 所属总表, "
                               "sum(case when 抄表水量 > 0 then 1 else 0 end) as np, "
                               "sum(case when 抄表水量 >= 0 then 1 else 0 end) as nz, "
                               "sum(case when 抄表水量 > 0 then 抄表水量 end) as vol, "
                               "sum(case when 抄表水量 > 0 then 贴补水量 end) as sub, "
                               "round(sum(case when 抄表水量 > 0 then 排污水费 end), 2) as sew, "
                               "count(case when 抄表水量 >= 0 then 本期示数 end) as cnt, "
                               "round(sum(case when 抄表水量 >= 0 then 容量水费 end), 2) as cap "
                               "from %1 where 抄表水量 >= 0 group by 所属总表")
                    .arg(a);
            const QString sums = server ? filled(QStringLiteral("master_statistics_sums"), sumsSelect)
                                        : QStringLiteral("(%1)").arg(sumsSelect);
            // Every type's volume in one pass over the customers read above 0. The server sums them by master
            // meter and type first and pivots those few groups; SQLite pivots the rows as it reads them in
            // master-meter order, where a grouping by type too would add a sort.
            QStringList pivot, perType, assigned, volumes, charges;
            QVariantList prices, pivotTypes;
            for (int i = 0; i < types.size(); ++i) {
                const QString& raw = types.at(i);
                pivot << QStringLiteral("sum(case when Y.t = ? then Y.vol end) as v%1").arg(i);
                pivotTypes << raw;
                // A type's charge at its price as the table holds it now.
                perType << QStringLiteral("coalesce(P.v%1, 0) as v%1, round(coalesce(P.v%1, 0) * (select 水费单价 from "
                                          "B_用水性质 where 用水性质 = ? limit 1), 2) as c%1")
                               .arg(i);
                prices << raw;
                assigned << QStringLiteral("%1 = X.v%2, %3 = X.c%2")
                                .arg(d.quote(trimBlanks(raw)))
                                .arg(i)
                                .arg(d.quote(trimBlanks(raw) + tr8("水费")));
                volumes << QStringLiteral("Z.v%1").arg(i);
                charges << QStringLiteral("Z.c%1").arg(i);
            }
            QString pivoted;
            if (!types.isEmpty()) {
                QString source;
                if (server) {
                    // The register row of the same meter is an equal join, which the server shares among its
                    // workers. Rows without one (a meter changed since the plan was made) are few: they are
                    // summed apart, from their own master meters' rows, with their customer's only meter or the
                    // one a fault or batch change fitted in place of theirs.
                    filled(QStringLiteral("master_statistics_types"),
                           QStringLiteral("select A.所属总表 as m, G.用水性质 as t, sum(A.抄表水量) as vol, "
                                          "G.用户编号 is null as lost from %1 A left join G_抄表信息 G "
                                          "on G.用户编号 = A.用户编号 and G.水表编号 = A.水表编号 where A.抄表水量 > 0 "
                                          "group by A.所属总表, G.用水性质, G.用户编号 is null")
                               .arg(a));
                    if (s.scalar(QStringLiteral("select count(*) from master_statistics_types where lost")).toInt() > 0) {
                        // Each set is analysed before it is joined, so that the server plans for its real size.
                        filled(QStringLiteral("master_statistics_lost_masters"),
                               QStringLiteral("select distinct m from master_statistics_types where lost"));
                        s.exec(QStringLiteral("analyze master_statistics_lost_masters"));
                        filled(QStringLiteral("master_statistics_lost"),
                               QStringLiteral("select A.所属总表 as m, A.用户编号, A.水表编号, A.抄表水量 as vol from %1 A "
                                              "join master_statistics_lost_masters L on L.m = A.所属总表 "
                                              "where A.抄表水量 > 0 and not exists (select 1 from G_抄表信息 x "
                                              "where x.用户编号 = A.用户编号 and x.水表编号 = A.水表编号)")
                                   .arg(a));
                        s.exec(QStringLiteral("analyze master_statistics_lost"));
                        s.exec(QStringLiteral("insert into master_statistics_types (m, t, vol, lost) "
                                              "select R.m, G.用水性质, sum(R.vol), false from master_statistics_lost R "
                                              "join G_抄表信息 G on %1 group by R.m, G.用水性质")
                                   .arg(registerJoin(QStringLiteral("R"), QStringLiteral("G"))));
                    }
                    source = QStringLiteral("(select m, t, vol from master_statistics_types where not lost) Y");
                } else {
                    source = QStringLiteral("(select %1.所属总表 as m, G.用水性质 as t, %1.抄表水量 as vol from %1 "
                                            "join G_抄表信息 G on %2 where %1.抄表水量 > 0) Y")
                                 .arg(a, registerJoin(a, QStringLiteral("G")));
                }
                pivoted = QStringLiteral(" left join (select Y.m, %1 from %2 group by Y.m) P on P.m = N.总表名称")
                              .arg(pivot.join(QStringLiteral(", ")), source);
            }
            volumes << QStringLiteral("0");
            charges << QStringLiteral("0");
            perType.prepend(QStringLiteral("N.总表名称, S.np, S.nz, S.vol, S.sub, S.sew, S.cnt, S.cap"));
            assigned << QStringLiteral("实收水量 = X.volume, 水费金额 = X.charge");
            // Every figure in one update, one row a master meter: the names come from the table itself, so
            // that a master meter with no customers in a sum's range still has its type columns set.
            s.exec(QStringLiteral("update %1 set "
                                  "收费水量 = case when X.np > 0 then X.vol else %1.收费水量 end, "
                                  "户贴补水 = case when X.np > 0 then X.sub else %1.户贴补水 end, "
                                  "排污水费 = case when X.np > 0 then X.sew else %1.排污水费 end, "
                                  "收费户数 = case when X.nz > 0 then X.cnt else %1.收费户数 end, "
                                  "容量水费 = case when X.nz > 0 then X.cap else %1.容量水费 end, "
                                  "实收金额 = round(X.charge + case when X.nz > 0 then X.cap else %1.容量水费 end "
                                  "+ case when X.np > 0 then X.sew else %1.排污水费 end, 2), %2 "
                                  "from (select Z.*, %3 as volume, round(%4, 2) as charge from (select %5 "
                                  "from (select distinct 总表名称 from %1) N left join %6 S on S.所属总表 = N.总表名称%7) Z) X "
                                  "where %1.总表名称 = X.总表名称")
                       .arg(b, assigned.join(QStringLiteral(", ")), volumes.join(QStringLiteral(" + ")),
                            charges.join(QStringLiteral(" + ")), perType.join(QStringLiteral(", ")), sums, pivoted),
                   prices + pivotTypes);
            out.written = true;
        },
        &error);
    if (!ok) return Outcome::failed(error);
    return out;
}

Outcome releaseMaster(Connection& connection, const QString& plan, const QString& master) {
    Outcome out;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& s) {
            if (const QString closed = closedPlanProblem(connection, s, trimBlanks(plan), true); !closed.isEmpty()) {
                out = Outcome::refused(closed);
                return;
            }
            if (!appendLock(s, trimBlanks(plan), LockList::Released, master)) {
                out = Outcome::refused(tr8("该总表已经提交出票"));
                return;
            }
            out.written = true;
        },
        &error);
    if (!ok) return Outcome::failed(error);
    return out;
}

}  // namespace quorvel::reading
