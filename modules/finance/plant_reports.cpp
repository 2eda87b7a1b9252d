/*
 * Builds three plan reports with SQL, each run inside one connection step.
 * recomputeOperationsReport rewrites every row of the plan's master table from its customer table.
 * makeRevenueReport copies those master rows into S_B收益报表 and derives figures from them and the
 * quotas of D_总表信息. makeWageReport turns the revenue rows into S_C水工工资 rows, so each report reads
 * what the one before it stored. The report tables get their rows only from the first run for a
 * plan, through insertOnFirstRun.
 */
#include "plant_reports.h"

#include <functional>

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "form_kit.h"
#include "plan_tables.h"
#include "form_kit.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::finance {

namespace {

// Caption of the refusals given for an empty plan choice.
const QString kTip = QStringLiteral("提示");

// Given when reading::isValidPlanName rejects the name, which is always checked before the name is
// spliced into SQL as a table.
Outcome badPlan(const QString& plan)
{
    return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
}

// Runs the statements with {B} standing for the plan's master table and {A} for its customer table.
struct Statements {
    Step& step;
    QString a, b;
    void operator()(QString sql, const QVariantList& params = {}) const
    {
        // Plain text replacement of every marker, including those inside qualified names such as
        // {B}.总表名称, so a and b must already be valid table names.
        sql.replace(QStringLiteral("{A}"), a).replace(QStringLiteral("{B}"), b);
        step.exec(sql, params);
    }
};

// The first run of a plan counts its rows and inserts them: a second desk waits here until the first has
// committed and then counts them (the embedded backend is already serialised by its write lock).
void lockForFirstRun(const Connection& connection, Step& step, const QString& table)
{
    // A table lock taken this way lasts until the step's transaction ends, so it covers both the
    // count and the insert that follow.
    if (connection.backend() == Backend::Postgres)
        step.exec(QStringLiteral("lock table %1 in exclusive mode").arg(table));
}

// A report's rows for a plan are inserted by its first run only; later runs recompute them in place.
void insertOnFirstRun(const Connection& connection, Step& step, const QString& table, const QString& planColumn,
                      const QString& plan, const QString& insertSql, const QVariantList& insertParams = {})
{
    // The lock comes before the count: counting first would let two desks both see 0 and both
    // insert.
    lockForFirstRun(connection, step, table);
    // Any existing row for the plan skips the whole insert, so a master added to the plan after
    // the first run gets no report row from later runs.
    if (step.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, planColumn), {plan}).toLongLong() ==
        0)
        step.exec(insertSql, insertParams);
}

// One step; its database error becomes the failed outcome.
Outcome stepOutcome(Connection& connection, const std::function<void(Step&)>& body)
{
    // runStep fills error only when it returns false; success gives a default Outcome.
    QString error;
    return connection.runStep(body, &error) ? Outcome() : Outcome::failed(error);
}

}  // namespace

bool isKnownPlan(Connection& connection, const QString& plan)
{
    // The name is bound, not spliced, so it needs no table-name check here.
    return connection.scalar(QStringLiteral("select count(*) from J_抄表计划 where 计划名称 = ?"), {plan}).toLongLong() > 0;
}

QString operationsListSql(const QString& plan)
{
    // The plan name is spliced in as a table name, not bound.
    return QStringLiteral("select * from %1 order by 总表名称").arg(reading::masterTable(plan));
}

QString unreadMastersSql(const QString& plan)
{
    // The same test recomputeOperationsReport uses to refuse: a reading that is NULL or 0 counts
    // as unread.
    return QStringLiteral("select * from %1 where 本期示数 is null or 本期示数 = 0").arg(reading::masterTable(plan));
}

Outcome recomputeOperationsReport(Connection& connection, const QString& plan)
{
    // The empty choice is refused before the name check.
    if (plan.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请选手你要结算的计划"), MsgIcon::Information);
    if (!reading::isValidPlanName(plan))
        return badPlan(plan);
    // The dialect quotes the per-type column names, which come from table data rather than from
    // the code.
    const Dialect& d = connection.dialect();
    // When the body refuses, it returns normally and runStep still reports success, so the refusal
    // leaves through outcome rather than through ok.
    Outcome outcome;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            // Aggregate order is step, a, b: the customer table goes to a and the master table to
            // b.
            const Statements run{step, reading::customerTable(plan), reading::masterTable(plan)};
            // Two desks recomputing the plan at once would interleave the zeroing and the sums.
            if (connection.backend() == Backend::Postgres)
                run(QStringLiteral("lock table {B} in exclusive mode"));
            // Tested under the lock, so no master reading can change between this test and the
            // sums below.
            if (step.scalar(QStringLiteral("select count(*) from %1 where 本期示数 is null or 本期示数 = 0")
                                .arg(run.b))
                    .toLongLong() > 0) {
                outcome = Outcome::refused(QStringLiteral("提示!"), QStringLiteral("本期计划[") + plan +
                                                                       QStringLiteral("]下还有一些总表没有输入水表示数!"));
                return;
            }
            QSet<QString> columns;
            {
                // A select that matches no rows still yields the column names of the master table.
                const QSqlRecord record = step.exec(QStringLiteral("select * from %1 where 1 = 0").arg(run.b)).record();
                for (int i = 0; i < record.count(); ++i)
                    columns << record.fieldName(i);
            }
            QStringList types;  // as read: they match the registers
            QSqlQuery typeRows = step.exec(QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
            while (typeRows.next()) {
                const QString raw = typeRows.value(0).toString();
                const QString name = trimBlanks(raw);
                // A type counts only when both its volume column and its charge column exist. For
                // example, a type stored as "居民 " needs the columns 居民 and 居民水费.
                if (columns.contains(name) && columns.contains(name + QStringLiteral("水费")))
                    types << raw;
            }
            // volumes[i] and charges[i] are the quoted column names for types[i].
            QStringList volumes, charges, zeroes;
            for (const QString& raw : types) {
                volumes << d.quote(trimBlanks(raw));
                charges << d.quote(trimBlanks(raw) + QStringLiteral("水费"));
                zeroes << volumes.last() + QStringLiteral(" = 0") << charges.last() + QStringLiteral(" = 0");
            }
            zeroes << QStringLiteral("贴补水量 = 0");
            // Zeroing first means a master with no matching customers or no deducted subsidy ends
            // at 0 in these columns, instead of keeping the last run's figure.
            run(QStringLiteral("update {B} set ") + zeroes.join(QStringLiteral(", ")));
            // Only masters whose D_总表信息 row has 是否核减 = 1 take the subsidy back, matched on both
            // name and alias.
            run(QStringLiteral("update {B} set 贴补水量 = D.贴补水量 from D_总表信息 D where {B}.总表名称 = D.总表名称 "
                               "and {B}.总表别名 = D.总表别名 and D.是否核减 = 1"));
            // Customers with a volume of 0 or less are left out of 收费水量.
            run(QStringLiteral("update {B} set 收费水量 = X.v from (select 所属总表 as m, sum(抄表水量) as v from {A} "
                               "where 抄表水量 > 0 group by 所属总表) X where {B}.总表名称 = X.m"));
            for (int i = 0; i < types.size(); ++i) {
                // The volume of a type sums the customers whose register row in G_抄表信息 has that
                // type; the type is bound as read, untrimmed.
                run(QStringLiteral("update {B} set %1 = X.v from (select c.所属总表 as m, sum(c.抄表水量) as v from {A} c "
                                   "join G_抄表信息 g on %2 where c.抄表水量 > 0 and g.用水性质 = ? "
                                   "group by c.所属总表) X where {B}.总表名称 = X.m")
                        .arg(volumes[i], reading::registerJoin(QStringLiteral("c"), QStringLiteral("g"))),
                    {types[i]});
                // The unit price is applied to the master's summed volume and rounded once to
                // cents; for example, 1234 at 2.35 gives 2899.90.
                run(QStringLiteral("update {B} set %2 = round(%1 * T.水费单价, 2) from B_用水性质 T where T.用水性质 = ?")
                        .arg(volumes[i], charges[i]),
                    {types[i]});
            }
            // The customers' own 贴补水量, summed per master over those with a positive volume.
            run(QStringLiteral("update {B} set 户贴补水 = X.v from (select 所属总表 as m, sum(贴补水量) as v from {A} "
                               "where 抄表水量 > 0 group by 所属总表) X where {B}.总表名称 = X.m"));
            // The trailing "0" keeps the expression valid when no type qualifies: with no types it
            // becomes round(0, 2).
            run(QStringLiteral("update {B} set 水费金额 = round(%1, 2)").arg((charges + QStringList{"0"}).join(" + ")));
            // Master rows sharing an alias share one supply; rows without an alias keep theirs. A row without
            // a previous reading holds its meter's first reading, which supplies nothing.
            run(QStringLiteral("update {B} set 供水总量 = X.r - X.p + X.s - X.h from (select 总表别名 as k, "
                               "sum(case when 上期示数 is null then 0 else 本期示数 end) as r, "
                               "sum(coalesce(上期示数, 0)) as p, "
                               "sum(case when 上期示数 is null then 0 else 贴补水量 end) as s, "
                               "sum(case when 上期示数 is null then 0 else 户贴补水 end) as h from {B} "
                               "group by 总表别名) X where {B}.总表别名 = X.k"));
            // 实收水量 is the sum of the per-type volumes, not 收费水量, with the same trailing 0.
            run(QStringLiteral("update {B} set 实收水量 = %1").arg((volumes + QStringList{"0"}).join(" + ")));
            // count(本期示数) counts only customers with a reading, and this filter admits a volume of
            // 0, unlike the sums above.
            run(QStringLiteral("update {B} set 收费户数 = X.v from (select 所属总表 as m, count(本期示数) as v from {A} "
                               "where 抄表水量 >= 0 group by 所属总表) X where {B}.总表名称 = X.m"));
            // The column name is spliced for each fee, so it must stay a literal from this list.
            for (const char* fee : {"容量水费", "水资源费"})
                run(QStringLiteral("update {B} set %1 = X.v from (select 所属总表 as m, round(sum(%1), 2) as v from {A} "
                                   "where 抄表水量 >= 0 group by 所属总表) X where {B}.总表名称 = X.m")
                        .arg(QString::fromUtf8(fee)));
            // Unlike the two fees above, sewage is summed only over customers with a volume above
            // 0.
            run(QStringLiteral("update {B} set 排污水费 = X.v from (select 所属总表 as m, round(sum(排污水费), 2) as v from {A} "
                               "where 抄表水量 > 0 group by 所属总表) X where {B}.总表名称 = X.m"));
            // There is no volume filter here: every customer row of the master counts.
            run(QStringLiteral("update {B} set 滞纳金 = X.v from (select 所属总表 as m, round(sum(滞纳金), 2) as v from {A} "
                               "group by 所属总表) X where {B}.总表名称 = X.m"));
            // 滞纳金 is not part of 实收金额.
            run(QStringLiteral("update {B} set 实收金额 = round(水费金额 + 容量水费 + 排污水费 + 水资源费, 2)"));
            // 100.0: SQLite divides whole numbers as integers.
            run(QStringLiteral("update {B} set 本期水损 = round((供水总量 - 实收水量) * 100.0 / 供水总量, 2) "
                               "where 供水总量 > 0"));
        },
        &error);
    // A database error gives its text as the failure; otherwise outcome is either the refusal or
    // the default success.
    if (!ok)
        return Outcome::failed(error);
    return outcome;
}

QStringList masterMeterNames(Connection& connection)
{
    // Read straight from D_总表信息; all rows sharing a name take storeMasterSubsidy's update
    // together.
    return form::column(connection, QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"));
}

Outcome storeMasterSubsidy(Connection& connection, const QString& master, const QString& volume, bool deducted)
{
    // Stays 0 for an empty volume.
    long long value = 0;
    if (!volume.isEmpty()) {
        const QString label = QStringLiteral("贴补水量");
        // An empty optional means the text is not a whole number.
        const auto whole = fields::strictWhole(volume);
        if (!whole)
            return Outcome::refused(fields::kCaption, fields::notWholeText(label));
        if (*whole < 0)
            return Outcome::refused(fields::kCaption, fields::negativeText(label));
        value = *whole;
    }
    // A name with no row updates nothing and still succeeds.
    return stepOutcome(connection, [&](Step& step) {
        step.exec(QStringLiteral("update D_总表信息 set 贴补水量 = ?, 是否核减 = ? where 总表名称 = ?"),
                  {value, deducted ? 1 : 0, master});
    });
}

QString revenueRowsSql()
{
    // One bound parameter, the plan.
    return QStringLiteral("select * from S_B收益报表 where 本期计划 = ?");
}

Outcome makeRevenueReport(Connection& connection, const QString& plan)
{
    if (plan.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请选手你要处理的计划"), MsgIcon::Information);
    if (!reading::isValidPlanName(plan))
        return badPlan(plan);
    // Taken only after the name check, since it is spliced into the statements.
    const QString b = reading::masterTable(plan);
    return stepOutcome(connection, [&](Step& step) {
        const QVariantList p{plan};
        // Copies the master rows with their figures on the first run only; no later statement
        // refreshes these copied columns, only the derived ones below.
        insertOnFirstRun(connection, step, QStringLiteral("S_B收益报表"), QStringLiteral("本期计划"), plan,
                         QStringLiteral("insert into S_B收益报表 (总表名称, 本期计划, 供水总量, 容量水费, 排污水费, "
                                        "实收金额, 本期水损, 收费户数) select 总表名称, 本期计划, 供水总量, "
                                        "容量水费, 排污水费, 实收金额, 本期水损, 收费户数 from %1")
                             .arg(b));
        // S is the report row; each figure is stored to its column's places.
        const auto run = [&](QString sql, const QVariantList& params) {
            // Every "S." becomes the table's full name, so the statements read as if S were an
            // alias of the report row; the Q. and X. prefixes are left as they are.
            sql.replace(QStringLiteral("S."), QStringLiteral("S_B收益报表."));
            step.exec(sql, params);
        };
        // The quotas of a master meter, averaged over its rows in D_总表信息.
        const auto quota = [](const char* column) {
            // Yields one row per master name, with k the name and q the averaged quota.
            return QStringLiteral("(select 总表名称 as k, avg(%1) as q from D_总表信息 group by 总表名称) Q")
                .arg(QString::fromUtf8(column));
        };
        // Limits each update to this plan's rows through one bound parameter.
        const QString mine = QStringLiteral(" where S.总表名称 = Q.k and S.本期计划 = ?");

        // Supply and charge are summed per plan and master before dividing, and * 1.0 avoids
        // integer division. X.q > 0 leaves masters with no supply untouched. For example, 2899.90
        // over 1500 gives 1.933267.
        run(QStringLiteral("update S_B收益报表 set 平均水价 = round(X.w * 1.0 / X.q, 6) from (select 本期计划 as pk, "
                           "总表名称 as k, sum(供水总量) as q, sum(水费金额) as w from %1 group by 本期计划, 总表名称) X "
                           "where X.q > 0 and S.本期计划 = X.pk and S.总表名称 = X.k")
                .arg(b),
            {});
        // The loss quota is a percentage off the supply's value: 1500 × 1.933267 × (1 − 8/100)
        // gives 2667.9085.
        run(QStringLiteral("update S_B收益报表 set 应缴水费 = round(S.供水总量 * S.平均水价 * (1 - Q.q / 100.0), 4) from ") +
                quota("水损定额") + mine,
            p);
        // The capacity and sewage fees each lose their own quota percentage.
        run(QStringLiteral("update S_B收益报表 set 应缴费用 = round(S.应缴水费 + S.容量水费 * (1 - Q.c / 100.0) + "
                           "S.排污水费 * (1 - Q.p / 100.0), 4) from (select 总表名称 as k, avg(容量定额) as c, "
                           "avg(排污定额) as p from D_总表信息 group by 总表名称) Q") +
                mine,
            p);
        // The assessed loss is the master's loss quota itself.
        run(QStringLiteral("update S_B收益报表 set 考核水损 = round(Q.q, 4) from ") + quota("水损定额") + mine, p);
        // Above the quota, the excess is multiplied by the 水损奖 rate; for example, loss 10 against
        // quota 8 at rate 50 gives 100.
        run(QStringLiteral("update S_B收益报表 set 水损奖惩 = round((S.本期水损 - S.考核水损) * Q.q, 4) from ") +
                quota("水损奖") + mine + QStringLiteral(" and S.本期水损 > S.考核水损"),
            p);
        // Below the quota, the difference is negative and multiplied by the 水损罚 rate.
        run(QStringLiteral("update S_B收益报表 set 水损奖惩 = round((S.本期水损 - S.考核水损) * Q.q, 4) from ") +
                quota("水损罚") + mine + QStringLiteral(" and S.本期水损 < S.考核水损"),
            p);
        // A loss right at the quota earns nothing and costs nothing; left empty it would empty the wage.
        run(QStringLiteral("update S_B收益报表 set 水损奖惩 = 0 where S.本期计划 = ? and S.本期水损 = S.考核水损"), p);
        // For example, 120 charged households at a quota of 0.5 gives 60.
        run(QStringLiteral("update S_B收益报表 set 户头金额 = round(S.收费户数 * Q.q, 4) from ") + quota("户头定额") + mine,
            p);
        // Any NULL among these terms leaves the result NULL, which is why 水损奖惩 is set on every
        // branch above.
        run(QStringLiteral("update S_B收益报表 set 水工应得 = round(S.实收金额 - S.应缴费用 + S.水损奖惩 + S.户头金额, 4) "
                           "where S.本期计划 = ?"),
            p);
        // The retention rate is a percentage of what the worker is owed.
        run(QStringLiteral("update S_B收益报表 set 水厂提留 = round(S.水工应得 * Q.q / 100.0, 4) from ") +
                quota("水厂提留率") + mine,
            p);
        // Run last because it needs 水厂提留 from the step before.
        run(QStringLiteral("update S_B收益报表 set 水工实得 = round(S.水工应得 - S.水厂提留, 4) where S.本期计划 = ?"), p);
    });
}

QString wageRowsSql(bool byEmployee)
{
    // The order clause goes after the plan filter.
    return QStringLiteral("select * from S_C水工工资 where 抄表计划 = ?") +
           (byEmployee ? QStringLiteral(" order by 员工姓名") : QString());
}

Outcome makeWageReport(Connection& connection, const QString& plan)
{
    // The plan is only bound, never spliced, so no table-name check is made.
    if (plan.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请选手你要结算的计划"), MsgIcon::Information);
    return stepOutcome(connection, [&](Step& step) {
        const QVariantList p{plan};
        // distinct over name, manager, plan and 水工实得 collapses repeated D_总表信息 rows of one master.
        // Two managers of one master each get the full amount. Managers missing from A_职工信息 are
        // dropped by the inner join, and an employee managing two masters gets two rows.
        insertOnFirstRun(connection, step, QStringLiteral("S_C水工工资"), QStringLiteral("抄表计划"), plan,
                         QStringLiteral("insert into S_C水工工资 (员工姓名, 抄表计划, 基本工资, 管水所得) "
                                        "select X.m, X.p, E.基本工资, round(X.w, 2) from (select distinct "
                                        "S.总表名称 as k, D.管理人员 as m, S.本期计划 as p, S.水工实得 as w "
                                        "from S_B收益报表 S join D_总表信息 D on D.总表名称 = S.总表名称 "
                                        "where S.本期计划 = ?) X join A_职工信息 E on E.职工姓名 = X.m"),
                         p);
        // 管水所得 stays as the first run stored it; only the sum with the base wage is recomputed.
        step.exec(QStringLiteral("update S_C水工工资 set 本期工资 = round(基本工资 + 管水所得, 2) where 抄表计划 = ?"), p);
    });
}

}  // namespace quorvel::finance
