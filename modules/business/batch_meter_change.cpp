#include "batch_meter_change.h"

#include <QSqlQuery>
#include <functional>

#include "carried_rows.h"
#include "plan_tables.h"
#include "meter_orders.h"
#include "quorvel/connection.h"
#include "shared_steps.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
// The old meter 水表编号 comes after the fitter's columns, so that they keep their places: it tells the rows
// of a customer with several meters apart. Titled as the old meter beside 新表编号 and 老表示数. The state,
// hidden, is what a removal expects of the row the clerk chose.
const QString kColumns = QStringLiteral(
    "select id,用户编号,户主姓名,所属总表,新表编号,新表示数,老表示数,贴补核减,水表编号 as 老表编号,换表状态 from P_批量换表 ");
const QString kBatch = QStringLiteral("(select 用户编号 from P_批量换表 where 换表状态='待换表')");
// A batch row stands for the register row of its customer and old meter.
const QString kRegisterRow =
    QStringLiteral("P.换表状态='待换表' and P.用户编号=G_抄表信息.用户编号 and P.水表编号=G_抄表信息.水表编号");
// A carried row goes with the batch row of its customer and meter; a customer with no other meter in the
// register carries it in every row of its own, as plan generation takes them.
const QString kCarriedRow = QStringLiteral(
    "P.换表状态='待换表' and P.用户编号=K_水表示数.用户编号 and (P.水表编号=K_水表示数.水表编号 or "
    "not exists (select 1 from G_抄表信息 o where o.用户编号=P.用户编号 and o.水表编号<>P.水表编号))");
// The batch rows whose old meter is no longer in the register (changed by another business since the
// batch was filled): applied, their new meters would be fitted to no one.
const QString kChanged = QStringLiteral("P.换表状态='待换表' and not exists (select 1 from G_抄表信息 where %1)").arg(kRegisterRow);
// The state of the rows an apply leaves out, only inside its own step.
const QString kSetAside = QStringLiteral("核对老表示数");
}  // namespace

QString meterChangeListSql(MeterChangeList list)
{
    switch (list) {
    case MeterChangeList::Current: return kColumns + QStringLiteral("where 换表状态='待换表' order by 所属总表,用户编号");
    case MeterChangeList::Started: return kColumns + QStringLiteral("where 换表状态<>'已归档' order by 所属总表,用户编号");
    case MeterChangeList::Missing:
        return kColumns + QStringLiteral("where 新表编号 is null and 换表状态='待换表' order by 所属总表,用户编号");
    case MeterChangeList::Fitted:
        return kColumns + QStringLiteral("where not(新表编号 is null) and 换表状态='待换表' order by 所属总表,用户编号");
    case MeterChangeList::Unfinished: return kColumns + QStringLiteral("where 换表状态='待换表' order by 所属总表,用户编号");
    case MeterChangeList::NoReading:
        return kColumns + QStringLiteral("where 换表状态='待换表' and (新表示数 is null or 老表示数 is null) order by 用户编号");
    }
    return QString();
}

QString meterChangeNotInStockSql()
{
    return kColumns + QStringLiteral("A where A.换表状态='待换表' and not exists (select B.水表编号 from E_水表信息 B "
                          "where A.新表编号=B.水表编号 and B.水表状态='正品') order by A.用户编号");
}

int meterChangeRowsWithState(Connection& connection)
{
    return connection.scalar(QStringLiteral("select count(*) from P_批量换表 where 换表状态<>'已归档'")).toInt();
}

Outcome fillMeterChange(Connection& connection, const QString& master)
{
    const QString m = trimBlanks(master);
    if (m.isEmpty())
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("你没有选择要轮回表计所属的总表!"), MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        // One row per customer and meter: a customer with two meters has both changed.
        step.exec(QStringLiteral("insert into P_批量换表 (用户编号, 户主姓名, 所属总表, 水表编号) "
                                 "select G_抄表信息.用户编号, min(H_用户信息.户主姓名), G_抄表信息.总表名称, G_抄表信息.水表编号 "
                                 "from H_用户信息, G_抄表信息 "
                                 "where H_用户信息.用户编号=G_抄表信息.用户编号 and G_抄表信息.总表名称=? "
                                 "and coalesce(G_抄表信息.用户状态,'')<>'销户' and coalesce(G_抄表信息.水表编号,'')<>'销户' "
                                 "group by G_抄表信息.用户编号, G_抄表信息.总表名称, G_抄表信息.水表编号"),
                  {m});
        step.exec(QStringLiteral("update P_批量换表 set 换表状态='待换表' where 换表状态 is null"));
    });
}

QString meterChangeRowChangedText(const QString& owner)
{
    return QStringLiteral("用户:%1 的换表已经由其他用户检验归档,没有剔除,请刷新后重新选择!").arg(trimBlanks(owner));
}

QString meterChangeAppliedText()
{
    return QStringLiteral("该用户的换表已经由其他用户检验归档,本次输入没有保存,请刷新后重新选择!");
}

Outcome removeMeterChangeRow(Connection& connection, const QVariant& id, const QString& shownState)
{
    const QString shown = trimBlanks(shownState);
    return runRefusable(connection, [&](Step& step) {
        // Only the row as the clerk's list showed it: on the server the write waits for an apply that holds
        // the row and then finds it in its new state. An applied row is what tells reading entry and plan
        // deletion that the change credited the old meter's water from a plan's reading: it leaves the work
        // list as "已归档", which no list of the batch shows.
        if (shown == QStringLiteral("已入库"))
            step.exec(QStringLiteral("update P_批量换表 set 换表状态='已归档' where id=? and 换表状态='已入库'"), {id});
        else
            step.exec(QStringLiteral("delete from P_批量换表 where id=? and 换表状态=?"), {id, shown});
        if (step.rowsAffected() > 0)
            return;
        // Removed or archived by another desk, the row is as the clerk wanted it; applied meanwhile, it stays.
        QSqlQuery row = step.exec(QStringLiteral("select 户主姓名 from P_批量换表 where id=? and 换表状态 in ('待换表','已入库')"), {id});
        if (row.next())
            throw Refusal(Outcome::refused(QStringLiteral("提示"), meterChangeRowChangedText(row.value(0).toString()),
                                           MsgIcon::Information));
    });
}

namespace {

template <typename Db>
MeterChangeCheck checkIn(Db& db)
{
    if (db.scalar(QStringLiteral("select count(*) from P_批量换表 where 新表编号 is null and 换表状态='待换表'")).toInt() > 0)
        return MeterChangeCheck::MissingMeter;
    if (db.scalar(QStringLiteral("select count(*) from P_批量换表 where 换表状态='待换表' and "
                                 "(新表示数 is null or 老表示数 is null)"))
            .toInt() > 0)
        return MeterChangeCheck::MissingReading;
    if (db.scalar(QStringLiteral("select count(*) from P_批量换表 A where A.换表状态='待换表' and not exists "
                                 "(select B.水表编号 from E_水表信息 B where A.新表编号=B.水表编号 and B.水表状态='正品')"))
            .toInt() > 0)
        return MeterChangeCheck::NotInStock;
    if (db.scalar(QStringLiteral("select count(*) from P_批量换表 A where A.换表状态='待换表' and exists (select 1 from "
                                 "P_批量换表 B where B.换表状态='待换表' and B.新表编号=A.新表编号 and B.id<>A.id)"))
            .toInt() > 0)
        return MeterChangeCheck::MeterTwice;
    if (db.scalar(QStringLiteral("select count(*) from P_批量换表 P where ") + kChanged).toInt() > 0)
        return MeterChangeCheck::MeterChanged;
    return MeterChangeCheck::Ready;
}

}  // namespace

MeterChangeCheck checkMeterChange(Connection& connection)
{
    return checkIn(connection);
}

QString meterChangeCheckText(MeterChangeCheck check)
{
    switch (check) {
    case MeterChangeCheck::MissingMeter:
    case MeterChangeCheck::MissingReading: return QStringLiteral("你还有这些用户得信息没有输入完整!");
    case MeterChangeCheck::NotInStock: return QStringLiteral("这些用户的新表编号库中没有，请重新输入新表编号!");
    case MeterChangeCheck::MeterTwice: return QStringLiteral("这些用户的新表编号重复，一块水表只能换给一个用户!");
    case MeterChangeCheck::MeterChanged: return QStringLiteral("这些用户的水表已经变更，请剔除后重新添加!");
    case MeterChangeCheck::Ready: break;
    }
    return QString();
}

QString meterChangeCheckListSql(MeterChangeCheck check)
{
    switch (check) {
    case MeterChangeCheck::MissingMeter: return meterChangeListSql(MeterChangeList::Missing);
    case MeterChangeCheck::MissingReading: return meterChangeListSql(MeterChangeList::NoReading);
    case MeterChangeCheck::NotInStock: return meterChangeNotInStockSql();
    case MeterChangeCheck::MeterTwice:
        return kColumns + QStringLiteral("A where A.换表状态='待换表' and exists (select 1 from P_批量换表 B where "
                                         "B.换表状态='待换表' and B.新表编号=A.新表编号 and B.id<>A.id) order by 新表编号");
    case MeterChangeCheck::MeterChanged: return kColumns + QStringLiteral("P where ") + kChanged + QStringLiteral(" order by P.用户编号");
    case MeterChangeCheck::Ready: break;
    }
    return meterChangeListSql(MeterChangeList::Current);
}

QString belowCarriedLine(const QString& customer, qlonglong oldReading, qlonglong carried)
{
    return QStringLiteral("用户%1:老表示数%2小于上期示数%3").arg(customer).arg(oldReading).arg(carried);
}

QString belowCarriedText(const QStringList& lines)
{
    return QStringLiteral("这些用户的老表示数小于上期示数,没有换表,请核对老表示数后再归档!\n") + lines.join(QLatin1Char('\n'));
}

QString openOrderLine(const QString& customer, const QString& meter, const QString& order)
{
    return QStringLiteral("用户%1:水表%2还有未完成的%3").arg(customer, meter, order);
}

QString openOrderSetAsideText(const QStringList& lines)
{
    return QStringLiteral("这些用户的水表还有未完成的传票,没有换表,请在该传票完成以后再归档!\n") + lines.join(QLatin1Char('\n'));
}

QString creditFlagLine(const QString& customer, const QString& meter, qlonglong waiting, bool deducted)
{
    return QStringLiteral("用户%1:水表%2等待贴补的水量%3(%4)")
        .arg(customer, meter, QString::number(waiting), deducted ? QStringLiteral("核减") : QStringLiteral("不核减"));
}

QString creditFlagSetAsideText(const QStringList& lines)
{
    return QStringLiteral("这些用户的水表还有等待贴补的水量,与本行的贴补核减不同,没有换表!\n") + lines.join(QLatin1Char('\n'));
}

Outcome applyMeterChange(Connection& connection)
{
    Outcome outcome = Outcome::ok();
    const Outcome result = runRefusable(connection, [&](Step& step) {
        const bool server = !rowLock(step).isEmpty();
        // The batch's rows from the first statement: a removal at another desk waits for the whole apply, or
        // the apply for the removal.
        if (server)
            step.exec(QStringLiteral("select id from P_批量换表 where 换表状态='待换表' order by id for update"));
        // The open plans before the carried rows and the plans' rows, as submission takes them.
        const QStringList plans = reading::holdOpenPlans(step);
        const MeterChangeCheck check = checkIn(step);
        if (check != MeterChangeCheck::Ready)
            throw Refusal(Outcome::refused(QStringLiteral("客户申请提示"), meterChangeCheckText(check), MsgIcon::Information));
        // A row that cannot be applied now is set aside for this step (nothing of it applied) and named
        // afterwards; the other rows go on. The register rows are held first, so that no order is applied
        // for one of the meters meanwhile, and before the carried rows, as every archive takes them.
        if (server) {
            step.exec(QStringLiteral("select id from G_抄表信息 where 用户编号 in %1 order by id for update").arg(kBatch));
            step.exec(QStringLiteral("lock table K_水表示数 in share row exclusive mode"));
            // The credit runs from a reading typed in an open plan: no reading is typed over meanwhile.
            // The register rows before the plans' rows, as a survey takes them.
            for (const QString& plan : plans)
                step.exec(QStringLiteral("select id from %1 where 用户编号 in %2 for update")
                              .arg(reading::customerTable(plan), kBatch));
        }
        QStringList texts;
        const auto setAside = [&](const QString& rows, const std::function<QString(const QSqlQuery&)>& line,
                                  const std::function<QString(const QStringList&)>& text) {
            QStringList lines;
            QSqlQuery r = step.exec(QStringLiteral("select B.id, B.用户编号, B.水表编号, B.x, B.y %1 order by B.用户编号, B.id").arg(rows));
            while (r.next())
                lines << line(r);
            if (lines.isEmpty())
                return;
            step.exec(QStringLiteral("update P_批量换表 set 换表状态=? where id in (select B.id %1)").arg(rows), {kSetAside});
            texts << text(lines);
        };
        // A meter with an open fault, closing, relocation, suspension or resumption: that order acts on it.
        setAside(QStringLiteral("from (select P.id, P.用户编号, P.水表编号, %1 as x, 0 as y from P_批量换表 P "
                                "where P.换表状态='待换表') B where B.x is not null")
                     .arg(openMeterOrderNamed(QStringLiteral("P.用户编号"), QStringLiteral("P.水表编号"))),
                 [](const QSqlQuery& r) {
                     return openOrderLine(r.value(1).toString(), r.value(2).toString(), r.value(3).toString());
                 },
                 openOrderSetAsideText);
        // The old meter's water runs from its latest reading: a row read in an open plan has billed the water
        // up to there. An old meter read below it would credit negative water.
        const QString latest = latestReadingSql(
            step, QStringLiteral("P.用户编号"), QStringLiteral("P.水表编号"),
            QStringLiteral("coalesce((select max(K_水表示数.水表示数) from K_水表示数 where %1), (select min(s.初始示数) "
                           "from E_水表信息 s where s.水表编号=P.水表编号))")
                .arg(kCarriedRow));
        setAside(QStringLiteral("from (select P.id, P.用户编号, P.水表编号, P.老表示数 as x, %1 as y "
                                "from P_批量换表 P where P.换表状态='待换表') B where B.x < B.y")
                     .arg(latest),
                 [](const QSqlQuery& r) {
                     return belowCarriedLine(r.value(1).toString(), r.value(3).toLongLong(), r.value(4).toLongLong());
                 },
                 belowCarriedText);
        // One flag serves the whole credit waiting on the carried row (beyond what plans not yet submitted
        // took): a row of the other flag would change how that credit is billed.
        setAside(QStringLiteral("from (select P.id, P.用户编号, P.水表编号, coalesce(K_水表示数.贴补水量, 0) - %2 as x, "
                                "%3 as y from P_批量换表 P join K_水表示数 on %1 where %3<>%4) B where B.x<>0")
                     .arg(kCarriedRow, reading::openPlansCredit(step, QStringLiteral("P.用户编号"), QStringLiteral("P.水表编号")),
                          reading::creditFlag(QStringLiteral("K_水表示数.贴补核减")),
                          reading::creditFlag(QStringLiteral("P.贴补核减"))),
                 [](const QSqlQuery& r) {
                     return creditFlagLine(r.value(1).toString(), r.value(2).toString(), r.value(3).toLongLong(),
                                           r.value(4).toInt() != 0);
                 },
                 creditFlagSetAsideText);
        // Another desk may have issued a new meter since the check on screen.
        QStringList meters;
        QSqlQuery q = step.exec(QStringLiteral("select 新表编号 from P_批量换表 where 换表状态='待换表' order by 用户编号"));
        while (q.next())
            meters << q.value(0).toString();
        for (const QString& meter : meters)
            takeStockMeter(step, meter, QStringLiteral("在用"));
        // The checks hold every old meter in its customer's register row. The credit is taken from the
        // carried reading before that is replaced, and the register row by its old meter before it takes
        // the new one.
        const QString batchRow = QStringLiteral("exists (select 1 from P_批量换表 P where %1)");
        step.exec(QStringLiteral("update E_水表信息 set 水表状态='待校' where 水表编号 in "
                                 "(select 水表编号 from P_批量换表 where 换表状态='待换表')"));
        // A meter without a carried row gets one first; where neither it nor the stock holds a reading, the
        // old meter's water is not known and nothing is credited.
        reading::addMissingCarriedRows(step, QStringLiteral("P.用户编号"), QStringLiteral("P.水表编号"),
                                       QStringLiteral("from P_批量换表 P where P.换表状态='待换表'"), kCarriedRow);
        const QString carried = QStringLiteral("(select P.%2 from P_批量换表 P where %1)").arg(kCarriedRow);
        // The old meter's water since its latest reading joins what credit waits there, as an archive's does;
        // where no reading is known, nothing is credited.
        const QString water = QStringLiteral("(select P.老表示数 - %2 from P_批量换表 P where %1)")
                                  .arg(kCarriedRow, latestReadingSql(step, QStringLiteral("P.用户编号"), QStringLiteral("P.水表编号"),
                                                                     QStringLiteral("coalesce(K_水表示数.水表示数, P.老表示数)")));
        step.exec(QStringLiteral("update K_水表示数 set 贴补水量=coalesce(贴补水量, 0) + %1, 水表编号=%2, "
                                 "水表示数=%3, 贴补核减=%4 "
                                 "where 用户编号 in %6 and %5")
                      .arg(water, carried.arg(QStringLiteral("新表编号")),
                           carried.arg(QStringLiteral("新表示数")), carried.arg(QStringLiteral("贴补核减")),
                           batchRow.arg(kCarriedRow), kBatch));
        // An open plan's row not yet read reads the new meter from its fitted reading; one read keeps the old
        // meter's reading and bill, and its submission leaves the new meter's reading carried.
        for (const QString& plan : plans) {
            const QString a = reading::customerTable(plan);
            const QString planRow = QStringLiteral("P.换表状态='待换表' and P.用户编号=%1.用户编号 and P.水表编号=%1.水表编号").arg(a);
            step.exec(QStringLiteral("update %1 set 上期示数=(select P.新表示数 from P_批量换表 P where %2), "
                                     "水表编号=(select P.新表编号 from P_批量换表 P where %2) "
                                     "where 本期示数 is null and exists (select 1 from P_批量换表 P where %2)")
                          .arg(a, planRow));
        }
        step.exec(QStringLiteral("update G_抄表信息 set 水表编号=(select P.新表编号 from P_批量换表 P where %1) "
                                 "where 用户编号 in %3 and %2")
                      .arg(kRegisterRow, batchRow.arg(kRegisterRow), kBatch));
        step.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' where 水表编号 in "
                                 "(select 新表编号 from P_批量换表 where 换表状态='待换表')"));
        step.exec(QStringLiteral("update P_批量换表 set 换表状态='已入库' where 换表状态='待换表'"));
        if (texts.isEmpty())
            return;
        step.exec(QStringLiteral("update P_批量换表 set 换表状态='待换表' where 换表状态=?"), {kSetAside});
        outcome = Outcome::doneWith(QStringLiteral("客户申请提示"), texts.join(QLatin1Char('\n')), MsgIcon::Information);
    });
    return result.done() ? outcome : result;
}

}  // namespace quorvel::business
