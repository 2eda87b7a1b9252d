#include "numbering.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

#include "lock_list.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/texts.h"
#include "settled_rows.h"
#include "stock.h"

namespace quorvel::invoice {

namespace {

const QString kTip = QStringLiteral("提示");
const QString kWorkList = QStringLiteral("TEMTABLE");

struct GroupCondition {
    QString where;
    QVariantList params;
    QString fillOrder;
};

// The fill orders end in the customer and the meter: the two bills of a customer at one position get
// the same numbers on both backends.
GroupCondition conditionOf(const NumberingGroup& g)
{
    switch (g.mode) {
    case NumberingMode::Ledger:
        return {QStringLiteral("所属总表=? and 所属账本=?"), {trimBlanks(g.master), trimBlanks(g.book)},
                QStringLiteral("本组序号,用户编号,水表编号")};
    case NumberingMode::Sequence:
        return {QStringLiteral("所属总表=? and 所属账本=? and 本组序号 between ? and ?"),
                {trimBlanks(g.master), trimBlanks(g.book), quorvel::wholeNumber(g.first).value_or(0),
                 quorvel::wholeNumber(g.last).value_or(0)},
                QStringLiteral("本组序号,用户编号,水表编号")};
    case NumberingMode::Manager:
        break;
    }
    return {QStringLiteral("管理人员=?"), {trimBlanks(g.manager)}, QStringLiteral("所属总表,所属账本,本组序号,用户编号,水表编号")};
}

// Rows from `fromId` on whose number is not free in the stock ("未用"; the group's own numbers were freed
// when the numbering started), or, with `repeats`, repeats a number given to an earlier row.
QString missingFrom(bool repeats = true)
{
    // The two tests stay apart so that each one is a plain anti-join or semi-join: inside an "or" the
    // server looks the whole stock over again for every group.
    QString ids = QStringLiteral("select x.ID from TEMTABLE x where not exists (select 1 from M_票据状态 m where "
                                 "m.票据编号=x.PJBH and m.票据状态='未用')");
    if (repeats)
        ids += QStringLiteral(" union all select x.ID from TEMTABLE x where exists (select 1 from TEMTABLE d where "
                              "d.PJBH=x.PJBH and d.ID<x.ID)");
    return QStringLiteral("select t.YHBH,t.PJBH,t.ID from TEMTABLE t where t.ID>=? and t.ID in (%1) order by t.ID")
        .arg(ids);
}

struct Gap {
    int id = 0;         // 0: no number is missing
    qlonglong number = 0;
    bool taken = false; // the number is in the stock but given to someone else or void
};

// `distinct`: the list's numbers are known not to repeat, so only the stock is looked at.
Gap firstMissing(Step& step, int fromId, bool distinct = false)
{
    QSqlQuery q = step.exec(missingFrom(!distinct), {fromId});
    Gap gap;
    if (!q.next())
        return gap;
    gap.id = q.value(2).toInt();
    gap.number = q.value(1).toLongLong();
    q.finish();
    gap.taken = step.exec(QStringLiteral("select 1 from M_票据状态 where 票据编号=?"), {gap.number}).next();
    return gap;
}

// The master meters of the group's settled rows (read by `settledRows`), and those among them that
// settlement has not entered in the plan's lock list: a manager's group spans master meters, and only the
// bills of settled ones are numbered.
struct GroupMasters {
    int settled = 0;
    QStringList unsettled;
};
GroupMasters groupMasters(Step& step, const QString& plan, const QString& settledRows, const QVariantList& params)
{
    const QString locks =
        step.lookup(QStringLiteral("select %1 from J_抄表计划 where 计划名称=?").arg(reading::lockColumn(reading::LockList::Settled)),
                    {plan})
            .value(0)
            .toString();
    QSet<QString> seen;
    GroupMasters masters;
    QSqlQuery q = step.exec(settledRows, params);
    while (q.next()) {
        if (q.value(0).isNull() || seen.contains(q.value(0).toString()))
            continue;
        seen.insert(q.value(0).toString());
        ++masters.settled;
        if (!reading::isLocked(locks, q.value(0).toString()))
            masters.unsettled << q.value(0).toString();
    }
    return masters;
}

// Why a number the stock holds cannot be given: the clerk would not see it in the missing-number list.
QString takenText(qlonglong number)
{
    return QStringLiteral("票据[%1]已经分配给其他用户或者已经作废,不能再用!").arg(number);
}

const int kTagChanged = 2;

[[noreturn]] void groupChanged()
{
    throw Refusal(Outcome::refused(kTip, QStringLiteral("这组用户的票据已经在其他地方重新设置,请重新出票!")),
                  kTagChanged);
}

// The bill row of a work-list row X in plan table `t`: on the embedded backend the row it was filled from,
// on the server the customer's row of that meter (a customer with two meters has two bills).
QString billOfListRow(bool embedded, const QString& t)
{
    return embedded ? QStringLiteral("X.RID=%1.rowid and X.YHBH=%1.用户编号").arg(t)
                    : QStringLiteral("X.YHBH=%1.用户编号 and X.SBBH is not distinct from %1.水表编号").arg(t);
}

// The group's rows must still be as the numbering left them ("未分配", number 0): another desk may have
// numbered the group since. Returns the number of rows.
int requireGroupWaiting(Step& step, bool embedded, const QString& t)
{
    const int rows = step.scalar(QStringLiteral("select count(*) from TEMTABLE")).toInt();
    const int waiting = step.scalar(QStringLiteral("select count(*) from TEMTABLE X where exists (select 1 from %1 where %2 "
                                                   "and %1.票据状态='未分配' and %1.票据编号=0)")
                                        .arg(t, billOfListRow(embedded, t)))
                            .toInt();
    if (waiting != rows)
        groupChanged();
    return rows;
}

// A plan another desk submitted or deleted since the window listed it gets no numbers.
void refuseClosedPlan(Connection& connection, Step& step, const QString& plan)
{
    if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
        throw Refusal(Outcome::refused(kTip, closed), kTagChanged);
}

[[noreturn]] void stockChanged()
{
    throw Refusal(Outcome::refused(kTip, QStringLiteral("库存票据已经在其他地方变动,请重新出票!")), kTagChanged);
}

// Gives the stock numbers of the work list, whose numbers do not repeat, to its customers; returns how many
// of the list's numbers the stock gave, which is fewer when one is not free. A number the stock holds twice
// changes two rows but counts once.
int takeStock(Step& step, bool embedded)
{
    // The state is kept out of the choice of index: the unused stock is large, the group's numbers few. The
    // offset keeps SQLite from reading the whole stock through the list's index.
    const QString numbers = embedded ? QStringLiteral("select PJBH,YHBH from TEMTABLE limit -1 offset 0")
                                     : QStringLiteral("select PJBH,min(YHBH) as YHBH from TEMTABLE group by PJBH");
    // SQLite would take the state's index for a plain comparison and walk the whole unused stock; the server
    // needs the plain comparison to use its index at all.
    const QString unused = embedded ? QStringLiteral("coalesce(M_票据状态.票据状态,'')='未用'")
                                    : QStringLiteral("M_票据状态.票据状态='未用'");
    const QString take = QStringLiteral("update M_票据状态 set 打印用户=X.YHBH,票据状态='已分配' from (%1) X where "
                                        "X.PJBH=M_票据状态.票据编号 and %2 returning 票据编号")
                             .arg(numbers, unused);
    if (!embedded)
        return step.scalar(QStringLiteral("with given as (%1) select count(distinct 票据编号) from given").arg(take)).toInt();
    QSqlQuery given = step.exec(take);
    QSet<qlonglong> distinct;
    while (given.next())
        distinct.insert(given.value(0).toLongLong());
    return int(distinct.size());
}

// Numbers the bills of the work list that `which` (with `params`) still finds, each row its own; every one
// must be.
void numberBills(Step& step, bool embedded, const QString& t, const QString& which, const QVariantList& params,
                 int rows)
{
    step.exec(QStringLiteral("update %1 set 票据编号=X.PJBH,票据状态='未打印' from TEMTABLE X where %2 and %3")
                  .arg(t, billOfListRow(embedded, t), which),
              params);
    if (step.rowsAffected() != rows)
        groupChanged();
}

int workListRows(Step& step)
{
    return step.scalar(QStringLiteral("select count(*) from TEMTABLE")).toInt();
}

// Numbers the rows a step before left waiting, which must still be so, from the work list.
void finish(Step& step, const Connection& connection, const QString& t)
{
    const bool embedded = connection.backend() == Backend::Sqlite;
    const int rows = workListRows(step);
    numberBills(step, embedded, t, QStringLiteral("%1.票据状态='未分配' and %1.票据编号=0").arg(t), {}, rows);
    if (takeStock(step, embedded) != rows)
        stockChanged();
    step.exec(QStringLiteral("drop table TEMTABLE"));
}

ListQuery printList(const QString& plan, const QString& where, const QVariantList& params, const QString& order)
{
    if (!reading::isValidPlanName(plan))
        return {};
    const QString table = reading::customerTable(plan);
    QList<PageKey> keys;
    for (const QString& column : order.split(QLatin1Char(','))) keys.append({column, column});
    // One position may hold two rows: their ids tell them apart.
    keys.append(PagedSelect::id());
    return {printColumns() + QStringLiteral(" from %1 where %2 order by %3").arg(table, where, order), params,
            PagedSelect{printColumns().mid(int(qstrlen("select "))), table, where, params, keys}};
}

}  // namespace

QString modeMarker(NumberingMode mode)
{
    switch (mode) {
    case NumberingMode::Ledger:
        return QStringLiteral("PrtTjA");
    case NumberingMode::Sequence:
        return QStringLiteral("PrtTjB");
    case NumberingMode::Manager:
        break;
    }
    return QStringLiteral("PrtTjC");
}

QString printColumns()
{
    return QStringLiteral(
        "select 用户编号,水表编号,用户姓名,所属总表,所属账本,本组序号,始抄表时,终抄表时,上期示数,本期示数,抄表水量,"
        "水费单价,抄表水费,贴补水量,贴补水费,容量水费,水资源费,最小需量,排污水费,上期欠费,滞纳金,本期金额,"
        "开票金额,累积欠费,管理人员,报修电话,收费人员,收费方式,时间跨度,制据日期,票据编号,票据状态,用户状态");
}

ListQuery planPrintList(const QString& plan)
{
    return printList(plan, QStringLiteral("票据状态<>'已打印'"), {}, QStringLiteral("所属总表,所属账本,本组序号"));
}

ListQuery groupPrintList(const NumberingGroup& group)
{
    const GroupCondition c = conditionOf(group);
    // In numbering order, so that the tickets come off the printer in the order of their numbers.
    const QString order = group.mode == NumberingMode::Manager ? QStringLiteral("所属总表,所属账本,本组序号,用户编号,水表编号")
                                                                : QStringLiteral("本组序号,用户编号,水表编号");
    return printList(trimBlanks(group.plan), c.where + QStringLiteral(" and 票据状态<>'已打印'"), c.params, order);
}

ListQuery printedList(const QString& plan)
{
    return printList(plan, QStringLiteral("票据状态='已打印'"), {}, QStringLiteral("所属总表,所属账本,本组序号"));
}

ListQuery unprintedList(const QString& plan)
{
    return printList(plan, QStringLiteral("票据状态='未打印'"), {}, QStringLiteral("所属总表,所属账本,本组序号"));
}

QString missingListSql()
{
    return missingFrom();
}

void dropWorkList(Connection& connection)
{
    connection.runStep([](Step& step) { step.exec(QStringLiteral("drop table if exists TEMTABLE")); });
}

NumberingResult startNumbering(Connection& connection, const NumberingGroup& group, const QString& firstNumber,
                               NumberingState& state)
{
    const QString plan = trimBlanks(group.plan);
    const QString master = trimBlanks(group.mode == NumberingMode::Manager ? QString() : group.master);
    const QString book = trimBlanks(group.book);
    const QString first = trimBlanks(firstNumber);
    const QString lockText =
        QStringLiteral("本期计划下的总表[") + master + QStringLiteral("]还没有进行水费预存结算不可出票!");
    const QString incomplete = QStringLiteral("信息还没有设置完整!");
    const QString noFirst = QStringLiteral("请输入打印的第一张票据编号!");

    NumberingResult result;
    int tag = 0;
    Gap gap;
    result.outcome = runRefusable(
        connection,
        [&](Step& step) {
            auto refuse = [](const QString& caption, const QString& text, int t = 0) {
                throw Refusal(Outcome::refused(caption, text), t);
            };
            // The plan row first, as submission and deletion take it, before the stock and the plan's rows.
            if (reading::isValidPlanName(plan))
                refuseClosedPlan(connection, step, plan);
            // Checks, in the order the clerk meets them.
            if (group.mode != NumberingMode::Manager &&
                !reading::isLocked(step, plan, reading::LockList::Settled, master))
                refuse(QStringLiteral("提示!"), lockText);
            switch (group.mode) {
            case NumberingMode::Ledger:
                if (master.isEmpty() || book.isEmpty())
                    refuse(kTip, QStringLiteral("请选择总表或所属账本!"));
                break;
            case NumberingMode::Sequence: {
                const QString s = trimBlanks(group.first), e = trimBlanks(group.last);
                if (plan.isEmpty() || master.isEmpty() || book.isEmpty() || s.isEmpty() || e.isEmpty())
                    refuse(kTip, incomplete);
                const auto from = quorvel::wholeNumber(s), to = quorvel::wholeNumber(e);
                if (!from)
                    throw DbError(quorvel::notIntegerText(s));
                if (!to)
                    throw DbError(quorvel::notIntegerText(e));
                if (*to < *from)
                    refuse(kTip, QStringLiteral("要打印的最后一位用户的本组序号比要打印的第一位用户的本组序号大!"), 1);
                break;
            }
            case NumberingMode::Manager:
                if (plan.isEmpty() || trimBlanks(group.manager).isEmpty())
                    refuse(kTip, incomplete);
                break;
            }
            if (first.isEmpty())
                refuse(kTip, noFirst);
            const auto f = quorvel::wholeNumber(first);
            if (!f)
                throw DbError(quorvel::notIntegerText(first));
            if (!reading::isValidPlanName(plan))
                throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));

            const QString t = reading::customerTable(plan);
            // A printed bill may be paid at the cash desk: it keeps its state, its number and its stock number,
            // and only the rest of the group is released, reset and numbered. It goes back to the print list
            // only through the print-state revert.
            GroupCondition c = conditionOf(group);
            lockStock(step, connection);
            // The group's settled rows stay as read to the end: a desk booking one of them meanwhile waits for
            // this step, or this one for it (the embedded backend serialises steps already).
            const QString settledRows =
                QStringLiteral("select 所属总表 from %1 where (%2) and %3%4")
                    .arg(t, c.where, reading::settledWhere(),
                         connection.backend() == Backend::Postgres ? QStringLiteral(" for update") : QString());
            // Only settled bills are numbered: a manager's group may hold master meters not settled yet, whose
            // rows keep their state and get no number.
            if (group.mode == NumberingMode::Manager) {
                const GroupMasters masters = groupMasters(step, plan, settledRows, c.params);
                if (masters.unsettled.size() == masters.settled)
                    refuse(kTip, QStringLiteral("本期计划下管理人员[%1]的总表还没有进行水费预存结算不可出票!")
                                     .arg(trimBlanks(group.manager)));
                // Most often every master meter is settled: the group's condition then stays on its index alone.
                c.where += QStringLiteral(" and 所属总表 is not null");
                if (!masters.unsettled.isEmpty()) {
                    c.where += QStringLiteral(" and 所属总表 not in (?%1)")
                                   .arg(QStringLiteral(",?").repeated(masters.unsettled.size() - 1));
                    for (const QString& m : masters.unsettled)
                        c.params << m;
                }
            } else if (connection.backend() == Backend::Postgres) {
                step.exec(settledRows, c.params);
            }
            c.where = QStringLiteral("(%1) and %2 and not (%3)").arg(c.where, reading::settledWhere(), reading::printedWhere());
            // Free the stock numbers bound to the group's rows (their own numbers go when they are numbered
            // again or set waiting). A number set void or printed by hand, or bound to another customer, stays.
            // Driven from the group's numbered rows: the stock is looked up by number, never read through. The
            // state is kept out of the choice of index: through it both backends would walk every number given
            // so far (the server's statistics may still say the stock is all unused).
            step.exec(QStringLiteral("update M_票据状态 set 票据状态='未用',打印用户=NULL from (select 票据编号,用户编号 "
                                     "from %1 where %2 and 票据编号>0) X where X.票据编号=M_票据状态.票据编号 and "
                                     "X.用户编号=M_票据状态.打印用户 and coalesce(M_票据状态.票据状态,'') in ('已分配','未打印')")
                          .arg(t, c.where),
                      c.params);
            // A numbering left waiting on this connection gives way to the new one.
            step.exec(QStringLiteral("drop table if exists TEMTABLE"));
            const bool embedded = connection.backend() == Backend::Sqlite;
            const QString rid = embedded ? QStringLiteral(",RID") : QStringLiteral(",SBBH");
            step.exec(connection.dialect().createTempTable(
                kWorkList, QStringLiteral("YHBH varchar(16), PJBH numeric(18,0), ID integer not null") +
                               (embedded ? QStringLiteral(", RID integer") : QStringLiteral(", SBBH varchar(16)"))));
            step.exec(QStringLiteral("create index ix_temtable_pjbh on TEMTABLE (PJBH)"));
            // SQLite may walk the group by its own index and look each bill up in the list: by its row, never
            // by reading the list through.
            if (embedded)
                step.exec(QStringLiteral("create index ix_temtable_rid on TEMTABLE (RID)"));
            // The numbers go in with the rows: the list is written once.
            QVariantList fill{*f};
            fill += c.params;
            step.exec(QStringLiteral("insert into TEMTABLE(YHBH,ID,PJBH%1) select YHBH,ID,ID-1+cast(? as bigint)%1 from "
                                     "(select 用户编号 as YHBH%2,row_number() over (order by %3) as ID from %4 where %5) R")
                          .arg(rid, embedded ? QStringLiteral(",rowid as RID") : QStringLiteral(",水表编号 as SBBH"), c.fillOrder, t,
                               c.where),
                      fill);
            // A fresh temporary table has no statistics on the server, which then plans the lookups below
            // as if it were tiny.
            if (connection.backend() == Backend::Postgres)
                step.exec(QStringLiteral("analyze TEMTABLE"));
            // The numbers run on from the first one, so none repeats. They are mostly all free: the stock
            // gives them first, and when it gives every one the rows get theirs in the same step; otherwise
            // that is undone and the first missing number sought.
            const int rows = workListRows(step);
            step.exec(QStringLiteral("savepoint numbering"));
            if (takeStock(step, embedded) == rows) {
                step.exec(QStringLiteral("release savepoint numbering"));
                numberBills(step, embedded, t, QStringLiteral("(%1)").arg(c.where), c.params, rows);
                step.exec(QStringLiteral("drop table TEMTABLE"));
                result.finished = true;
            } else {
                step.exec(QStringLiteral("rollback to savepoint numbering"));
                step.exec(QStringLiteral("release savepoint numbering"));
                gap = firstMissing(step, 1, true);
                if (gap.id == 0)
                    stockChanged();
                // The rows wait for the clerk's number, without any; those already waiting are left as they are.
                step.exec(QStringLiteral("update %1 set 票据状态='未分配',票据编号=0 where %2 and (票据状态 is null or "
                                         "票据状态<>'未分配' or 票据编号 is null or 票据编号<>0)")
                              .arg(t, c.where),
                          c.params);
                result.waiting = true;
            }
        },
        &tag);
    if (!result.outcome.done()) {
        result.finished = result.waiting = false;
        result.clearPositions = tag == 1;
        return result;
    }
    if (result.finished) {
        state = NumberingState();
    } else {
        state.waiting = true;
        state.gapId = gap.id;
        state.group = group;
        if (gap.taken)
            result.outcome = Outcome::doneWith(kTip, takenText(gap.number));
    }
    return result;
}

NumberingResult continueNumbering(Connection& connection, const QString& continuationNumber, NumberingState& state)
{
    NumberingResult result;
    if (!state.waiting)
        return result;
    const auto n = quorvel::wholeNumber(continuationNumber);
    if (!n) {
        result.outcome = Outcome::failed(quorvel::notIntegerText(continuationNumber));
        return result;
    }
    const QString plan = trimBlanks(state.group.plan);
    if (!reading::isValidPlanName(plan)) {
        result.outcome = Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        return result;
    }
    const int k = state.gapId;
    Gap gap;
    int tag = 0;
    result.outcome = runRefusable(
        connection,
        [&](Step& step) {
            refuseClosedPlan(connection, step, plan);
            lockStock(step, connection);
            const QString t = reading::customerTable(plan);
            const bool embedded = connection.backend() == Backend::Sqlite;
            if (!embedded)
                step.exec(QStringLiteral("select 1 from TEMTABLE X join %1 on %2 for update of %1").arg(t, billOfListRow(false, t)));
            requireGroupWaiting(step, embedded, t);
            // The gap row and every row after it are numbered again from the typed number.
            step.exec(QStringLiteral("update TEMTABLE set PJBH=ID-?+cast(? as bigint) where ID>=?"), {k, *n, k});
            if (step.exec(QStringLiteral("select 1 from TEMTABLE t where t.ID>=? and exists (select 1 from TEMTABLE d "
                                         "where d.ID<? and d.PJBH=t.PJBH)"),
                          {k, k})
                    .next())
                throw Refusal(Outcome::refused(kTip, QStringLiteral("联接票据编号[%1]开始的票号与本组前面用户的票号重复,"
                                                                    "请重新输入!")
                                                         .arg(*n)));
            // Every number is looked at again: another desk may have taken one since the last step.
            gap = firstMissing(step, 1);
            if (gap.id == 0)
                finish(step, connection, t);
        },
        &tag);
    if (!result.outcome.done()) {
        // The group was numbered again elsewhere, or its plan closed: this numbering is over.
        if (tag == kTagChanged)
            state = NumberingState();
        return result;
    }
    if (gap.id == 0) {
        result.finished = true;
        state = NumberingState();
    } else {
        result.waiting = true;
        state.gapId = gap.id;
        if (gap.taken)
            result.outcome = Outcome::doneWith(kTip, takenText(gap.number));
    }
    return result;
}

}  // namespace quorvel::invoice
