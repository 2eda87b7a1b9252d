/*
 * Holds the steps the business modules share: order numbering, choosing and locking which of a
 * customer's meters an order acts on, SQL fragments and where clauses, and the common apply, build
 * and archive flow of an order table. Meter choice works in two layers. lockedMeters reads the
 * customer's real meters and, for a business limited to suspended or in-service meters, the
 * narrower candidates; takeMeter then picks a meter or refuses. orderMeter serves a new
 * application and orderRowMeter an existing order row, which it may rewrite, while orderMeterView
 * makes the same choice without locks for display. Failures are thrown as Refusal for runRefusable
 * to turn into an Outcome.
 */
#include "shared_steps.h"

#include <QSqlQuery>
#include <algorithm>

#include "carried_rows.h"
#include "meter_orders.h"
#include "numbering.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::business {

NextNumber nextBusinessOrderNo(Connection& connection, const QString& prefix, const QString& customer)
{
    // Only the first application row of the customer is read, and its number's last character must
    // be a digit.
    QSqlQuery q = connection.exec(QStringLiteral("select 传票号 from F_报装申请 where 用户编号=? order by id"), {customer});
    const QString stored = q.next() ? trimBlanks(q.value(0).toString()) : QString();
    const QString last = stored.right(1);
    bool ok = false;
    last.toInt(&ok);
    // A customer without an application row gives an empty last character and is refused here too.
    if (!ok)
        return {false, QString(), quorvel::notIntegerText(last)};
    // One above the highest number any of the customer's orders holds, finished or not, in every business:
    // a number is given once.
    QStringList selects;
    QVariantList params;
    // Every table and column that holds this customer's order numbers goes into one union all,
    // each with its own customer parameter.
    for (const OrderNumberColumn& c : customerOrderNumberColumns()) {
        selects << QStringLiteral("select %1 from %2 where 用户编号=?").arg(c.column, c.table);
        params << customer;
    }
    QSqlQuery all = connection.exec(selects.join(QStringLiteral(" union all ")), params);
    qlonglong highest = 0;
    while (all.next())
        if (const auto n = orderSequence(all.value(0).toString()))
            highest = std::max(highest, *n);
    // For prefix P, customer 123 and highest 4, this gives P-123-5, the form orderCustomerNo takes
    // apart.
    return {true, prefix + QLatin1Char('-') + customer + QLatin1Char('-') + QString::number(highest + 1), QString()};
}

QString meterTakenText(const QString& meter)
{
    return QStringLiteral("水表%1已经不是正品,请重新选择水表!").arg(meter);
}

void takeStockMeter(Step& step, const QString& meter, const QString& newState)
{
    // The 正品 test sits in the update itself, so check and change are one statement.
    step.exec(QStringLiteral("update E_水表信息 set 水表状态=? where 水表编号=? and 水表状态='正品'"), {newState, meter});
    // No row changed: the meter is unknown or no longer 正品, for example because another desk took
    // it first.
    if (step.rowsAffected() < 1)
        throw Refusal(Outcome::refused(QStringLiteral("提示"), meterTakenText(meter), MsgIcon::Information));
}

QString rowLock(Step& step)
{
    // Row locks are appended only for PostgreSQL drivers; other drivers run the same selects
    // without them.
    return step.database().driverName().startsWith(QStringLiteral("QPSQL")) ? QStringLiteral(" for update") : QString();
}

QString realMeterRow()
{
    // Expects the reading table under alias G and leaves out rows without a meter number and rows
    // marked 销户.
    return QStringLiteral("G.水表编号 is not null and G.水表编号<>'' and G.水表编号<>'销户'");
}

QString suspendedMeterRow()
{
    // A meter counts as suspended when either its customer row or its stock row says 暂停.
    return QStringLiteral(
        "(G.用户状态='暂停' or exists (select 1 from E_水表信息 E where E.水表编号=G.水表编号 and E.水表状态='暂停'))");
}

QString inServiceMeterRow()
{
    // The exact negation of suspendedMeterRow; coalesce makes a null customer state count as in
    // service.
    return QStringLiteral("(coalesce(G.用户状态, '')<>'暂停' and not exists (select 1 from E_水表信息 E "
                          "where E.水表编号=G.水表编号 and E.水表状态='暂停'))");
}

namespace {
QStringList meterList(QSqlQuery& q)
{
    QStringList meters;
    // Trims each number and keeps the first occurrence, so a meter read on several rows is listed
    // once.
    while (q.next()) {
        const QString meter = trimBlanks(q.value(0).toString());
        if (!meters.contains(meter))
            meters << meter;
    }
    return meters;
}

// Db is anything with exec(sql, params), here a Connection or a Step; the lock text goes after the
// order by clause.
template <class Db>
QStringList customerMetersOf(Db& db, const QString& customer, MeterChoice choice, const QString& lock = QString())
{
    const QString state = choice == MeterChoice::Suspended   ? QStringLiteral(" and ") + suspendedMeterRow()
                          : choice == MeterChoice::InService ? QStringLiteral(" and ") + inServiceMeterRow()
                                                             : QString();
    QSqlQuery q = db.exec(QStringLiteral("select G.水表编号 from G_抄表信息 G where G.用户编号=? and %1%2 order by G.水表编号%3")
                              .arg(realMeterRow(), state, lock),
                          {trimBlanks(customer)});
    return meterList(q);
}

// Where the business's choice narrows the customer's meters: a resumption's only where it has several.
bool narrowed(MeterChoice choice, const QStringList& meters)
{
    // For example, Suspended with one meter is not narrowed, so that single meter stays the
    // candidate whatever its state.
    return choice == MeterChoice::InService ? !meters.isEmpty() : choice == MeterChoice::Suspended && meters.size() > 1;
}
}  // namespace

QStringList customerMeters(Connection& connection, const QString& customer)
{
    return customerMetersOf(connection, customer, MeterChoice::Any);
}

QStringList suspendedMeters(Connection& connection, const QString& customer)
{
    return customerMetersOf(connection, customer, MeterChoice::Suspended);
}

QStringList applicationMeters(Connection& connection, const QString& customer, MeterChoice choice)
{
    const QStringList meters = customerMeters(connection, customer);
    // When the choice does not narrow, all the customer's meters are offered, as lockedMeters
    // does.
    return narrowed(choice, meters) ? customerMetersOf(connection, customer, choice) : meters;
}

QString chooseMeterText()
{
    return QStringLiteral("该用户有多块水表,请选择水表编号!");
}

QString notCustomersMeterText(const QString& meter)
{
    return QStringLiteral("水表%1已经不是该用户的水表,请重新选择水表!").arg(meter);
}

QString notSuspendedMeterText(const QString& meter)
{
    return QStringLiteral("水表%1不是暂停的水表,请重新选择水表!").arg(meter);
}

QString noSuspendedMeterText()
{
    return QStringLiteral("该用户没有暂停的水表!");
}

QString suspendedMeterText(const QString& meter)
{
    return QStringLiteral("水表%1已经暂停,请重新选择水表!").arg(meter);
}

QString noMeterInServiceText()
{
    return QStringLiteral("该用户没有在用的水表!");
}

QString surveyedMeterGoneText(const QString& meter)
{
    return QStringLiteral("水表%1已经不是该用户的水表,勘查示数不能归档!").arg(meter);
}

namespace {
[[noreturn]] void refuse(const QString& text)
{
    throw Refusal(Outcome::refused(QStringLiteral("提示"), text, MsgIcon::Information));
}

// The customer's meters and, among them, those a business can act on, both locked, so that no other desk
// changes them before the step is done.
struct LockedMeters {
    QStringList meters, candidates;
    MeterChoice choice = MeterChoice::Any;
    // Any never yields a non-candidate, because its candidates equal its meters, so only the two
    // narrowing choices need texts.
    QString notCandidateText(const QString& meter) const
    {
        return choice == MeterChoice::InService ? suspendedMeterText(meter) : notSuspendedMeterText(meter);
    }
    QString noCandidateText() const
    {
        return choice == MeterChoice::InService ? noMeterInServiceText() : noSuspendedMeterText();
    }
};
LockedMeters lockedMeters(Step& step, const QString& customer, MeterChoice choice)
{
    const QString lock = rowLock(step);
    LockedMeters m;
    m.choice = choice;
    // The customer's reading rows are locked first, and the unfiltered list decides whether
    // narrowing applies.
    m.meters = customerMetersOf(step, customer, MeterChoice::Any, lock);
    m.candidates = m.meters;
    if (narrowed(choice, m.meters)) {
        // The stock rows that tell a suspended meter too.
        if (!lock.isEmpty())
            step.exec(QStringLiteral("select id from E_水表信息 where 水表编号 in (select 水表编号 from G_抄表信息 where 用户编号=?)") +
                          lock,
                      {trimBlanks(customer)});
        // Read without the lock text, since both the reading rows and the stock rows are already
        // locked.
        m.candidates = customerMetersOf(step, customer, choice);
    }
    return m;
}

// The meter an order that `named` (possibly none, or one the business cannot act on) takes: `chosen`, else
// the only candidate; a customer without a meter leaves the order as it is.
QString takeMeter(const LockedMeters& m, const QString& named, const QString& chosen)
{
    // A chosen meter must pass two checks: it is the customer's, and it is one the business can
    // act on.
    const QString meter = trimBlanks(chosen);
    if (!meter.isEmpty()) {
        if (!m.meters.contains(meter))
            refuse(notCustomersMeterText(meter));
        if (!m.candidates.contains(meter))
            refuse(m.notCandidateText(meter));
        return meter;
    }
    // A single candidate is taken without asking, even when a different meter was named.
    if (m.candidates.size() == 1)
        return m.candidates.first();
    // A customer without any real meter keeps whatever the order named, possibly nothing.
    if (m.meters.isEmpty())
        return named;
    // For example, meters {A} and no candidates refuses with A's own text; meters {A,B} and none
    // refuses with the general text.
    if (m.candidates.isEmpty())
        refuse(m.meters.size() == 1 ? m.notCandidateText(m.meters.first()) : m.noCandidateText());
    // Several candidates and nothing named or chosen: the clerk must pick.
    if (named.isEmpty())
        refuse(chooseMeterText());
    // Callers reach this only with a named meter that is not a candidate, so the text says whether
    // it is still the customer's at all.
    refuse(m.meters.contains(named) ? m.notCandidateText(named) : notCustomersMeterText(named));
}

// The order's stored meter and whether its survey has read it.
struct NamedMeter {
    QString meter;
    bool surveyed = false;
};
template <class Db>
NamedMeter namedMeter(Db& db, const OrderMeterColumn& where, const QVariant& id, QString* customer = nullptr)
{
    // Only a column with a survey state reads 执行情况, which then becomes the third select column.
    const bool survey = !where.surveyState.isEmpty();
    QSqlQuery q = db.exec(QStringLiteral("select %1, 用户编号%3 from %2 where id=?")
                              .arg(where.column, where.table, survey ? QStringLiteral(", 执行情况") : QString()),
                          {id});
    // An unknown id gives an empty meter, not surveyed, and leaves customer untouched.
    if (!q.next())
        return {};
    NamedMeter n{q.value(0).isNull() ? QString() : trimBlanks(q.value(0).toString())};
    if (customer)
        *customer = trimBlanks(q.value(1).toString());
    // For survey state 待勘查, an order in 待入库 with a stored meter counts as surveyed.
    n.surveyed = survey && !n.meter.isEmpty() && trimBlanks(q.value(2).toString()) != where.surveyState;
    return n;
}
}  // namespace

QString orderMeter(Step& step, const QString& customer, const QString& named, MeterChoice choice)
{
    // A new application has no stored meter, so the caller's choice is passed as chosen.
    return takeMeter(lockedMeters(step, customer, choice), QString(), named);
}

QString orderRowMeter(Step& step, const OrderMeterColumn& where, const QVariant& id, const QString& customer,
                      const QString& chosen)
{
    const LockedMeters m =
        lockedMeters(step, customer, where.suspendedOnly ? MeterChoice::Suspended : MeterChoice::Any);
    const NamedMeter named = namedMeter(step, where, id);
    // A stored meter that is still a candidate wins over any new choice.
    if (!named.meter.isEmpty() && m.candidates.contains(named.meter))
        return named.meter;
    // Its survey's reading is that meter's, never another's.
    if (named.surveyed)
        refuse(surveyedMeterGoneText(named.meter));
    const QString meter = takeMeter(m, named.meter, chosen);
    // The row is rewritten only when the meter changed; an empty result is stored as NULL.
    if (meter != named.meter)
        step.exec(QStringLiteral("update %1 set %2=? where id=?").arg(where.table, where.column),
                  {meter.isEmpty() ? QVariant() : QVariant(meter), id});
    return meter;
}

OrderMeterView orderMeterView(Connection& connection, const OrderMeterColumn& where, const QVariant& id)
{
    QString customer;
    const NamedMeter named = namedMeter(connection, where, id, &customer);
    // A surveyed order shows its stored meter with nothing to choose, even if the meter has left
    // the customer.
    if (named.surveyed)
        return {named.meter, {}};
    const QStringList candidates =
        applicationMeters(connection, customer, where.suspendedOnly ? MeterChoice::Suspended : MeterChoice::Any);
    if (candidates.contains(named.meter))
        return {named.meter, {}};
    if (candidates.size() == 1)
        return {candidates.first(), {}};
    // No candidate: the stored meter is kept only for a customer without any meter; otherwise
    // nothing is shown.
    if (candidates.isEmpty())
        return {customerMeters(connection, customer).isEmpty() ? named.meter : QString(), {}};
    return {QString(), candidates};
}

MeterRows registerRows(const QString& customer, const QString& meter, const QString& alias)
{
    // With alias G, the result is "G.用户编号=? and G.水表编号=?"; without a meter, only the customer is
    // matched.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    if (meter.isEmpty())
        return {QStringLiteral("%1用户编号=?").arg(a), {customer}};
    return {QStringLiteral("%1用户编号=? and %1水表编号=?").arg(a), {customer, meter}};
}

MeterRows carriedRows(const QString& customer, const QString& meter)
{
    if (meter.isEmpty())
        return {QStringLiteral("用户编号=?"), {customer}};
    // Besides the meter's own row, any row of the customer matches when the customer has no other
    // reading meter, so a single-meter customer's row matches whatever meter number it holds.
    return {QStringLiteral("用户编号=? and (水表编号=? or not exists (select 1 from G_抄表信息 o "
                           "where o.用户编号=K_水表示数.用户编号 and o.水表编号<>?))"),
            {customer, meter, meter}};
}

void addMissingCarriedRow(Step& step, const QString& customer, const QString& meter)
{
    if (meter.isEmpty())
        return;
    const MeterRows carried = carriedRows(customer, meter);
    // An existing carried row ends the step without a lock.
    if (step.scalar(QStringLiteral("select count(*) from K_水表示数 where ") + carried.where, carried.params).toInt() > 0)
        return;
    // Plan submission adds missing rows too: the two wait for each other, and the insert below looks again.
    if (!rowLock(step).isEmpty())
        step.exec(QStringLiteral("lock table K_水表示数 in share row exclusive mode"));
    // Reads the meter's reading row and passes the carried where clause so the helper can check
    // again for an existing row.
    reading::addMissingCarriedRows(step, QStringLiteral("G.用户编号"), QStringLiteral("G.水表编号"),
                                   QStringLiteral("from G_抄表信息 G where G.用户编号=? and G.水表编号=?"), carried.where,
                                   QVariantList{customer, meter} + carried.params);
}

QString orderCustomerNo(const QString& orderText)
{
    const QString s = trimBlanks(orderText);
    const int first = s.indexOf(QLatin1Char('-'));
    if (first < 0)
        return QString();
    const int second = s.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0)
        return QString();
    // "P-123-5" gives "123"; text with fewer than two dashes gives an empty string.
    return s.mid(first + 1, second - first - 1);
}

const QStringList& searchKeys()
{
    static const QStringList keys{QStringLiteral("户主姓名"), QStringLiteral("家庭住址"), QStringLiteral("联系电话"),
                                  QStringLiteral("联系人"), QStringLiteral("用户编号")};
    return keys;
}

std::optional<SearchQuery> customerSearchQuery(const QString& key, const QString& value, bool exact)
{
    // The key is spliced into the SQL text, so only the listed column names are accepted; any
    // other key yields no query.
    if (!searchKeys().contains(key))
        return std::nullopt;
    // Neither select has an order: the pages follow the customers' (and reading records') surrogate ids,
    // which an update does not move and the primary keys serve.
    if (exact) {
        const QString where = QStringLiteral("%1=?").arg(key);
        return SearchQuery{QStringLiteral("select * from H_用户信息 where ") + where,
                           {value},
                           PagedSelect::wholeTable(QStringLiteral("H_用户信息"), where, {value})};
    }
    const QString columns = QStringLiteral(
        "H_用户信息.用户编号, H_用户信息.户主姓名, H_用户信息.联系人, H_用户信息.联系电话, H_用户信息.家庭住址");
    const QString tables = QStringLiteral("H_用户信息, G_抄表信息");
    // A customer with several reading rows appears once per row; rows marked 销户 are left out.
    const QString where = QStringLiteral("H_用户信息.%1 like ? and H_用户信息.用户编号=G_抄表信息.用户编号 "
                                         "and not(G_抄表信息.水表编号='销户')")
                              .arg(key);
    // The value is wrapped for a contains match: 张 becomes %张%.
    const QVariantList params{QLatin1Char('%') + value + QLatin1Char('%')};
    return SearchQuery{QStringLiteral("select %1 from %2 where %3").arg(columns, tables, where),
                       params,
                       {columns, tables, where, params,
                        {PagedSelect::id(QStringLiteral("H_用户信息")), PagedSelect::id(QStringLiteral("G_抄表信息"))}}};
}

PagedSelect emptyCustomerList()
{
    // Selects only customers whose 用户编号 is null.
    return PagedSelect::wholeTable(QStringLiteral("H_用户信息"), QStringLiteral("用户编号 is null"));
}

PagedSelect orderListById(const QString& table, const QString& columns, const QString& where)
{
    const QString row = QLatin1String(kOrderRowColumn);
    // Pages are keyed on id, which the list also shows under kOrderRowColumn.
    return {QStringLiteral("id as %1,").arg(row) + columns, table, where, {}, {{QStringLiteral("id"), row, false, false}}};
}

QString staffSql(const QString& rightColumn)
{
    // Only the two right columns the steps name.
    const QString column = rightColumn == QStringLiteral("施工人员") ? rightColumn : QStringLiteral("勘察人员");
    return QStringLiteral("select 职工姓名 from A_职工信息 where %1='1'").arg(column);
}

void requireTextsFit(Step& step, const QString& table, std::initializer_list<TextForColumn> texts)
{
    // Each text is checked against its column's width; the label defaults to the column name.
    for (const TextForColumn& t : texts)
        fields::requireFits(step, table, QString::fromUtf8(t.column), t.value,
                            QString::fromUtf8(t.label ? t.label : t.column));
}

QString requireApplicationDate(const QString& typed)
{
    // Parses the typed date, refuses it if bad, and returns it in the stored text form.
    return dateText(fields::requireDate(typed, QStringLiteral("申请日期")));
}

void advanceOrder(Step& step, const QString& table, const QString& kind, const QString& set, const QVariantList& values,
                  const QString& orderNo, const QString& state, const QVariant& rowId)
{
    const ChosenOrder row = chosenOrder(step, table, rowId, orderNo, state, kind);
    // A number with no row in the expected state leaves the step without a change.
    if (row.id.isValid())
        moveOrderRow(step, table, set, values, row.id, state);
}

void requireApplicable(Step& step, const QString& orderNo, const QString& customer, const QString& meter,
                       bool meterOrders)
{
    // The order number must first agree with the customer, then be unused, and, for meter
    // businesses, the meter must have no open order.
    if (const auto problem = orderNoCustomerProblem(orderNo, customer))
        refuse(*problem);
    requireOrderNoFree(step, customer, orderNo);
    if (meterOrders)
        requireNoOpenMeterOrder(step, customer, meter);
}

Outcome applyOrder(Connection& connection, const QString& table, const FaultApplication& a, const QString& meterColumn,
                   MeterChoice choice)
{
    if (anyEmpty({a.kind, a.reason}))
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"),
                                MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, table,
                        {{trimBlanks(a.orderNo), "传票号"}, {trimBlanks(a.owner.owner), "户主姓名"},
                         {trimBlanks(a.owner.contact), "联系人"}, {trimBlanks(a.owner.phone), "联系电话"},
                         {trimBlanks(a.owner.address), "联系地址"}, {trimBlanks(a.kind), "申请种类"},
                         {trimBlanks(a.reason), "申请理由"}});
        const QString date = requireApplicationDate(a.date);
        const QString meter = orderMeter(step, a.customer, a.meter, choice);
        requireApplicable(step, a.orderNo, a.customer, meter, true);
        // meterColumn gives the table's own meter column, and each new order starts in 待勘查.
        step.exec(QStringLiteral("insert into %1 (传票号, 用户编号, 申请日期, 户主姓名, 联系人, 联系电话, 联系地址, 申请种类, "
                                 "申请理由, %2, 执行情况) values (?,?,?,?,?,?,?,?,?,?,'待勘查')")
                      .arg(table, meterColumn),
                  {trimBlanks(a.orderNo), trimBlanks(a.customer), date, trimBlanks(a.owner.owner),
                   trimBlanks(a.owner.contact), trimBlanks(a.owner.phone), trimBlanks(a.owner.address),
                   trimBlanks(a.kind), trimBlanks(a.reason), meter.isEmpty() ? QVariant() : QVariant(meter)});
    });
}

Outcome buildOrder(Connection& connection, const QString& table, const QString& kind, const QString& orderNo,
                   const QString& fitter, const QVariant& rowId)
{
    if (anyEmpty({orderNo, fitter}))
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("你没有选择传票号或者确认施工人员!"), MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        // Only an order in 待施工 moves on, taking the fitter and the state 待入库.
        advanceOrder(step, table, kind, QStringLiteral("施工人员=?, 执行情况='待入库'"), {trimBlanks(fitter)},
                     trimBlanks(orderNo), QStringLiteral("待施工"), rowId);
    });
}

Outcome archiveOrder(Connection& connection, const QString& table, const QString& kind, const BusinessArchive& a,
                     const ArchiveEffect& agreed, const ArchiveEffect& refused)
{
    if (anyEmpty({a.orderNo, a.decision, a.remark}))
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("你的有关设置还没有完成,请检查并设置完整"),
                                MsgIcon::Information);
    const QString orderNo = trimBlanks(a.orderNo);
    const QString remark = trimBlanks(a.remark);
    const QString waiting = QStringLiteral("待入库");
    return runRefusable(connection, [&](Step& step) {
        const ChosenOrder row = chosenOrder(step, table, a.rowId, orderNo, waiting, kind);
        if (!row.id.isValid())
            return;  // nothing of this number waits for its archive
        // Any decision other than 同意 refuses the archive: the remark is stored with 未入库 and the
        // optional refused effect runs.
        if (trimBlanks(a.decision) != QStringLiteral("同意")) {
            moveOrderRow(step, table, QStringLiteral("执行情况='未入库', 执行说明=?"), {remark}, row.id, waiting);
            if (refused)
                refused(step, row);
            return;
        }
        // Everything comes from the order, never from the editable customer box.
        if (row.customer.isEmpty())
            throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
        // The state moves before the effect runs, and the latest order number is stored only after
        // the effect succeeds.
        moveOrderRow(step, table, QStringLiteral("执行情况='已入库', 执行说明=?"), {remark}, row.id, waiting);
        agreed(step, row);
        storeLatestOrder(step, row.customer, orderNo);
    });
}

}  // namespace quorvel::business
