#include "stock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

#include "plan_tables.h"
#include "settled_rows.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"
#include "settled_rows.h"

namespace quorvel::invoice {

namespace {

// The stock's columns where `condition` holds, by number, or in table order when `ordered` is false; the
// id tells equal numbers apart.
PagedSelect stockSelect(const QString& condition, const QVariantList& params = {}, bool ordered = true)
{
    const PageKey id{QStringLiteral("id"), QString(), false, false};
    QList<PageKey> order{id};
    if (ordered)
        order.prepend({QStringLiteral("票据编号"), QStringLiteral("票据编号")});
    return {QStringLiteral("票据编号,票据状态,打印用户"), QStringLiteral("M_票据状态"), condition, params, order};
}

}  // namespace

void lockStock(Step& step, const Connection& connection)
{
    if (connection.backend() == Backend::Postgres)
        step.exec(QStringLiteral("lock table M_票据状态 in exclusive mode"));
}

PagedSelect stockList(bool ordered)
{
    return stockSelect(QStringLiteral("not(票据状态='作废')"), {}, ordered);
}

PagedSelect fullStockList() { return stockSelect(QString()); }

PagedSelect statelessStock() { return stockSelect(QStringLiteral("票据状态 is null"), {}, false); }

PagedSelect stockByState(const QString& state) { return stockSelect(QStringLiteral("票据状态=?"), {state}); }

PagedSelect freeOrAllocated(bool ordered)
{
    return stockSelect(QStringLiteral("票据状态='未用' or 票据状态='未打印'"), {}, ordered);
}

IntakeResult intakeTickets(Connection& connection, const QString& startText, const QString& endText)
{
    const QString startTrim = trimBlanks(startText);
    const QString endTrim = trimBlanks(endText);
    if (startTrim.isEmpty() || endTrim.isEmpty())
        return {Outcome::refused(kTipCaption, QStringLiteral("你还没有输入票据的起始号码或者终止号码!"))};
    const auto start = quorvel::wholeNumber(startTrim);
    const auto end = quorvel::wholeNumber(endTrim);
    if (!start)
        return {Outcome::failed(quorvel::notIntegerText(startTrim))};
    if (!end)
        return {Outcome::failed(quorvel::notIntegerText(endTrim))};
    // The column's own precision: a longer number would overflow on the server and be kept on the embedded backend.
    for (const auto& [value, label] : {std::pair{*start, QStringLiteral("开始票号")}, std::pair{*end, QStringLiteral("终止票号")}}) {
        const QString tooLong = fields::digitsProblem(connection, QStringLiteral("M_票据状态"), QStringLiteral("票据编号"), value, label);
        if (!tooLong.isEmpty())
            return {Outcome::refused(kTipCaption, tooLong)};
    }
    if (*end < *start)
        return {Outcome::refused(kTipCaption, QStringLiteral("你还没有输入票据的起始号码应该比终止号码小,请重新输入!"))};

    bool overlap = false;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            lockStock(step, connection);
            if (step.exec(QStringLiteral("select 票据编号 from M_票据状态 where 票据编号>=? and 票据编号<=?"),
                          {*start, *end})
                    .next()) {
                overlap = true;
                return;
            }
            // The whole range in one statement.
            step.exec(QStringLiteral("with recursive n(x) as (select cast(? as bigint) union all "
                                     "select x+1 from n where x<?) "
                                     "insert into M_票据状态(票据编号,票据状态) select x,'未用' from n"),
                      {*start, *end});
        },
        &error);
    if (!ok)
        return {Outcome::failed(error)};
    if (overlap)
        return {Outcome::refused(kTipCaption, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!")), true};
    return {Outcome::ok()};
}

Outcome changeTicketState(Connection& connection, const QString& state, const QString& startText,
                          const QString& endText)
{
    const QString newState = trimBlanks(state);
    const QString startTrim = trimBlanks(startText);
    const QString endTrim = trimBlanks(endText);
    if (newState.isEmpty())
        return Outcome::refused(kTipCaption, QStringLiteral("你还没有选择票据状态!"));
    if (endTrim.isEmpty() || startTrim.isEmpty())
        return Outcome::refused(kTipCaption, QStringLiteral("你还没有输入票据的起始号码或者终止号码!"));
    const auto start = quorvel::wholeNumber(startTrim);
    const auto end = quorvel::wholeNumber(endTrim);
    if (!end)
        return Outcome::failed(quorvel::notIntegerText(endTrim));
    if (!start)
        return Outcome::failed(quorvel::notIntegerText(startTrim));
    if (*end < *start)
        return Outcome::refused(kTipCaption, QStringLiteral("你还没有输入票据的起始号码应该比终止号码小,请重新设置!"));
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            step.exec(QStringLiteral("update M_票据状态 set 票据状态=? where 票据编号>=? and 票据编号<=?"),
                      {newState, *start, *end});
            if (newState == QStringLiteral("未用"))
                step.exec(QStringLiteral("update M_票据状态 set 打印用户=NULL where 票据编号>=? and 票据编号<=?"),
                          {*start, *end});
        },
        &error);
    return ok ? Outcome::ok() : Outcome::failed(error);
}

AllocationResult allocateTickets(Connection& connection, const AllocationInput& in)
{
    const QString plan = trimBlanks(in.plan);
    const QString master = trimBlanks(in.master);
    const QString manager = trimBlanks(in.manager);
    const QString first = trimBlanks(in.first);
    const QString last = trimBlanks(in.last);
    auto refused = [](const QString& text) { return AllocationResult{Outcome::refused(kTipCaption, text)}; };

    const QString missingPlanOrMaster = QStringLiteral("你还没有选择等待分配票号的计划或者要分配的总表名称!");
    switch (in.mode) {
    case AllocationMode::Plan:
        if (plan.isEmpty())
            return refused(missingPlanOrMaster);
        break;
    case AllocationMode::Master:
        if (plan.isEmpty() || master.isEmpty())
            return refused(missingPlanOrMaster);
        break;
    case AllocationMode::Range:
        if (plan.isEmpty() || master.isEmpty() || first.isEmpty() || last.isEmpty())
            return refused(QStringLiteral("还有一些条件你没有设置，请选择全了再提交!"));
        break;
    case AllocationMode::Manager:
        if (plan.isEmpty() || manager.isEmpty())
            return refused(QStringLiteral("你还没有选择等待分配票号的计划或者要分配的总表的管理员!"));
        break;
    }
    if (!reading::isValidPlanName(plan))
        return {Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan))};
    const QString t = reading::customerTable(plan);
    std::optional<qlonglong> from, to;
    if (in.mode == AllocationMode::Range) {
        from = quorvel::wholeNumber(first);
        to = quorvel::wholeNumber(last);
        if (!from)
            return {Outcome::failed(quorvel::notIntegerText(first))};
        if (!to)
            return {Outcome::failed(quorvel::notIntegerText(last))};
    }
    const QString order = QStringLiteral(" order by 所属总表,所属账本,本组序号,用户编号,水表编号");
    const QString byManager =
        QStringLiteral("所属总表 in (select 总表名称 from D_总表信息 where 管理人员=?)");

    int tag = 0;
    const Outcome outcome = runRefusable(
            connection,
            [&](Step& step) {
                // The plan row first, as submission and deletion take it, then the stock.
                if (const QString closed = reading::lockedPlanRefusal(connection, step, plan); !closed.isEmpty())
                    throw Refusal(Outcome::refused(kTipCaption, closed));
                lockStock(step, connection);
                auto any = [&](const QString& where, const QVariantList& p) {
                    return step.exec(QStringLiteral("select 用户编号 from %1 where %2").arg(t, where), p).next();
                };
                QString customersWhere;
                QVariantList customersParams;
                QString shortText = QStringLiteral("库存票据不足!");
                // Settled and not yet numbered: a printed bill, paid perhaps with no number typed, keeps its own.
                const QString unallocated = QStringLiteral("票据状态='%1'").arg(reading::kBillUnallocated);
                switch (in.mode) {
                case AllocationMode::Plan:
                    if (any(reading::unsettledWhere() + QStringLiteral(" or not(票据编号 is null)"), {}))
                        throw Refusal(Outcome::refused(kTipCaption, QStringLiteral(
                            "该计划下还有一些总表下的用户没有结算费用或者已经分配票据,不好按此功能分配票据!")));
                    customersWhere = unallocated;
                    break;
                case AllocationMode::Master:
                    if (any(QStringLiteral("所属总表=? and ") + reading::unsettledWhere(), {master}))
                        throw Refusal(Outcome::refused(kTipCaption, QStringLiteral("计划[") + plan + QStringLiteral("]下的总表[") + master +
                                              QStringLiteral("]数据还没有结算,不好分配打印!")));
                    if (any(QStringLiteral("所属总表=? and 票据状态='未打印'"), {master}))
                        throw Refusal(Outcome::refused(kTipCaption, QStringLiteral("计划[") + plan + QStringLiteral("]下的总表[") + master +
                                              QStringLiteral("]已经分配票据!")));
                    customersWhere = QStringLiteral("所属总表=? and ") + unallocated;
                    customersParams = {master};
                    break;
                case AllocationMode::Range:
                    if (any(QStringLiteral("所属总表=? and 本组序号>=? and 本组序号<=? and 票据状态='未打印'"),
                            {master, *from, *to}))
                        throw Refusal(Outcome::refused(kTipCaption, QStringLiteral("计划[") + plan + QStringLiteral("]下的总表[") + master +
                                              QStringLiteral("]中的本组序号在[") + first + QStringLiteral("]---[") +
                                              last + QStringLiteral("]的用户已经分配票据!")));
                    customersWhere = QStringLiteral("所属总表=? and 本组序号>=? and 本组序号<=? and 票据状态='未分配'");
                    customersParams = {master, *from, *to};
                    shortText = QStringLiteral("库存票据不足，请加入票据!");
                    break;
                case AllocationMode::Manager:
                    if (any(byManager + QStringLiteral(" and 票据状态='未打印'"), {manager}))
                        throw Refusal(Outcome::refused(kTipCaption, QStringLiteral("计划[") + plan + QStringLiteral("]下管理员[") + manager +
                                              QStringLiteral("]管理下的一部分总表用户已经分配,不可以使用本功能分配票据!")));
                    customersWhere = byManager + QStringLiteral(" and 票据状态='未分配'");
                    customersParams = {manager};
                    break;
                }
                // A bill row each: a customer with two meters has two rows, and gets two numbers.
                QStringList customers, meters;
                QSqlQuery rows =
                    step.exec(QStringLiteral("select 用户编号,水表编号 from %1 where %2%3").arg(t, customersWhere, order),
                              customersParams);
                while (rows.next()) {
                    customers << trimBlanks(rows.value(0).toString());
                    meters << rows.value(1).toString();
                }
                QList<QVariant> numbers;
                QSqlQuery free = step.exec(
                    QStringLiteral("select 票据编号 from M_票据状态 where 票据状态='未用' order by 票据编号"));
                while (numbers.size() < customers.size() && free.next())
                    numbers << free.value(0);
                free.finish();
                if (numbers.size() < customers.size()) {
                    throw Refusal(Outcome::refused(kTipCaption, shortText), 1);
                }
                // One prepared statement each, reused: every bill row has a number of its own.
                QSqlQuery row(step.database());
                row.prepare(QStringLiteral("update %1 set 票据编号=?,票据状态='未打印' where %2")
                                .arg(t, reading::customerMeterWhere()));
                QSqlQuery ticket(step.database());
                ticket.prepare(QStringLiteral("update M_票据状态 set 打印用户=?,票据状态='未打印' where 票据编号=?"));
                for (int i = 0; i < customers.size(); ++i) {
                    row.bindValue(0, numbers[i]);
                    row.bindValue(1, customers[i]);
                    row.bindValue(2, meters[i]);
                    if (!row.exec())
                        throw DbError(row.lastError().text());
                    ticket.bindValue(0, customers[i]);
                    ticket.bindValue(1, numbers[i]);
                    if (!ticket.exec())
                        throw DbError(ticket.lastError().text());
                }
            },
            &tag);
    return {outcome, tag == 1};
}

void releasePlanTickets(Step& step, const QString& plan)
{
    // A printed bill keeps its number: it may have been paid at the cash desk.
    step.exec(QStringLiteral("update M_票据状态 set 票据状态='未用',打印用户=NULL from (select 票据编号,用户编号 from %1 "
                             "where 票据编号 is not null and (票据状态 is null or not(%2))) X "
                             "where X.票据编号=M_票据状态.票据编号 and X.用户编号=M_票据状态.打印用户 and "
                             "M_票据状态.票据状态 in ('已分配','未打印')")
                  .arg(reading::customerTable(plan), reading::printedWhere()));
}

}  // namespace quorvel::invoice
