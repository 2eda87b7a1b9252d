/*
 * Answers, for the survey, application and archive steps of the meter businesses, what a meter
 * last read and whether a meter or an order number is already held. A meter's latest reading is
 * looked for in a fixed order: each plan not yet submitted, then its carried K_水表示数 row, then its
 * stock's initial reading. latestOf serves both a plain connection and a step, locking rows only
 * in a step, and latestReadingSql gives the plan part as one SQL expression. kMeterBusinesses
 * lists the open-order tables that numberInUse, openMeterOrder and openMeterOrderNamed each join
 * into one union query. The require functions throw a Refusal with an information message
 * captioned 提示.
 */
#include "meter_orders.h"

#include <QSqlQuery>
#include <QStringList>

#include "numbering.h"
#include "plan_tables.h"
#include "readings.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

namespace quorvel::business {

namespace {

// Every refusal here is an information message under the caption 提示, thrown so that it leaves the
// step at once.
[[noreturn]] void refuse(const QString& text)
{
    throw Refusal(Outcome::refused(QStringLiteral("提示"), text, MsgIcon::Information));
}

// Readings are stored as decimals; rounding to no places makes a stored 1234.6 compare and report
// as 1235.
long long whole(const QVariant& value)
{
    return Decimal::fromVariant(value).rounded(0).toLongLong();
}

// The template below picks one of these two overloads: a bare connection reads without a lock, and
// a step appends its row-lock clause, so one query text serves both.
QString lockOf(Connection&)
{
    return QString();
}
QString lockOf(Step& step)
{
    return rowLock(step);
}

// The first plan whose meter row holds a typed reading wins. Readings sort descending with nulls
// last, so a NULL first row means that plan has no reading and the loop tries the next plan.
template <class Db>
LatestReading latestOf(Db& db, const QString& customer, const QString& meter, bool pastArchives = true)
{
    // Inside a step the rows read stay locked: a reading typed meanwhile waits for the step.
    const QString lock = lockOf(db);
    // A plan's reading that an archived survey priced from is behind the reading that archive carried (the
    // plan is named once for each surveying business).
    for (const QString& plan : reading::openPlanNames(db)) {
        // The parameters follow the placeholders: the customer, the meter (NULL for an empty one),
        // then the plan twice for the archived-survey test, which is left out when pastArchives is
        // false.
        QVariantList params{customer, meter.isEmpty() ? QVariant() : QVariant(meter)};
        if (pastArchives)
            params << plan << plan;
        // The four arguments fill %1 to %4 in order, so the lock (%3) lands at the statement's
        // end, after the optional archived-survey test (%4).
        QSqlQuery q = db.exec(QStringLiteral("select 本期示数 from %1 A where %2%4 order by 本期示数 desc nulls last%3")
                                  .arg(reading::customerTable(plan), reading::customerMeterWhere(QStringLiteral("A")), lock,
                                       pastArchives ? QStringLiteral(" and not ") +
                                                          reading::pricedByArchivedSurvey(QStringLiteral("A"), QStringLiteral("?"))
                                                    : QString()),
                              params);
        if (q.next() && !q.value(0).isNull())
            return {whole(q.value(0)), plan};
    }
    // The meter's own carried row before one its customer carries under another number.
    const MeterRows carried = carriedRows(customer, meter);
    // Where a meter is named, its own row sorts first and then the highest reading; with an empty
    // meter the first carried row the database returns is taken.
    QSqlQuery k = db.exec(QStringLiteral("select 水表示数 from K_水表示数 where ") + carried.where +
                              (meter.isEmpty() ? QString()
                                               : QStringLiteral(" order by case when 水表编号=? then 0 else 1 end, "
                                                                "水表示数 desc nulls last")) +
                              lock,
                          meter.isEmpty() ? carried.params : carried.params + QVariantList{meter});
    if (k.next() && !k.value(0).isNull())
        return {whole(k.value(0)), QString()};
    // A meter never carried starts from its initial reading, as a plan takes it.
    if (!meter.isEmpty()) {
        // min gives one value when several stock rows share the number. An empty meter never
        // reaches this query, so a customer with neither a meter nor a carried row gets no
        // reading.
        QSqlQuery e = db.exec(QStringLiteral("select min(初始示数) from E_水表信息 where 水表编号=?"), {meter});
        if (e.next() && !e.value(0).isNull())
            return {whole(e.value(0)), QString()};
    }
    // Neither a reading nor a plan: reading stays empty.
    return {};
}

// The businesses whose open orders hold a meter: the table, the column naming the meter, the condition of
// an unfinished order and the name the clerk knows the business by.
struct MeterBusiness {
    const char* table;
    const char* meter;
    const char* number;
    const char* open;
    const char* name;
};
// An order stays open until its 执行情况 takes one of the three final values; a NULL status counts as
// open.
const char* const kOpenOrder = "(执行情况 is null or 执行情况 not in ('已入库', '未入库', '已执行'))";
// numberInUse counts the '?' marks to bind the number, so none of these conditions may contain
// one.
const MeterBusiness kMeterBusinesses[] = {
    {"O_F故障营业", "原表编号", "传票号", kOpenOrder, "故障"},
    {"O_C销户营业", "水表编号", "传票号", kOpenOrder, "销户"},
    {"O_D移表营业", "水表编号", "传票号", kOpenOrder, "移表"},
    {"O_E暂停营业", "水表编号", "传票号", kOpenOrder, "暂停"},
    // A refused resumption stays in state 4, waiting for its archive.
    {"O_G暂停恢复", "原表编号", "传票编号", "(传票状态 is null or 传票状态<>'5')", "暂停恢复"},
};

template <class Db>
bool numberInUse(Db& db, const QString& orderNo)
{
    // Every customer business's table; an order finished (archived, refused or withdrawn) no longer holds its number.
    static const QString sql = [] {
        QStringList parts;
        for (const MeterBusiness& b : kMeterBusinesses)
            parts << QStringLiteral("select 1 from %1 where %2=? and %3")
                         .arg(QString::fromUtf8(b.table), QString::fromUtf8(b.number), QString::fromUtf8(b.open));
        // Sewage and rename orders are added here only, so they count for the number but not in
        // the meter queries; a rename also ends when it is withdrawn (撤销).
        parts << QStringLiteral("select 1 from O_A排污营业 where 传票号=? and %1").arg(QString::fromUtf8(kOpenOrder));
        parts << QStringLiteral("select 1 from O_B更名营业 where 传票号=? and "
                                "(执行情况 is null or 执行情况 not in ('已入库', '未入库', '撤销'))");
        // A customer-data change holds its number while its state is unset or below 3.
        parts << QStringLiteral("select 1 from H_用户信息修改 where 传票编号=? and (传票状态 is null or 传票状态<3)");
        return parts.join(QStringLiteral(" union all "));
    }();
    QVariantList params;
    // One copy of the number per placeholder: five business tables plus the three added above make
    // eight.
    for (int i = 0; i < sql.count(QLatin1Char('?')); ++i)
        params << orderNo;
    QSqlQuery q = db.exec(sql, params);
    // Any row at all means some open order carries the number.
    return q.next();
}

}  // namespace

LatestReading latestReading(Connection& connection, const QString& customer, const QString& meter)
{
    // Blanks around the customer and meter are dropped before the lookup.
    return latestOf(connection, trimBlanks(customer), trimBlanks(meter));
}

LatestReading latestReading(Step& step, const QString& customer, const QString& meter, bool pastArchives)
{
    return latestOf(step, trimBlanks(customer), trimBlanks(meter), pastArchives);
}

// customer and meter are pasted in as SQL text, so callers pass column names or expressions. Each
// open plan gives one scalar subquery, and coalesce takes the first non-NULL one in openPlanNames
// order, then otherwise. With no open plan the result is otherwise itself.
QString latestReadingSql(Step& step, const QString& customer, const QString& meter, const QString& otherwise)
{
    QStringList readings;
    for (const QString& plan : reading::openPlanNames(step))
        readings << QStringLiteral("(select max(x.本期示数) from %1 x where x.用户编号=%2 and "
                                   "coalesce(x.水表编号, '')=coalesce(%3, '') and not %4)")
                        .arg(reading::customerTable(plan), customer, meter,
                             reading::pricedByArchivedSurvey(QStringLiteral("x"), QStringLiteral("x.本期计划")));
    if (readings.isEmpty())
        return otherwise;
    readings << otherwise;
    return QStringLiteral("coalesce(") + readings.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void holdOpenPlanRows(Step& step, const QString& customer, const QString& meter)
{
    // This test runs before the plans are listed, so the embedded database skips that query
    // entirely.
    if (rowLock(step).isEmpty())
        return;  // the embedded database locks the whole file for a writing step
    holdOpenPlanRows(step, reading::openPlanNames(step), customer, meter);
}

void holdOpenPlanRows(Step& step, const QStringList& plans, const QString& customer, const QString& meter)
{
    const QString lock = rowLock(step);
    if (lock.isEmpty())
        return;
    // The selected rows are thrown away: the statement runs only so that the lock clause holds
    // every plan row of the meter.
    for (const QString& plan : plans)
        step.exec(QStringLiteral("select 1 from %1 where %2%3")
                      .arg(reading::customerTable(plan), reading::customerMeterWhere(), lock),
                  {trimBlanks(customer), meter.isEmpty() ? QVariant() : QVariant(trimBlanks(meter))});
}

// Only rows with no 本期示数 yet change, so a plan row that already has a reading keeps its own start.
// For example, an archive carrying 1500 that fits M2 gives unread rows 上期示数=1500 and 水表编号=M2. The
// parameters follow the SQL: the reading, the fitted meter if any (its SET item comes before
// WHERE), then the customer and meter.
void startOpenPlanRows(Step& step, const QStringList& plans, const QString& customer, const QString& meter,
                       long long reading, const QString& fitted)
{
    const QString newMeter = trimBlanks(fitted);
    for (const QString& plan : plans)
        step.exec(QStringLiteral("update %1 set 上期示数=?%3 where %2 and 本期示数 is null")
                      .arg(reading::customerTable(plan), reading::customerMeterWhere(),
                           newMeter.isEmpty() ? QString() : QStringLiteral(", 水表编号=?")),
                  QVariantList{qlonglong(reading)} + (newMeter.isEmpty() ? QVariantList() : QVariantList{newMeter}) +
                      QVariantList{trimBlanks(customer), meter.isEmpty() ? QVariant() : QVariant(trimBlanks(meter))});
}

QString planReadPastText(const QString& meter, const QString& plan, long long planReading, long long surveyed)
{
    return QStringLiteral("水表%1在抄表计划[%2]中的示数%3已经大于勘查示数%4,请核对该计划的示数以后再归档!")
        .arg(meter, plan, QString::number(planReading), QString::number(surveyed));
}

OpenOrder openMeterOrder(Step& step, const QString& customer, const QString& meter)
{
    QStringList parts;
    QVariantList params;
    for (const MeterBusiness& b : kMeterBusinesses) {
        // A row matches when it names the meter, or names no meter and belongs to the customer;
        // each table binds the meter and then the customer, two parameters per table.
        parts << QStringLiteral("select '%5' as 业务, %3 as 传票, id from %1 where %4 and (%2=? or ((%2 is null or %2='') "
                                "and 用户编号=?))")
                     .arg(QString::fromUtf8(b.table), QString::fromUtf8(b.meter), QString::fromUtf8(b.number),
                          QString::fromUtf8(b.open), QString::fromUtf8(b.name));
        params << trimBlanks(meter) << trimBlanks(customer);
    }
    // order by 3 sorts on id across all tables, so the match with the smallest id is returned,
    // whatever its business.
    QSqlQuery q = step.exec(parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 3 limit 1"), params);
    if (!q.next())
        return {};
    // The columns are the business name, the number and the id; the id becomes OpenOrder.id, whose
    // validity found() tests.
    return {q.value(2), q.value(0).toString(), trimBlanks(q.value(1).toString())};
}

QString openOrderText(const QString& meter, const OpenOrder& order)
{
    return QStringLiteral("水表%1还有未完成的%2传票%3,请在该传票完成以后再申请!").arg(meter, order.business, order.orderNo);
}

QString openMeterOrderNamed(const QString& customer, const QString& meter)
{
    QStringList parts;
    for (const MeterBusiness& b : kMeterBusinesses)
        parts << QStringLiteral("select '%5传票' || %3 from %1 where %1.用户编号=%6 and (%1.%2=%7 or coalesce(%1.%2, '')='') and %4")
                     .arg(QString::fromUtf8(b.table), QString::fromUtf8(b.meter), QString::fromUtf8(b.number),
                          QString::fromUtf8(b.open), QString::fromUtf8(b.name), customer, meter);
    // The parentheses and limit 1 make it a scalar subquery that yields one text, or NULL when no
    // order matches.
    return QStringLiteral("(") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1 limit 1)");
}

QString inMeterChangeText(const QString& meter, const QString& master)
{
    return QStringLiteral("水表%1已经列入总表%2的批量换表,请在批量换表完成以后再申请,"
                          "或在批量换表中用“剔除非换表用户”剔除该用户以后再申请!")
        .arg(meter, master);
}

void requireNoOpenMeterOrder(Step& step, const QString& customer, const QString& meter)
{
    const QString m = trimBlanks(meter);
    if (m.isEmpty())
        return;  // a customer without a meter: nothing to price or act on
    // openMeterOrder trims the meter itself; the trimmed m is only needed for the refusal text.
    const OpenOrder order = openMeterOrder(step, customer, meter);
    if (order.found())
        refuse(openOrderText(m, order));
    // The batch replaces the meter when it is applied: an order would act on a meter gone by then.
    QSqlQuery batch = step.exec(QStringLiteral("select 所属总表 from P_批量换表 where 用户编号=? and 换表状态='待换表' "
                                               "and (水表编号=? or coalesce(水表编号, '')='') order by id limit 1"),
                                {trimBlanks(customer), m});
    // The earliest pending batch row by id names the master in the refusal; a blank 水表编号 in the
    // batch covers every meter of the customer.
    if (batch.next())
        refuse(inMeterChangeText(m, trimBlanks(batch.value(0).toString())));
}

QString orderNoInUseText(const QString& orderNo)
{
    return QStringLiteral("传票号%1已经被其他未完成的传票使用,请重新申请!").arg(orderNo);
}

QString orderNoTakenText(const QString& orderNo)
{
    return QStringLiteral("传票号%1已经被其他传票使用,请重新申请!").arg(orderNo);
}

void requireOrderNoFree(Step& step, const QString& customer, const QString& orderNo)
{
    // The result is thrown away: this locks the customer's application rows, so a second
    // application of the same customer waits here until this step ends. It must run before the
    // checks below, or both applications could find the number free.
    step.exec(QStringLiteral("select id from F_报装申请 where 用户编号=?") + rowLock(step), {trimBlanks(customer)});
    // An open order is reported first, with its own text; finished orders are checked only after
    // that.
    if (numberInUse(step, trimBlanks(orderNo)))
        refuse(orderNoInUseText(trimBlanks(orderNo)));
    // A finished order keeps its number too: two orders never carry one.
    QStringList selects;
    QVariantList params;
    // One select per known order-number column, each bound to the number; a hit refuses even when
    // that order was archived long ago.
    for (const OrderNumberColumn& c : customerOrderNumberColumns()) {
        selects << QStringLiteral("select 1 from %1 where %2=?").arg(c.table, c.column);
        params << trimBlanks(orderNo);
    }
    if (step.exec(selects.join(QStringLiteral(" union all ")), params).next())
        refuse(orderNoTakenText(trimBlanks(orderNo)));
}

std::optional<QString> orderNoCustomerProblem(const QString& orderNo, const QString& customer)
{
    // orderCustomerNo derives a customer number from the work-order number. Both sides are
    // compared trimmed, so a box holding ' 1001 ' matches a derived 1001.
    if (orderCustomerNo(orderNo) == trimBlanks(customer))
        return std::nullopt;
    return QStringLiteral("传票号%1和用户编号%2不是同一个用户,请检查传票号和用户编号!")
        .arg(trimBlanks(orderNo), trimBlanks(customer));
}

}  // namespace quorvel::business
