#include "plans.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>

#include "carried_rows.h"
#include "settled_rows.h"
#include "stock.h"
#include "plan_tables.h"
#include "readings.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

namespace {

QString tr8(const char* text) { return QString::fromUtf8(text); }

Outcome unusableName(const QString& name) { return Outcome::failed(tr8("计划名称[") + name + tr8("]不能用作表名")); }

// Runs `body` as one step on the plan; its outcome, or the database failure.
Outcome runPlanStep(Connection& connection, const std::function<void(Step&, Outcome&)>& body) {
    Outcome out;
    QString error;
    if (!connection.runStep([&](Step& s) { body(s, out); }, &error)) return Outcome::failed(error);
    return out;
}

// A read row of the plan's table `a` whose meter a fault or batch change replaced since: the meter and the
// order. An unread row takes the new meter at the archive, so a read row naming a meter its customer no longer
// has, with such an order for it, was replaced after its reading.
std::optional<std::pair<QString, QString>> replacedReadMeter(Step& s, const QString& a) {
    // Each order is found through the customer's index: the states are shared by every archived order of
    // every year.
    const QString fault = QStringLiteral("select F.传票号 from O_F故障营业 F where F.用户编号 = A.用户编号 and "
                                         "F.原表编号 = A.水表编号 and coalesce(F.执行情况, '') = '已入库' order by F.id desc limit 1");
    const QString batch = QStringLiteral("select P.所属总表 from P_批量换表 P where P.用户编号 = A.用户编号 and "
                                         "P.水表编号 = A.水表编号 and coalesce(P.换表状态, '') in ('已入库', '已归档') "
                                         "order by P.id desc limit 1");
    const QSqlRecord row = s.lookup(
        QStringLiteral("select W.水表编号, W.f, W.b from (select A.用户编号, A.水表编号, (%2) as f, (%3) as b from %1 A "
                       "where A.本期示数 is not null and not exists (select 1 from G_抄表信息 g where g.用户编号 = A.用户编号 "
                       "and g.水表编号 = A.水表编号)) W where W.f is not null or W.b is not null "
                       "order by W.用户编号, W.水表编号 limit 1")
            .arg(a, fault, batch),
        {});
    if (row.isEmpty()) return std::nullopt;
    const QString meter = trimBlanks(row.value(0).toString());
    if (!row.value(1).isNull()) return std::pair{meter, faultOrderName(trimBlanks(row.value(1).toString()))};
    return std::pair{meter, batchChangeName(trimBlanks(row.value(2).toString()))};
}

// The carried row (alias `carried`) of a plan row (alias `row`): of its customer and meter, or its customer's only
// one where the register holds one meter (older data), as generation takes it.
QString carriedRowOf(const QString& row, const QString& carried) {
    return QStringLiteral("%2.用户编号 = %1.用户编号 and (%2.水表编号 = %1.水表编号 or %3)").arg(row, carried, soleMeter(row));
}

// The flag generation applied to the credit that waited for a plan row (alias `row`): 1 where the row bills
// it, 0 where the flag kept it out.
QString appliedFlag(const QString& row) {
    return QStringLiteral("(case when coalesce(%1.贴补水量, 0) <> 0 then 1 else 0 end)").arg(row);
}

// A row of the plan's table `a` whose credit, waiting when the plan was made, the plan billed or kept out by
// the carried row's flag, where an archive has changed that flag since: the meter and the order.
std::optional<std::pair<QString, QString>> creditFlagChanged(Step& s, const QString& a) {
    const QString start = QStringLiteral("coalesce(A.%1, 0)").arg(QString::fromUtf8(kStartCreditColumn));
    const QSqlRecord row = s.lookup(
        QStringLiteral("select A.用户编号, A.水表编号, %3 from %1 A join K_水表示数 K on %4 where %2 <> 0 and %3 <> %5 "
                       "order by A.用户编号, A.水表编号 limit 1")
            .arg(a, start, creditFlag(QStringLiteral("K.贴补核减")), carriedRowOf(QStringLiteral("A"), QStringLiteral("K")),
                 appliedFlag(QStringLiteral("A"))),
        {});
    if (row.isEmpty()) return std::nullopt;
    const QString customer = trimBlanks(row.value(0).toString());
    const QString meter = trimBlanks(row.value(1).toString());
    const int flag = row.value(2).toInt();
    const CreditSource source = creditSource(s, customer, meter, flag);
    switch (source.kind) {
        case CreditSource::Sewage: return std::pair{meter, sewageOrderName(source.name)};
        case CreditSource::Batch: return std::pair{meter, batchChangeName(source.name)};
        case CreditSource::Fault: return std::pair{meter, faultOrderName(source.name)};
        case CreditSource::None: break;
    }
    return std::pair{meter, tr8("归档的业务")};
}

bool tableExists(Connection& connection, Step& step, const QString& table) {
    QSqlQuery q = step.exec(connection.dialect().listTablesSql());
    while (q.next())
        if (q.value(0).toString().compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QString planListSql() {
    return QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态 from J_抄表计划 order by 计划状态,抄表日期");
}

QString openPlansSql() { return QStringLiteral("select 计划名称 from J_抄表计划 where 计划状态='录入示数'"); }

Outcome generatePlan(Connection& connection, const GenerationInput& input) {
    const QString name = trimBlanks(input.name);
    if (name.isEmpty()) return Outcome::refused(tr8("选择抄表开始月份和结束月份以设置抄表计划名称!"));
    QStringList masters;
    for (const QString& m : input.masters) masters << trimBlanks(m);
    if (masters.isEmpty()) return Outcome::refused(tr8("请选择你要抄表的所属总表"));

    int m1 = 0, m2 = 0;
    try {
        m1 = int(fields::requireWhole(input.startMonth, tr8("开始月份"), 1, 12));
        m2 = int(fields::requireWhole(input.endMonth, tr8("结束月份"), 1, 12));
    } catch (const Refusal& r) {
        return Outcome::refused(r.outcome.text);
    }
    if (!isValidPlanName(name)) return unusableName(name);

    QString range;
    for (const QString& m : input.masters) range += m + QLatin1Char(';');
    const QString span = planSpan(name);
    const int months = planMonths(m1, m2);
    const QString a = customerTable(name);
    const QString b = masterTable(name);

    return runPlanStep(connection, [&](Step& s, Outcome& out) {
        // A second desk generating the same plan waits here and then finds the first one's row; tables
        // left without a plan row count as the plan too, rather than failing on the create.
        if (connection.backend() == Backend::Postgres)
            s.exec(QStringLiteral("lock table J_抄表计划 in exclusive mode"));
        if (s.scalar(QStringLiteral("select count(*) from J_抄表计划 where 计划名称 = ?"), {name}).toInt() > 0 ||
            tableExists(connection, s, a) || tableExists(connection, s, b)) {
            out = Outcome::refused(tr8("数据库中该计划已经存在!"));
            return;
        }
        // A plan not yet submitted still bills its master meters' customers from their carried rows: a second
        // plan over one of them would bill the same water, arrears and credit again. Submission and deletion
        // hold the plan row, so the lock above waits for them.
        QSqlQuery pq = s.exec(QStringLiteral("select 计划名称, 抄表范围 from J_抄表计划 where coalesce(计划状态, '') <> '完成' "
                                             "order by 抄表日期, 计划名称"));
        QList<std::pair<QString, QStringList>> ranges;
        while (pq.next()) {
            QStringList read;
            for (const QString& m : splitRange(pq.value(1).toString())) read << trimBlanks(m);
            ranges.append({trimBlanks(pq.value(0).toString()), read});
        }
        // Every chosen master meter so held is named at once, so that the clerk need not try again per meter.
        QStringList blocked;
        for (const QString& m : masters)
            for (const auto& [plan, read] : ranges)
                if (read.contains(m)) {
                    const QString text = masterInOpenPlanText(m, plan);
                    if (!blocked.contains(text)) blocked << text;
                    break;
                }
        if (!blocked.isEmpty()) {
            out = Outcome::refused(blocked.join(QLatin1Char('\n')));
            return;
        }
        QStringList types;
        QSqlQuery tq = s.exec(QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
        while (tq.next()) types << trimBlanks(tq.value(0).toString());
        if (types.isEmpty()) {
            out = Outcome::refused(tr8("请先设置用水性质!"));
            return;
        }

        s.exec(QStringLiteral("insert into J_抄表计划 (计划名称,抄表日期,抄表范围,时间跨度,抄表月数) values (?,?,?,?,?)"),
               {name, trimBlanks(input.date), range, span, QString::number(months)});
        // The customer table's indexes are built once it is filled.
        createPlanTables(s, connection.dialect(), name, types, false);

        // Customers whose meter is in use, with everything the plan knows of them by now: the zeroed
        // amounts, this plan's name, the master meter's manager (matched with the employee by name) and
        // the price of the water-use type. Every statement is one pass over the register (on the embedded
        // backend over its chosen master meters' part), so the master meters go in as few statements as the
        // engines take values (SQLite 32,766); a master meter named twice brings its customers twice. The
        // carried state comes in with the rows, so the table is written once.
        //
        // A customer may have several meters, each with its own carried row: a row takes the carried row of
        // its customer and meter (of several such, the one with the highest reading, then arrears, subsidy,
        // flag and plan, so that both backends take the same). A customer with one meter in the register
        // whose carried rows name another meter (older data) takes one of those, as before; a meter of a
        // customer with several that has no carried row of its own comes in as a customer without one:
        // nothing owed or credited, no previous plan, and the stock's initial reading as its previous one.
        const bool embedded = connection.backend() == Backend::Sqlite;
        const QString latestFirst = QStringLiteral(
            "%1水表示数 desc nulls last, %1累积欠费 desc nulls last, %1贴补水量 desc nulls last, "
            "%1贴补核减 desc nulls last, %1抄表计划 desc nulls last, %1水表编号 nulls last");
        const QString oneMeter = soleMeter(QStringLiteral("G"));
        // The same meter's row is the common case: the embedded backend finds it by the index alone and sorts
        // only where it is not the only one, and looks at the customer's other rows only where it is missing;
        // the server takes the other rows from those of meters the register does not hold, rarely any.
        QString carriedJoin, carried;
        if (embedded) {
            carriedJoin = QStringLiteral("left join K_水表示数 K on K.rowid = coalesce("
                                         "(select max(c.rowid) from K_水表示数 c where c.用户编号 = G.用户编号 "
                                         "and c.水表编号 = G.水表编号 having count(*) = 1), "
                                         "(select c.rowid from K_水表示数 c where c.用户编号 = G.用户编号 "
                                         "and c.水表编号 = G.水表编号 order by %1 limit 1), "
                                         "(select c.rowid from K_水表示数 c where c.用户编号 = G.用户编号 and %2 "
                                         "order by %1 limit 1)) ")
                              .arg(latestFirst.arg(QStringLiteral("c.")), oneMeter);
            carried = QStringLiteral("K.rowid is not null");
        } else {
            carriedJoin = QStringLiteral("left join (select distinct on (用户编号, 水表编号) 用户编号,水表编号,水表示数,累积欠费,"
                                         "贴补水量,贴补核减,抄表计划 from K_水表示数 order by 用户编号, 水表编号, %1) K0 "
                                         "on K0.用户编号 = G.用户编号 and K0.水表编号 = G.水表编号 "
                                         "left join (select distinct on (c.用户编号) c.用户编号,c.水表示数,c.累积欠费,c.贴补水量,"
                                         "c.贴补核减,c.抄表计划 from K_水表示数 c where not exists (select 1 from G_抄表信息 o "
                                         "where o.用户编号 = c.用户编号 and o.水表编号 = c.水表编号) order by c.用户编号, %2) F "
                                         "on K0.用户编号 is null and F.用户编号 = G.用户编号 and %3 ")
                              .arg(latestFirst.arg(QString()), latestFirst.arg(QStringLiteral("c.")), oneMeter);
            carried = QStringLiteral("(K0.用户编号 is not null or F.用户编号 is not null)");
        }
        const auto carriedColumn = [&](const char* column) {
            return embedded ? QStringLiteral("K.") + QString::fromUtf8(column)
                            : QStringLiteral("case when K0.用户编号 is not null then K0.%1 else F.%1 end").arg(QString::fromUtf8(column));
        };
        // Every row reads the plan's months, so that a first reading bills the plan's fixed charges.
        const QString carriedValues = QStringLiteral(",coalesce(%1, E.初始示数),cast(? as integer),cast(? as integer),%2")
                                          .arg(carriedColumn("水表示数"), carriedColumn("抄表计划"));
        const QString subsidy = QStringLiteral("case when not(%1) or %2 = 0 then 0 else %3 end")
                                    .arg(carried, carriedColumn("贴补核减"), carriedColumn("贴补水量"));
        // The credit that waits on the carried row, billed or kept out by its flag: submission takes it off.
        const QString waitingCredit =
            QStringLiteral("case when %1 then coalesce(%2, 0) else 0 end").arg(carried, carriedColumn("贴补水量"));
        const QString arrears = QStringLiteral("case when %1 then %2 else 0 end").arg(carried, carriedColumn("累积欠费"));
        const QString managers = QStringLiteral(
            "(select 总表名称,管理人员,联系电话 from (select D.总表名称,D.管理人员,Z.联系电话,"
            "row_number() over (partition by D.总表名称) as n from D_总表信息 D "
            "join A_职工信息 Z on D.管理人员 = Z.职工姓名) W where n = 1) M");
        // On the embedded backend the chosen master meters lead: each one's manager is found once and its
        // customers come through the register's master-meter index, where led by the meters in use SQLite
        // looked the manager up again for every customer. The cross joins keep SQLite to that order, and
        // the state test (+) to the meter found by number.
        const QString sourceSql =
            embedded ? QStringLiteral("from (select column1 as 名称 from (values %1)) L left join %2 on M.总表名称 = L.名称 "
                                      "cross join G_抄表信息 G on G.总表名称 = L.名称 "
                                      "cross join E_水表信息 E on E.水表编号 = G.水表编号 "
                                      "join H_用户信息 H on H.用户编号 = G.用户编号 "
                                      "left join B_用水性质 T on T.用水性质 = G.用水性质 %3"
                                      "where +E.水表状态 = '在用'")
                     : QStringLiteral("from G_抄表信息 G join H_用户信息 H on H.用户编号 = G.用户编号 "
                                      "join E_水表信息 E on E.水表编号 = G.水表编号 left join %2 on M.总表名称 = G.总表名称 "
                                      "left join B_用水性质 T on T.用水性质 = G.用水性质 %3"
                                      "where G.总表名称 in (%1) and E.水表状态 = '在用'");
        // A meter that still has a row in a plan not yet submitted (its customer moved here from a master meter
        // that plan reads) waits for that plan's submission; the clerk is told which.
        const QString inPlan = QStringLiteral("exists (select 1 from %1 x where x.用户编号 = G.用户编号 and x.水表编号 = G.水表编号)");
        QStringList otherPlans = openPlanNames(s);
        otherPlans.removeAll(name);
        // The other plans' rows are few beside the register: they lead, each finding its register row, and
        // are read once however many plans are open. Each row carries its plan's place in the list. SQLite
        // took the meters in use first, once for each plan: the cross joins and the state test (+) keep it
        // to this order.
        const QString then = embedded ? QStringLiteral("cross join") : QStringLiteral("join");
        QStringList otherRows;
        for (qsizetype i = 0; i < otherPlans.size(); ++i)
            otherRows << QStringLiteral("select 用户编号, 水表编号, %1 as n from %2").arg(i).arg(customerTable(otherPlans[i]));
        QStringList leftOut;
        const auto insertCustomers = [&](const QStringList& some) {
            QVariantList chosenParams;
            for (const QString& m : some) chosenParams << m;
            const QString chosen =
                QStringList(some.size(), embedded ? QStringLiteral("(?)") : QStringLiteral("?")).join(QLatin1Char(','));
            // Only the plans that hold some of these meters keep them out of the insert: mostly none.
            QString notInOpenPlans;
            if (!otherRows.isEmpty()) {
                QSqlQuery q = s.exec(
                    QStringLiteral("select P.n, G.用户编号, G.水表编号 from (%1) P "
                                   "%3 G_抄表信息 G on G.用户编号 = P.用户编号 and G.水表编号 = P.水表编号 "
                                   "%3 E_水表信息 E on E.水表编号 = G.水表编号 "
                                   "where G.总表名称 in (%2) and %4E.水表状态 = '在用' "
                                   "and exists (select 1 from H_用户信息 H where H.用户编号 = G.用户编号) "
                                   "order by P.n, G.用户编号, G.水表编号")
                        .arg(otherRows.join(QStringLiteral(" union all ")),
                             QStringList(some.size(), QStringLiteral("?")).join(QLatin1Char(',')), then,
                             embedded ? QStringLiteral("+") : QString()),
                    chosenParams);
                QSet<int> holding;
                while (q.next()) {
                    const int n = q.value(0).toInt();
                    holding.insert(n);
                    leftOut << leftOutMeterLine(trimBlanks(q.value(1).toString()), trimBlanks(q.value(2).toString()),
                                                otherPlans[n]);
                }
                for (qsizetype i = 0; i < otherPlans.size(); ++i)
                    if (holding.contains(int(i)))
                        notInOpenPlans += QStringLiteral(" and not ") + inPlan.arg(customerTable(otherPlans[i]));
            }
            s.exec(QStringLiteral(
                       "insert into %1 (用户编号,用户姓名,水表编号,所属总表,所属账本,本组序号,用户状态,时间跨度,收费方式,"
                       "贴补水量,上期欠费,滞纳金,累积欠费,本期计划,管理人员,报修电话,水费单价,上期示数,始抄表时,终抄表时,上期计划,%7) "
                       "select G.用户编号,H.户主姓名,G.水表编号,G.总表名称,G.所属账本,G.本组序号,G.用户状态,?,"
                       "G.收费方式,%4,%5,0,0,?,M.管理人员,M.联系电话,T.水费单价%3,%6 %2%8")
                       .arg(a, sourceSql.arg(chosen, managers, carriedJoin), carriedValues, subsidy, arrears, waitingCredit,
                            QString::fromUtf8(kStartCreditColumn), notInOpenPlans),
                   QVariantList{span, name, m1, m2} + chosenParams);
        };
        QStringList distinct, repeated;
        QSet<QString> seen;
        for (const QString& m : masters) {
            if (seen.contains(m)) {
                repeated << m;
            } else {
                seen.insert(m);
                distinct << m;
            }
        }
        constexpr int kPerStatement = 10000;
        for (qsizetype i = 0; i < distinct.size(); i += kPerStatement)
            insertCustomers(distinct.mid(i, kPerStatement));
        for (const QString& m : repeated) insertCustomers({m});
        createCustomerIndexes(s, name);

        // A master meter never read (basic data adds it without a reading) starts from its meter's initial
        // reading in the stock; where the stock knows none either, its first reading supplies nothing.
        const QString insertMasters =
            QStringLiteral(
                "insert into %1 (水表编号,总表名称,总表别名,上期计划,本期计划,上期示数,贴补水量) "
                "select D.水表编号,D.总表名称,D.总表别名,D.抄表计划,?,coalesce(D.抄表示数,"
                "(select min(S.初始示数) from E_水表信息 S where S.水表编号 = D.水表编号)),D.贴补水量 "
                "from D_总表信息 D where D.总表性质 = '一级总表' and D.总表名称 = ?")
                .arg(b);
        for (const QString& m : masters) s.exec(insertMasters, {name, m});

        QStringList zeros;
        for (const QString& t : types) zeros << connection.dialect().quote(t) + QStringLiteral("=0");
        zeros << QStringLiteral(
            "户贴补水=0,实收水量=0,水费金额=0,收费户数=0,容量水费=0,排污水费=0,实收金额=0,本期水损=0,供水总量=0,"
            "收费水量=0");
        s.exec(QStringLiteral("update %1 set %2").arg(b, zeros.join(QLatin1Char(','))));

        s.exec(QStringLiteral("update %1 set 贴补水量 = 0 from D_总表信息 D "
                              "where %1.总表名称 = D.总表名称 and D.是否核减 = 0")
                   .arg(b));
        s.exec(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数' where 计划名称 = ?"), {name});
        out.written = true;
        leftOut.removeDuplicates();
        if (!leftOut.isEmpty()) out.message = leftOutMetersText(name, leftOut);
    });
}

QString masterInOpenPlanText(const QString& master, const QString& plan) {
    return tr8("总表[") + master + tr8("]还在未提交的计划[") + plan + tr8("]中,请在该计划提交以后再生成新的计划!");
}

QString leftOutMeterLine(const QString& customer, const QString& meter, const QString& plan) {
    return tr8("用户") + customer + tr8(":水表") + meter + tr8("还在未提交的计划[") + plan + tr8("]中");
}

QString leftOutMetersText(const QString& plan, const QStringList& lines) {
    return tr8("计划[") + plan + tr8("]已经生成,以下水表还在未提交的计划中,没有列入本计划,请在该计划提交以后的下一个计划中抄表:\n") +
           lines.join(QLatin1Char('\n'));
}

QString finishedPlanText(const QString& name) {
    return tr8("计划[") + name + tr8("]的所有操作都已经完成,请重新选中要提交的计划!");
}

Outcome submitPlan(Connection& connection, const QString& planName) {
    const QString name = trimBlanks(planName);
    if (!isValidPlanName(name)) return unusableName(name);
    const QString a = customerTable(name);
    const QString b = masterTable(name);
    return runPlanStep(connection, [&](Step& s, Outcome& out) {
        // The list may be stale: another desk may have submitted or deleted the plan meanwhile.
        const std::optional<QString> state = lockedPlanState(connection, s, name);
        if (!state) {
            out = Outcome::refused(tr8("计划[") + name + tr8("]已经不存在,请重新选中要提交的计划!"));
            return;
        }
        if (*state == tr8("完成")) {
            out = Outcome::refused(finishedPlanText(name));
            return;
        }
        // The invoice states read below stay as they are until the plan is closed; the carried rows are
        // written by one submission at a time, so that two never both add a meter's missing row.
        if (connection.backend() == Backend::Postgres) {
            // The carried-row statements' rare branches make the server's estimates large enough to compile
            // them, which costs more than the whole pass they run.
            s.exec(QStringLiteral("set local jit = off"));
            s.exec(QStringLiteral("lock table %1 in share mode").arg(a));
            s.exec(QStringLiteral("lock table K_水表示数 in share row exclusive mode"));
        }
        // A read row not settled has no bill: once the plan is closed, settlement no longer lists it. Mostly
        // none is: SQLite walked the master-meter index through every row for the order (+ keeps it to one
        // pass over the table).
        const QSqlRecord unsettled = s.lookup(
            QStringLiteral("select 所属总表 from %1 where 本期示数 is not null and %2 order by %3所属总表 limit 1")
                .arg(a, unsettledWhere(), connection.backend() == Backend::Sqlite ? QStringLiteral("+") : QString()),
            {});
        if (!unsettled.isEmpty()) {
            out = Outcome::refused(unsettledPlanText(name, trimBlanks(unsettled.value(0).toString())));
            return;
        }
        // Only meters read in the plan move on; an unread one keeps its carried row. Each carried row takes
        // the plan row of its customer and meter; a customer with one meter in the register carries it into
        // rows that name another meter (older data), as generation took them. A row whose meter left the
        // register since goes with the carried row of the one meter fitted in its place.
        const QString carries = QStringLiteral(
            "A.用户编号 = K_水表示数.用户编号 and (A.水表编号 = K_水表示数.水表编号 or "
            "not exists (select 1 from %1 x where x.用户编号 = A.用户编号 and x.水表编号 = K_水表示数.水表编号) and "
            "((select count(distinct o.水表编号) from G_抄表信息 o where o.用户编号 = A.用户编号) < 2 or "
            "not exists (select 1 from G_抄表信息 o where o.用户编号 = A.用户编号 and o.水表编号 = A.水表编号) "
            "and exists (select 1 from G_抄表信息 o where o.用户编号 = A.用户编号 and o.水表编号 = K_水表示数.水表编号) "
            "and (select count(*) from G_抄表信息 o where o.用户编号 = A.用户编号 and not exists "
            "(select 1 from %1 x where x.用户编号 = o.用户编号 and x.水表编号 = o.水表编号)) = 1))")
                                    .arg(a);
        // A read meter that no carried row stands for gets its own first, or the next plan would start it
        // from nothing again.
        addMissingCarriedRows(s, QStringLiteral("A.用户编号"), QStringLiteral("A.水表编号"),
                              QStringLiteral("from %1 A where A.本期示数 is not null").arg(a), carries);
        const QString endMonth = connection.dialect().castToText(QStringLiteral("A.终抄表时"));
        // A carried reading that an archive wrote after the plan's reading stays: the survey priced the water
        // up to there, and the plan's reading would carry that water again. The archive of a survey that
        // priced from the row's reading says so, a rollover survey too; for orders surveyed before that was
        // kept, a carried reading past the plan's start and its reading tells. So does one of a meter
        // fitted in place of the one the plan read (a fault archived meanwhile): that reading is another
        // meter's. The credit that waited when the plan was made has reached its bill, or was kept out of it
        // by its flag, and is taken off; one archived since waits for the next plan. A plan made before that
        // credit was kept takes off what its row billed.
        QString keep = QStringLiteral("(K_水表示数.水表示数 > A.上期示数 and K_水表示数.水表示数 > A.本期示数)");
        const bool surveyed = anyArchivedSurveyOf(s, name);
        const QString carry = QStringLiteral(
            "update K_水表示数 set 累积欠费 = A.累积欠费, 水表示数 = case when %3 then K_水表示数.水表示数 else A.本期示数 end, "
            "贴补水量 = %4, 抄表时间 = %2, 抄表计划 = ? from %1 A where A.本期示数 is not null and %5");
        const QString credit = creditLeft(QStringLiteral("K_水表示数.贴补水量"), startCredit(QStringLiteral("A")));
        if (connection.backend() == Backend::Sqlite) {
            // SQLite finds each carried row through its index either way: one pass. The survey test would cost
            // every row a probe for the few it keeps: their readings are read first, from the orders, and put
            // back after the pass, which writes the reading and nothing else differently.
            QList<std::pair<QVariant, QVariant>> surveyedReadings;
            if (surveyed) {
                QSqlQuery q = s.exec(QStringLiteral("select K_水表示数.rowid, K_水表示数.水表示数 from %1 A, K_水表示数 "
                                                    "where A.本期示数 is not null and %2 and %3")
                                         .arg(a, carries, pricedByArchivedSurveyOfRows(QStringLiteral("A"))),
                                     {name, name});
                while (q.next()) surveyedReadings.append({q.value(0), q.value(1)});
            }
            s.exec(carry.arg(a, endMonth, keep + QStringLiteral(" or ") + fittedSince(QStringLiteral("A")), credit, carries),
                   {name});
            for (const auto& [row, reading] : surveyedReadings)
                s.exec(QStringLiteral("update K_水表示数 set 水表示数 = ? where rowid = ?"), {reading, row});
        } else {
            // Every parameter of the carry is the plan's name: the survey test's two come before the plan's own.
            QVariantList params{name};
            if (surveyed) {
                keep += QStringLiteral(" or ") + pricedByArchivedSurveyOfRows(QStringLiteral("A"));
                params = {name, name, name};
            }
            // The server joins the carried rows of the rows' own meters by both keys at once, then the few
            // carried under another number; no carried row is both.
            s.exec(carry.arg(a, endMonth, keep, credit,
                             QStringLiteral("A.用户编号 = K_水表示数.用户编号 and A.水表编号 = K_水表示数.水表编号")),
                   params);
            s.exec(carry.arg(a, endMonth, keep + QStringLiteral(" or ") + fittedSince(QStringLiteral("A")), credit,
                             QStringLiteral("not coalesce(A.水表编号 = K_水表示数.水表编号, false) and not exists (select 1 "
                                            "from %1 y where y.用户编号 = K_水表示数.用户编号 and y.水表编号 = K_水表示数.水表编号) "
                                            "and %2")
                                 .arg(a, carries)),
                   params);
        }
        // A row left unread billed nothing: the credit that waited for it waits on under the flag the plan gave it.
        // Where an archive of the other flag joined it meanwhile, the volume of flag 0 ends here, as it would at
        // the next plan, and the one to bill stays under its own flag. Such rows are rare: they are found in one
        // pass led by the plan's rows (cross join keeps SQLite to that order) and their carried rows written each.
        QList<QVariantList> unread;
        {
            QSqlQuery q = s.exec(QStringLiteral("select %3, A.%2, K.用户编号, K.水表编号 from %1 A cross join K_水表示数 K "
                                                "where A.本期示数 is null and A.%2 <> 0 and %4 and %5 <> %3")
                                     .arg(a, QString::fromUtf8(kStartCreditColumn), appliedFlag(QStringLiteral("A")),
                                          carriedRowOf(QStringLiteral("A"), QStringLiteral("K")),
                                          creditFlag(QStringLiteral("K.贴补核减"))));
            while (q.next()) {
                // applied flag, start credit (the credit-left rule reads it four times), applied flag, carried row's key
                const QVariant applied = q.value(0), start = q.value(1);
                unread.append({applied, start, start, start, start, start, applied, q.value(2), q.value(3)});
            }
        }
        // Each carried row by its key: a flag the plan billed keeps its credit whole under flag 1, one it kept out
        // takes that credit off.
        for (const QVariantList& params : unread)
            s.exec(QStringLiteral("update K_水表示数 set 贴补水量 = case when ? = 1 then ? else %1 end, "
                                  "贴补核减 = case when ? = 1 then 1 else 贴补核减 end where %2")
                       .arg(creditLeft(QStringLiteral("贴补水量"), QStringLiteral("?")), customerMeterWhere()),
                   params);
        // The next plan's generation reads the master meters' last reading and plan from here.
        s.exec(QStringLiteral("update D_总表信息 set 抄表示数 = B.本期示数, 抄表计划 = ? from %1 B "
                              "where B.总表名称 = D_总表信息.总表名称 and D_总表信息.总表性质 = '一级总表' "
                              "and B.本期示数 is not null")
                   .arg(b),
               {name});
        // The unpaid rows go in named and dated, and a row left unnamed is this plan's from now on. Only
        // these are dated: an earlier plan's bill keeps the day its late fee runs from.
        const QString start = QStringLiteral("(select 收取日期 from T_滞纳设置 limit 1)");
        s.exec(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) select 用户编号, ?, "
                              "%2, 水表编号 from %1 where not(票据状态 = '已打印')")
                   .arg(a, start),
               {name});
        s.exec(QStringLiteral("update S_E未交用户 set 未交计划 = ?, 滞纳时间 = coalesce(滞纳时间, %1) where 未交计划 is null")
                   .arg(start),
               {name});
        s.exec(QStringLiteral("update J_抄表计划 set 计划状态 = '完成' where 计划名称 = ?"), {name});
        out.written = true;
        out.message = tr8("计划[") + name + tr8("]提交成功,该计划完全终结!");
    });
}

QString unsettledPlanText(const QString& name, const QString& master) {
    return tr8("计划[") + name + tr8("]的总表[") + master + tr8("]下已录入示数的用户还没有结算,请结算以后再提交!");
}

QString submittedPlanText(const QString& name) {
    return tr8("计划[") + name + tr8("]已经提交,不能删除!");
}

QString printedPlanText(const QString& name) {
    return tr8("计划[") + name + tr8("]中已有用户的发票已经打印,不能删除!");
}

QString surveyedPlanText(const QString& name, const QString& meter, const QString& business, const QString& orderNo) {
    return tr8("计划[") + name + tr8("]中水表[") + meter + tr8("]的示数已经被") + business + tr8("传票[") + orderNo +
           tr8("]勘查计费,请在该传票归档以后再删除!");
}

QString archivedSurveyPlanText(const QString& name, const QString& meter, const QString& business,
                               const QString& orderNo) {
    return tr8("计划[") + name + tr8("]中水表[") + meter + tr8("]的示数已经被") + business + tr8("传票[") + orderNo +
           tr8("]勘查计费并归档,该计划不能删除,请结算以后提交!");
}

Outcome deletePlan(Connection& connection, const QString& planName) {
    const QString name = trimBlanks(planName);
    if (!isValidPlanName(name)) return unusableName(name);
    const QString a = customerTable(name);
    return runPlanStep(connection, [&](Step& s, Outcome& out) {
        // A submitted plan's unpaid bills are listed for the cash desk, and a printed bill may be paid: such
        // a plan stays. What is read holds to the end of the step, so that no desk submits the plan, numbers
        // or prints one of its bills meanwhile: the plan row, then the stock and the customer table, in the
        // order submission and numbering take them.
        if (lockedPlanState(connection, s, name) == std::optional(tr8("完成"))) {
            out = Outcome::refused(submittedPlanText(name));
            return;
        }
        if (tableExists(connection, s, a)) {
            invoice::lockStock(s, connection);
            if (connection.backend() == Backend::Postgres)
                s.exec(QStringLiteral("lock table %1 in access exclusive mode").arg(a));
            if (s.exec(QStringLiteral("select 1 from %1 where %2 limit 1").arg(a, printedWhere())).next()) {
                out = Outcome::refused(printedPlanText(name));
                return;
            }
            // A survey priced the water from a reading of this plan: deleted, the plan would leave the water
            // up to that reading billed by nothing.
            if (const auto surveyed = surveyedOrderOfReadRow(s, a, name)) {
                const auto& [meter, order] = *surveyed;
                out = Outcome::refused(order.archived ? archivedSurveyPlanText(name, meter, order.business, order.orderNo)
                                                      : surveyedPlanText(name, meter, order.business, order.orderNo));
                return;
            }
            // A meter replaced after its reading: the new meter is read from its fitted reading, so the old
            // meter's water up to this plan's reading would be billed by nothing.
            if (const auto replaced = replacedReadMeter(s, a)) {
                out = Outcome::refused(replacedMeterPlanText(name, replaced->first, replaced->second));
                return;
            }
            // A credit the plan billed or kept out by its flag, whose flag an archive changed since: the next
            // plan would bill it again, or keep out one this plan billed.
            if (const auto changed = creditFlagChanged(s, a)) {
                out = Outcome::refused(creditFlagPlanText(name, changed->first, changed->second));
                return;
            }
            invoice::releasePlanTickets(s, name);
        }
        s.exec(QStringLiteral("delete from J_抄表计划 where 计划名称 = ?"), {name});
        dropPlanTables(s, name);
        out.written = true;
    });
}

QString replacedMeterPlanText(const QString& name, const QString& meter, const QString& order) {
    return tr8("计划[") + name + tr8("]中水表[") + meter + tr8("]录入示数以后已经被") + order +
           tr8("换下,该计划不能删除,请结算以后提交!");
}

QString creditFlagPlanText(const QString& name, const QString& meter, const QString& order) {
    return tr8("计划[") + name + tr8("]中水表[") + meter + tr8("]的贴补水量在计划生成以后已经被") + order +
           tr8("改变贴补核减,该计划不能删除,请结算以后提交!");
}

}  // namespace quorvel::reading
