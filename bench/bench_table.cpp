// The benchmark table: each step of the main road through the system's own units, beside the same work
// done by hand-written set-based SQL over the same rows in the same run. One line per operation:
//   <operation> <ours_ms> <raw_ms> <ratio>
// and last `demo_fill_ms <ms>`.
//
//   quorvel_bench_table <customers> [embedded | pg host:port:user:password]
//   quorvel_bench_table --desk <k> <server> <user> <password> <database> <plan> <list file> <start ms> <bills>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_lists.h"
#include "bench_plant.h"
#include "bench_searches.h"
#include "bill.h"
#include "customers.h"
#include "late_fee.h"
#include "list_model.h"
#include "numbering.h"
#include "payment.h"
#include "plan_tables.h"
#include "plans.h"
#include "printing.h"
#include "provision.h"
#include "quorvel/connection.h"
#include "readings.h"
#include "settlement.h"
#include "ticket_printer.h"

using quorvel::Connection;
using quorvel::ConnectionParams;
using quorvel::Decimal;
using quorvel::Step;

namespace {

const QString kPlan = QStringLiteral("2010N3_2010N4");
const QString kRawPlan = QStringLiteral("2011N3_2011N4");
constexpr int kReadings = 10000;
constexpr int kNumbered = 10000;
constexpr int kPrinted = 1000;
constexpr int kDesks = 20;
constexpr int kPerDesk = 500;
constexpr int kStockSets = 8;

// The server database of this run, dropped on the way out whatever happens.
ConnectionParams* serverDb = nullptr;
Connection* serverConn = nullptr;

[[noreturn]] void die(const QString& what) {
    std::fprintf(stderr, "bench_table: %s\n", qPrintable(what));
    if (serverDb) {
        if (serverConn) serverConn->close();
        QString ignored;
        quorvel::admin::dropDatabase(*serverDb, &ignored);
    }
    std::exit(1);
}

double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void line(const char* op, double ours, double raw) {
    // Steps of a few milliseconds keep their fractions.
    const int places = ours < 10 ? 2 : 0;
    std::printf("%s %.*f %.*f %.2f\n", op, places, ours, places, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

void step(Connection& c, const std::function<void(Step&)>& body) {
    QString error;
    if (!c.runStep(body, &error)) die(error);
}

// ---- the desks: one process each, booking its share of bills through the counter's unit ----

// The cashier a desk books as; the numbering step prints its rows as another ("收费").
QString deskCashier(int desk) { return QStringLiteral("收费%1").arg(desk); }

int runDesk(const QStringList& a) {
    const int desk = a[2].toInt();
    ConnectionParams params{a[3], a[4], a[5], a[6]};
    const QString plan = a[7];
    const int perDesk = a[10].toInt();
    QFile list(a[8]);
    if (!list.open(QIODevice::ReadOnly)) die(QStringLiteral("no list"));
    struct Bill {
        QString customer, invoice, due, meter;
    };
    std::vector<Bill> bills;
    QTextStream in(&list);
    for (int i = 0; !in.atEnd(); ++i) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        if (i / perDesk == desk && f.size() == 4) bills.push_back({f[0], f[1], f[2], f[3]});
    }
    Connection conn;
    QString error;
    if (!conn.open(params, &error)) die(error);
    const qint64 start = a[9].toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
    int errors = 0;
    QTextStream out(stdout);
    for (const Bill& b : bills) {
        quorvel::counter::Booking booking;
        // The bill as the cashier was shown it, read before the clock starts.
        booking.bill = quorvel::counter::readStoredBill(conn, plan, b.customer, b.meter);
        booking.invoiceText = b.invoice;
        booking.due = *Decimal::parse(b.due);
        booking.received = booking.due + Decimal(1);
        booking.cashier = deskCashier(desk);
        booking.employeeNo = QStringLiteral("SF%1").arg(desk);
        booking.today = QDate(2010, 5, 25);
        QElapsedTimer t;
        t.start();
        const auto outcome = quorvel::counter::bookPayment(conn, booking);
        const double took = ms(t);
        if (!outcome.done()) {
            ++errors;
            std::fprintf(stderr, "desk %d: %s\n", desk, qPrintable(outcome.text));
        }
        out << "t " << took << "\n";
    }
    out << "errors " << errors << "\n";
    out.flush();
    return 0;
}

// ---- the table: the timed steps over the plant of bench_plant.cpp ----

struct Bench {
    ConnectionParams params;
    Connection conn;
    bool server = false;
    QStringList masters;
    QString a, b;  // the plan's customer and master tables

    void fill(int count) {
        customers = count;
        QString error;
        BenchPlant plant;
        if (!fillBenchPlant(conn, params, server, customers, &plant, &error)) die(error);
        fillMs = plant.fillMs;
        masters = plant.masters;
        a = quorvel::reading::customerTable(kPlan);
        b = quorvel::reading::masterTable(kPlan);
    }
    double fillMs = 0;
    int customers = 0;

    // Reads every page of the tables a timed side is about to use, so that each side of a line starts on
    // equally warm pages.
    void warm(const QStringList& tables) {
        for (const QString& table : tables) {
            if (server) {
                conn.scalar(QStringLiteral("select sum(pg_column_size(W.*)) from %1 W").arg(table));
                continue;
            }
            // Every column, so that no index can stand in for the table.
            QSqlQuery q = conn.exec(QStringLiteral("select * from %1 where 1 = 0").arg(table));
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i) columns << conn.dialect().quote(q.record().fieldName(i));
            q.finish();
            conn.scalar(QStringLiteral("select sum(length(%2)) from %1").arg(table, columns.join(QStringLiteral(" || "))));
        }
    }

    void generate() {
        warm({QStringLiteral("G_抄表信息"), QStringLiteral("H_用户信息"), QStringLiteral("E_水表信息"),
              QStringLiteral("K_水表示数"), QStringLiteral("D_总表信息")});
        QElapsedTimer t;
        t.start();
        quorvel::reading::GenerationInput in;
        in.name = kPlan;
        in.date = QStringLiteral("2010-04-28");
        in.masters = masters;
        in.startMonth = QStringLiteral("3");
        in.endMonth = QStringLiteral("4");
        const auto out = quorvel::reading::generatePlan(conn, in);
        if (!out.written) die(out.error + out.message);
        const double ours = ms(t);

        // By hand: the same tables and one insert … select of every customer with the carried row of its
        // meter, its master meter's manager and phone and its price, in one pass (one carried row a customer
        // and meter, as each engine picks it most simply; the demo plant's master meters and employees have
        // unique names). The customer table's indexes are built once it is filled, as ours builds them.
        const QStringList types = benchColumn(conn, QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
        const QString ra = quorvel::reading::customerTable(kRawPlan);
        const QString carried =
            server ? QStringLiteral("left join (select distinct on (用户编号, 水表编号) * from K_水表示数 "
                                    "order by 用户编号, 水表编号) K on K.用户编号 = G.用户编号 and K.水表编号 = G.水表编号")
                   : QStringLiteral("left join K_水表示数 K on K.rowid = (select max(c.rowid) from K_水表示数 c "
                                    "where c.用户编号 = G.用户编号 and c.水表编号 = G.水表编号)");
        QVariantList chosen;
        for (const QString& m : masters) chosen << m;
        warm({QStringLiteral("G_抄表信息"), QStringLiteral("H_用户信息"), QStringLiteral("E_水表信息"),
              QStringLiteral("K_水表示数")});
        t.restart();
        step(conn, [&](Step& s) {
            quorvel::reading::createPlanTables(s, conn.dialect(), kRawPlan, types, false);
            s.exec(QStringLiteral("insert into %1 (用户编号,用户姓名,水表编号,所属总表,所属账本,本组序号,用户状态,时间跨度,"
                                  "收费方式,贴补水量,上期欠费,滞纳金,累积欠费,本期计划,上期示数,始抄表时,终抄表时,上期计划,"
                                  "管理人员,报修电话,水费单价) "
                                  "select G.用户编号,H.户主姓名,G.水表编号,G.总表名称,G.所属账本,G.本组序号,G.用户状态,"
                                  "'x',G.收费方式,coalesce(K.贴补水量,0),coalesce(K.累积欠费,0),0,0,'x',K.水表示数,3,4,"
                                  "K.抄表计划,Z.职工姓名,Z.联系电话,T.水费单价 from G_抄表信息 G "
                                  "join H_用户信息 H on H.用户编号 = G.用户编号 "
                                  "join E_水表信息 E on E.水表编号 = G.水表编号 %2 "
                                  "left join D_总表信息 D on D.总表名称 = G.总表名称 "
                                  "left join A_职工信息 Z on Z.职工姓名 = D.管理人员 "
                                  "left join B_用水性质 T on T.用水性质 = G.用水性质 where E.水表状态 = '在用' "
                                  "and G.总表名称 in (%3)")
                       .arg(ra, carried, QStringList(masters.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                   chosen);
            quorvel::reading::createCustomerIndexes(s, kRawPlan);
        });
        const double raw = ms(t);
        step(conn, [&](Step& s) { quorvel::reading::dropPlanTables(s, kRawPlan); });
        if (server) conn.exec(QStringLiteral("analyze %1").arg(a));
        line("generate", ours, raw);
    }

    void reading() {
        struct Row {
            QString customer, master, meter;
            long long previous, subsidy;
        };
        std::vector<Row> rows;
        QSqlQuery q = conn.exec(QStringLiteral("select 用户编号, 所属总表, 上期示数, 贴补水量, 水表编号 from %1 "
                                               "order by 所属总表, 所属账本, 本组序号 limit %2")
                                    .arg(a)
                                    .arg(kReadings));
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(4).toString(), q.value(2).toLongLong(),
                            q.value(3).toLongLong()});
        q.finish();
        // By hand first (other values, so that every row really changes): one prepared update per reading,
        // one transaction each.
        warm({a, QStringLiteral("G_抄表信息"), QStringLiteral("E_水表信息")});
        QElapsedTimer t;
        {
            QSqlQuery u(conn.database());
            u.prepare(QStringLiteral("update %1 set 本期示数 = ?, 抄表水量 = ?, 抄表水费 = ?, 贴补水费 = ?, 容量水费 = ?, "
                                     "水资源费 = ?, 最小需量 = ?, 排污水费 = ? where 用户编号 = ? and 水表编号 = ?")
                          .arg(a));
            const QVariant zero = Decimal().toVariant(2);
            t.start();
            for (const Row& r : rows) {
                if (!conn.database().transaction()) die(QStringLiteral("raw reading: begin"));
                const QVariantList v{r.previous + 16, 16, zero, zero, zero, zero, zero, zero, r.customer, r.meter};
                for (int k = 0; k < v.size(); ++k) u.bindValue(k, v[k]);
                if (!u.exec()) die(QStringLiteral("raw reading"));
                u.finish();  // SQLite refuses to commit while the statement is still open
                if (!conn.database().commit()) die(QStringLiteral("raw reading: commit"));
            }
        }
        const double raw = ms(t);

        t.restart();
        for (const Row& r : rows) {
            quorvel::reading::CustomerReading in;
            in.plan = kPlan;
            in.master = r.master;
            in.customer = r.customer;
            in.meter = r.meter;
            in.previous = r.previous;
            in.current = r.previous + 17;
            in.readingText = QString::number(in.current);
            in.subsidy = r.subsidy;
            const auto result = quorvel::reading::storeCustomerReading(conn, in);
            if (!result.outcome.written) die(QStringLiteral("reading not stored: ") + result.outcome.error);
        }
        const double ours = ms(t);
        line("reading", ours, raw);

        // Everyone else reads 17 cubic metres, outside the timing.
        step(conn, [&](Step& s) {
            s.exec(QStringLiteral("update %1 set 本期示数 = 上期示数 + 17, 抄表水量 = 17, 抄表水费 = round(17 * 水费单价, 2), "
                                  "贴补水费 = 0, 容量水费 = 0, 水资源费 = 0, 最小需量 = 0, 排污水费 = 0 "
                                  "where 本期示数 is null")
                       .arg(a));
        });
        if (server) conn.exec(QStringLiteral("analyze %1").arg(a));
    }

    void statistics() {
        warm({a, b, QStringLiteral("G_抄表信息")});
        QElapsedTimer t;
        t.start();
        const auto out = quorvel::reading::computeMasterStatistics(conn, kPlan);
        if (!out.written) die(out.error);
        const double ours = ms(t);
        t.restart();
        step(conn, [&](Step& s) {
            QSqlQuery q = s.exec(QStringLiteral("select 所属总表, sum(抄表水量), sum(贴补水量), count(本期示数), "
                                                "round(sum(容量水费), 2), round(sum(排污水费), 2) from %1 group by 所属总表")
                                     .arg(a));
            while (q.next()) {
            }
            QSqlQuery p = s.exec(QStringLiteral("select A.所属总表, G.用水性质, sum(A.抄表水量) from %1 A "
                                                "join G_抄表信息 G on A.用户编号 = G.用户编号 where A.抄表水量 > 0 "
                                                "group by A.所属总表, G.用水性质")
                                     .arg(a));
            while (p.next()) {
            }
        });
        line("statistics", ours, ms(t));
    }

    void settleAll() {
        // The baseline starts from the rows ours started from: run over rows already settled it would
        // find every value in place and write no page (SQLite leaves unchanged cells alone).
        const QString before = QStringLiteral("bench_unsettled");
        conn.exec(QStringLiteral("create table %1 as select * from %2").arg(before, a));
        warm({a, QStringLiteral("E_预存水费"), QStringLiteral("J_抄表计划")});
        QElapsedTimer t;
        t.start();
        for (const QString& m : masters) {
            const auto out = quorvel::finance::settleMasterMeter(conn, kPlan, m, QDate(2010, 5, 20));
            if (!out.done()) die(QStringLiteral("settle ") + m + QStringLiteral(": ") + out.text);
        }
        const double ours = ms(t);

        step(conn, [&](Step& s) {
            // Emptied whole, so that the server's table carries no dead rows into the baseline.
            s.exec((server ? QStringLiteral("truncate %1") : QStringLiteral("delete from %1")).arg(a));
            s.exec(QStringLiteral("insert into %1 select * from %2").arg(a, before));
            s.exec(QStringLiteral("drop table %1").arg(before));
        });
        if (server) conn.exec(QStringLiteral("analyze %1").arg(a));
        // By hand: the unit's own statements over the whole table at once, in one transaction.
        warm({a, QStringLiteral("E_预存水费")});
        t.restart();
        step(conn, [&](Step& s) {
            const QDate today(2010, 5, 20);
            const auto factor = quorvel::finance::readLateFeeFactor(s, today);
            if (!factor) die(QStringLiteral("late-fee factor"));
            quorvel::finance::settleOpenRows(s, conn.dialect(), a, QStringLiteral("1 = 1"), {}, *factor, today);
        });
        line("settle_all", ours, ms(t));
        // Every row changed state at once: the later steps plan with statistics of the settled table, as the
        // server's own analyze would give them by the time a clerk goes on.
        if (server) conn.exec(QStringLiteral("analyze %1").arg(a));
    }

    void numbering() {
        // Whole managers' groups from one first number until 10,000 customers are numbered.
        const QStringList managers =
            benchColumn(conn, QStringLiteral("select 管理人员 from %1 group by 管理人员 order by 管理人员").arg(a));
        QStringList taken;
        std::vector<long long> sizes;
        long long counted = 0;
        for (const QString& m : managers) {
            if (counted >= kNumbered) break;
            taken << m;
            sizes.push_back(
                conn.scalar(QStringLiteral("select count(*) from %1 where 管理人员 = ?").arg(a), {m}).toLongLong());
            counted += sizes.back();
        }
        long long first = 1000001;
        warm({a, QStringLiteral("M_票据状态")});
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < taken.size(); ++i) {
            const QString& m = taken[i];
            quorvel::invoice::NumberingGroup g;
            g.mode = quorvel::invoice::NumberingMode::Manager;
            g.plan = kPlan;
            g.manager = m;
            quorvel::invoice::NumberingState state;
            const auto r = quorvel::invoice::startNumbering(conn, g, QString::number(first), state);
            if (!r.finished) die(QStringLiteral("numbering ") + m + QStringLiteral(": ") + r.outcome.text);
            first += sizes[size_t(i)];
        }
        const double ours = ms(t);

        // By hand: the same numbers into a work list, then one update … from for the bills and one for the stock.
        QString in = QStringLiteral("?");
        for (int i = 1; i < taken.size(); ++i) in += QStringLiteral(",?");
        QVariantList params;
        for (const QString& m : taken) params << m;
        t.restart();
        step(conn, [&](Step& s) {
            s.exec(QStringLiteral("drop table if exists RAWNUM"));
            s.exec(conn.dialect().createTempTable(QStringLiteral("RAWNUM"),
                                                  QStringLiteral("YHBH varchar(16), PJBH numeric(18,0)")));
            s.exec(QStringLiteral("insert into RAWNUM select 用户编号, 1000000 + row_number() over "
                                  "(order by 管理人员, 所属总表, 所属账本, 本组序号, 用户编号) from %1 where 管理人员 in (%2)")
                       .arg(a, in),
                   params);
            s.exec(QStringLiteral("create index ix_rawnum on RAWNUM (YHBH)"));
            s.exec(QStringLiteral("update %1 set 票据编号 = R.PJBH, 票据状态 = '未打印' from RAWNUM R "
                                  "where R.YHBH = %1.用户编号")
                       .arg(a));
            s.exec(QStringLiteral("update M_票据状态 set 打印用户 = R.YHBH, 票据状态 = '已分配' from RAWNUM R "
                                  "where R.PJBH = M_票据状态.票据编号"));
            s.exec(QStringLiteral("drop table RAWNUM"));
        });
        line("numbering", ours, ms(t));
    }
    int perDesk = kPerDesk;

    // Numbering as the stock fills: sets of five managers' groups numbered one after another, 30 % of each
    // group already printed (paid at the desk on a ticket of its own). Each group through startNumbering, one
    // step a group, beside a raw numbering of the same unprinted rows with the same numbers, one transaction
    // a group; the raw side runs first and is undone outside the timing. One line a set, then the whole.
    void numberingStock() {
        const QStringList fresh = benchColumn(conn, QStringLiteral("select 管理人员 from %1 where 管理人员 is not null group by "
                                                              "管理人员 having sum(case when 票据状态 = '未分配' then 0 "
                                                              "else 1 end) = 0 order by 管理人员")
                                                   .arg(a));
        const int perSet = 5;
        const int sets = std::min<int>(kStockSets, int(fresh.size()) / perSet);
        if (sets == 0) die(QStringLiteral("numbering_stock: too few groups"));
        const QStringList groups = fresh.mid(0, sets * perSet);
        QString in = QStringLiteral("?") + QStringLiteral(",?").repeated(groups.size() - 1);
        QVariantList names;
        for (const QString& g : groups) names << g;
        const QString order = QStringLiteral("所属总表, 所属账本, 本组序号, 用户编号, 水表编号");

        // Three rows in ten of each group are printed, on tickets from the top of the stock.
        const qlonglong top = conn.scalar(QStringLiteral("select max(票据编号) from M_票据状态")).toLongLong();
        step(conn, [&](Step& s) {
            QVariantList p{top};
            p += names;
            s.exec(QStringLiteral("update %1 set 票据状态 = '已打印', 票据编号 = P.n, 收费人员 = '收费' from (select c, "
                                  "cast(? as bigint) + 1 - row_number() over (order by g, %3) as n from (select 用户编号 as c, "
                                  "管理人员 as g, %3, row_number() over (partition by 管理人员 order by %3) as k from %1 "
                                  "where 管理人员 in (%2)) S where k % 10 in (1, 4, 7)) P where P.c = %1.用户编号")
                       .arg(a, in, order),
                   p);
            s.exec(QStringLiteral("update M_票据状态 set 票据状态 = '已分配', 打印用户 = P.用户编号 from (select 用户编号, 票据编号 "
                                  "from %1 where 票据状态 = '已打印' and 管理人员 in (%2)) P where P.票据编号 = M_票据状态.票据编号")
                       .arg(a, in),
                   names);
        });
        const qlonglong printed =
            conn.scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '已打印' and 管理人员 in (%2)").arg(a, in), names)
                .toLongLong();
        long long first =
            conn.scalar(QStringLiteral("select coalesce(max(票据编号), 1000000) from %1 where 票据状态 = '未打印'").arg(a))
                .toLongLong() +
            1;
        std::vector<long long> sizes;
        long long unprinted = 0;
        for (const QString& g : groups) {
            sizes.push_back(conn.scalar(QStringLiteral("select count(*) from %1 where 管理人员 = ? and 票据状态 = '未分配'").arg(a),
                                        {g})
                                .toLongLong());
            unprinted += sizes.back();
        }
        if (first + unprinted > top - printed) die(QStringLiteral("numbering_stock: the stock is too small"));

        warm({a, QStringLiteral("M_票据状态")});
        double oursAll = 0, rawAll = 0;
        for (int set = 0; set < sets; ++set) {
            const long long setFirst = first;
            double raw = 0, ours = 0;
            QElapsedTimer t;
            for (int k = 0; k < perSet; ++k) {
                const int i = set * perSet + k;
                t.restart();
                step(conn, [&](Step& s) {
                    s.exec(QStringLiteral("drop table if exists RAWNUM"));
                    s.exec(conn.dialect().createTempTable(QStringLiteral("RAWNUM"),
                                                          QStringLiteral("YHBH varchar(16), PJBH numeric(18,0)")));
                    s.exec(QStringLiteral("insert into RAWNUM select 用户编号, cast(? as bigint) - 1 + row_number() over "
                                          "(order by %2) from %1 where 管理人员 = ? and 票据状态 = '未分配'")
                               .arg(a, order),
                           {first, groups[i]});
                    s.exec(QStringLiteral("create index ix_rawnum on RAWNUM (YHBH)"));
                    if (server) s.exec(QStringLiteral("analyze RAWNUM"));
                    s.exec(QStringLiteral("update %1 set 票据编号 = R.PJBH, 票据状态 = '未打印' from RAWNUM R "
                                          "where R.YHBH = %1.用户编号")
                               .arg(a));
                    s.exec(QStringLiteral("update M_票据状态 set 打印用户 = R.YHBH, 票据状态 = '已分配' from RAWNUM R "
                                          "where R.PJBH = M_票据状态.票据编号"));
                    s.exec(QStringLiteral("drop table RAWNUM"));
                });
                raw += ms(t);
                first += sizes[size_t(i)];
            }
            // Undone: ours starts from the rows and the stock the raw side started from.
            step(conn, [&](Step& s) {
                QVariantList p = names.mid(set * perSet, perSet);
                s.exec(QStringLiteral("update %1 set 票据状态 = '未分配', 票据编号 = null where 票据状态 = '未打印' and "
                                      "管理人员 in (?,?,?,?,?)")
                           .arg(a),
                       p);
                s.exec(QStringLiteral("update M_票据状态 set 票据状态 = '未用', 打印用户 = null where 票据编号 >= ? and 票据编号 < ?"),
                       {setFirst, first});
            });
            first = setFirst;
            for (int k = 0; k < perSet; ++k) {
                const int i = set * perSet + k;
                quorvel::invoice::NumberingGroup g;
                g.mode = quorvel::invoice::NumberingMode::Manager;
                g.plan = kPlan;
                g.manager = groups[i];
                quorvel::invoice::NumberingState state;
                t.restart();
                const auto r = quorvel::invoice::startNumbering(conn, g, QString::number(first), state);
                ours += ms(t);
                if (!r.finished) die(QStringLiteral("numbering ") + groups[i] + QStringLiteral(": ") + r.outcome.text);
                first += sizes[size_t(i)];
            }
            oursAll += ours;
            rawAll += raw;
            line(qPrintable(QStringLiteral("numbering_stock_set%1").arg(set + 1)), ours, raw);
        }
        line("numbering_stock", oursAll, rawAll);
    }

    // A smoke run's small plant prints one ticket per twenty customers.
    void printPdf(const QString& folder) {
        QList<QSqlRecord> rows;
        QSqlQuery q = conn.exec(QStringLiteral("select * from %1 where 票据状态 = '未打印' order by 票据编号 limit %2")
                                    .arg(a)
                                    .arg(std::min(kPrinted, customers / 20)));
        while (q.next()) rows << q.record();
        q.finish();
        int n = 0;
        quorvel::invoice::setPrintTargetChooser([&](const QString&) {
            quorvel::invoice::PrintTarget target;
            target.pdfPath = QStringLiteral("%1/ticket%2.pdf").arg(folder).arg(++n);
            return target;
        });
        QElapsedTimer t;
        t.start();
        const auto r = quorvel::invoice::printRows(conn, kPlan, rows, quorvel::invoice::TicketLayout(), QImage(),
                                                   QStringLiteral("出票员"), QDate(2010, 5, 21));
        const double ours = ms(t);
        if (r.printed != rows.size()) die(QStringLiteral("print: ") + r.outcome.text);
        quorvel::invoice::setPrintTargetChooser({});
        std::printf("print_pdf %.0f - %.0f/s\n", ours, rows.size() / (ours / 1000.0));
        std::fflush(stdout);
    }

    void desks(const QString& self, const QString& folder) {
        // 10,000 settled bills not yet paid, 500 to each desk.
        const QString listPath = folder + QStringLiteral("/bills.txt");
        QFile list(listPath);
        if (!list.open(QIODevice::WriteOnly)) die(QStringLiteral("bill list"));
        QTextStream out(&list);
        // Settled bills not yet paid, from the end of the register; a numbered bill is paid with its own ticket,
        // one without a number with none.
        QSqlQuery q = conn.exec(QStringLiteral("select 用户编号, 开票金额, coalesce(水表编号, ''), 票据编号 from %1 "
                                               "where 票据状态 <> '已打印' order by 用户编号 desc limit %2")
                                    .arg(a)
                                    .arg(kDesks * kPerDesk));
        QStringList customers;
        while (q.next()) {
            const QVariant ticket = q.value(3);
            const bool numbered = !ticket.isNull() && Decimal::fromVariant(ticket) > Decimal(0);
            out << q.value(0).toString() << '\t' << (numbered ? Decimal::fromVariant(ticket).toString(0) : QString())
                << '\t' << Decimal::fromVariant(q.value(1)).toString() << '\t' << q.value(2).toString() << '\n';
            customers << q.value(0).toString();
        }
        q.finish();
        list.close();
        // A smoke run's small plant gives each desk a smaller share.
        perDesk = int(customers.size()) / kDesks;
        if (perDesk == 0) die(QStringLiteral("too few bills for the desks"));
        const qint64 logBefore = conn.scalar(QStringLiteral("select count(*) from E_预存日志")).toLongLong();
        // Each desk's cashier, whose right the booking tests.
        for (int k = 0; k < kDesks; ++k)
            conn.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) select ?, ?, 1 where not exists "
                                     "(select 1 from A_职工信息 where 职工工号 = ?)"),
                      {QStringLiteral("SF%1").arg(k), deskCashier(k), QStringLiteral("SF%1").arg(k)});

        std::vector<std::unique_ptr<QProcess>> procs;
        const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
        for (int k = 0; k < kDesks; ++k) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(self, {QStringLiteral("--desk"), QString::number(k), params.server, params.user, params.password,
                            params.catalogue, kPlan, listPath, QString::number(start),
                            QString::number(perDesk)});
            procs.push_back(std::move(p));
        }
        std::vector<double> times;
        int errors = 0;
        for (auto& p : procs) {
            p->waitForFinished(-1);
            const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
            for (const QString& l : lines) {
                if (l.startsWith(QStringLiteral("t "))) times.push_back(l.mid(2).toDouble());
                if (l.startsWith(QStringLiteral("errors "))) errors += l.mid(7).toInt();
            }
            const QByteArray err = p->readAllStandardError();
            if (!err.isEmpty()) std::fprintf(stderr, "%s", err.constData());
            if (p->exitCode() != 0) ++errors;
        }
        const double wall = double(QDateTime::currentMSecsSinceEpoch() - start);
        std::sort(times.begin(), times.end());
        const double p95 = times.empty() ? 0 : times[size_t(double(times.size() - 1) * 0.95)];
        // Every bill booked once: printed, and one log row per payment.
        const qint64 logged = conn.scalar(QStringLiteral("select count(*) from E_预存日志")).toLongLong() - logBefore;
        // Only the desks' own bookings: the rows the numbering step printed have a cashier of their own.
        QVariantList cashiers;
        for (int k = 0; k < kDesks; ++k) cashiers << deskCashier(k);
        const qint64 printed =
            conn.scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '已打印' and 收费人员 in (?%2)")
                            .arg(a, QStringLiteral(",?").repeated(kDesks - 1)),
                        cashiers)
                .toLongLong();
        const int bills = kDesks * perDesk;
        const bool once = logged == bills && printed == bills && int(times.size()) == bills;
        std::printf("desks %.0f - %.0f/s p95_ms=%.1f errors=%d booked_once=%s\n", wall,
                    double(times.size()) / (wall / 1000.0), p95, errors, once ? "yes" : "no");
        std::fflush(stdout);
    }

    void listOpen() { benchLists(QCoreApplication::applicationFilePath(), params, kPlan); }

    void listReopen() { benchListReopen(conn, kPlan); }

    void submit() {
        // A relocation or suspension surveyed after its meter was read, and archived: one customer in a
        // thousand. The archive carried the survey's reading and names the plan the survey priced from.
        step(conn, [&](Step& s) {
            const QString read = QStringLiteral("from %1 A where A.本期示数 is not null and cast(A.用户编号 as integer) % 1000 = 7 "
                                                "and cast(A.用户编号 as integer) / 1000 % 2 = ?")
                                     .arg(a);
            for (int k = 0; k < 2; ++k)
                s.exec(QStringLiteral("insert into %1 (传票号, 用户编号, 申请日期, 户主姓名, 执行情况, 水表示数, 上期示数, 上期计划, "
                                      "水表编号) select ? || A.用户编号, A.用户编号, '2010-05-22', A.用户姓名, '已入库', "
                                      "A.本期示数 + 3, A.本期示数, ?, A.水表编号 %2")
                           .arg(k == 0 ? QStringLiteral("O_D移表营业") : QStringLiteral("O_E暂停营业"), read),
                       {k == 0 ? QStringLiteral("YB-") : QStringLiteral("ZT-"), kPlan, k});
            s.exec(QStringLiteral("update K_水表示数 set 水表示数 = A.本期示数 + 3 from %1 A where A.用户编号 = K_水表示数.用户编号 "
                                  "and A.水表编号 = K_水表示数.水表编号 and A.本期示数 is not null "
                                  "and cast(A.用户编号 as integer) % 1000 = 7")
                       .arg(a));
        });
        if (server) conn.exec(QStringLiteral("analyze O_D移表营业, O_E暂停营业"));
        // By hand first (the carried values are the same ones the unit then writes), then its unpaid rows go.
        warm({a, b, QStringLiteral("K_水表示数"), QStringLiteral("D_总表信息"), QStringLiteral("S_E未交用户")});
        QElapsedTimer t;
        t.start();
        step(conn, [&](Step& s) {
            s.exec(QStringLiteral("update K_水表示数 set 累积欠费 = A.累积欠费, 水表示数 = A.本期示数, 抄表时间 = '04', "
                                  "抄表计划 = 'raw' from %1 A where A.用户编号 = K_水表示数.用户编号 "
                                  "and A.水表编号 = K_水表示数.水表编号 and A.本期示数 is not null")
                       .arg(a));
            // A read meter without a carried row gets one (none lacks it here: the probe is the work).
            s.exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减, 抄表时间, 抄表计划) "
                                  "select A.用户编号, A.水表编号, A.本期示数, A.累积欠费, 0, 0, '04', 'raw' from %1 A "
                                  "where A.本期示数 is not null and A.水表编号 is not null and not exists (select 1 "
                                  "from K_水表示数 K where K.用户编号 = A.用户编号 and K.水表编号 = A.水表编号)")
                       .arg(a));
            s.exec(QStringLiteral("update D_总表信息 set 抄表示数 = B.本期示数, 抄表计划 = 'raw' from %1 B "
                                  "where B.总表名称 = D_总表信息.总表名称 and D_总表信息.总表性质 = '一级总表' "
                                  "and B.本期示数 is not null")
                       .arg(b));
            s.exec(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) select 用户编号, 'raw', "
                                  "'2010-05-01', 水表编号 from %1 where not(票据状态 = '已打印')")
                       .arg(a));
        });
        const double raw = ms(t);
        step(conn, [&](Step& s) { s.exec(QStringLiteral("delete from S_E未交用户 where 未交计划 = 'raw'")); });
        t.restart();
        const auto out = quorvel::reading::submitPlan(conn, kPlan);
        if (!out.written) die(out.error + out.message);
        line("submit", ms(t), raw);
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 11 && args[1] == QStringLiteral("--desk")) return runDesk(args);
    if (args.size() > 1 && args[1] == QStringLiteral("--lists")) return runListChild(args);
    if (args.size() > 1 && args[1] == QStringLiteral("--searches")) return runSearchChild(args);

    const int customers = args.size() > 1 ? args[1].toInt() : 100000;
    const bool pg = args.size() > 2 && args[2] == QStringLiteral("pg");
    QTemporaryDir dir;
    Bench bench;
    if (pg) {
        const QStringList p = (args.size() > 3 ? args[3] : qEnvironmentVariable("QUORVEL_TEST_PG")).split(QLatin1Char(':'));
        if (p.size() != 4) die(QStringLiteral("pg wants host:port:user:password"));
        bench.server = true;
        bench.params = {p[0] + QLatin1Char(':') + p[1], p[2], p[3],
                        QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid())};
        serverDb = &bench.params;
        serverConn = &bench.conn;
    } else {
        // QUORVEL_BENCH_KEEP names a folder that keeps the plant afterwards, to look at its plans.
        const QString keep = qEnvironmentVariable("QUORVEL_BENCH_KEEP");
        bench.params.server = keep.isEmpty() ? dir.path() : QDir(keep).absolutePath();
        bench.params.catalogue = QStringLiteral("bench");
    }
    // QUORVEL_BENCH_ONLY names the steps to run, comma-separated (generate, reading, statistics, settle_all,
    // numbering, numbering_stock, print_pdf, desks, lists, searches, reopen, submit); a step of the main road runs with the
    // steps before it, whose rows it builds on. The searches need the filled plant alone.
    const QStringList road{QStringLiteral("generate"),  QStringLiteral("reading"),   QStringLiteral("statistics"),
                           QStringLiteral("settle_all"), QStringLiteral("numbering"), QStringLiteral("numbering_stock"),
                           QStringLiteral("print_pdf"),
                           QStringLiteral("desks"),      QStringLiteral("lists"),     QStringLiteral("reopen"),
                           QStringLiteral("submit")};
    const QStringList only = qEnvironmentVariable("QUORVEL_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    qsizetype upTo = only.isEmpty() ? road.size() - 1 : -1;
    for (const QString& s : only) {
        if (!road.contains(s) && s != QLatin1String("searches")) die(QStringLiteral("no step ") + s);
        upTo = std::max(upTo, road.indexOf(s));
    }
    const auto runs = [&](const char* name) {
        const qsizetype at = road.indexOf(QLatin1String(name));
        return at >= 0 ? at <= upTo : only.isEmpty() || only.contains(QLatin1String(name));
    };
    bench.fill(customers);
    if (runs("generate")) bench.generate();
    if (runs("reading")) bench.reading();
    if (runs("statistics")) bench.statistics();
    if (runs("settle_all")) bench.settleAll();
    if (runs("numbering")) bench.numbering();
    if (runs("numbering_stock")) bench.numberingStock();
    if (runs("print_pdf")) bench.printPdf(dir.path());
    if (pg && runs("desks")) bench.desks(QCoreApplication::applicationFilePath(), dir.path());
    if (runs("lists")) bench.listOpen();
    if (runs("searches")) benchSearches(QCoreApplication::applicationFilePath(), bench.params);
    if (runs("reopen")) bench.listReopen();
    if (runs("submit")) bench.submit();
    std::printf("demo_fill_ms %.0f\n", bench.fillMs);
    bench.conn.close();
    // On the server, QUORVEL_BENCH_KEEP (any value) keeps the database, to look at its plans.
    if (pg && qEnvironmentVariableIsSet("QUORVEL_BENCH_KEEP")) {
        std::printf("kept %s\n", qPrintable(bench.params.catalogue));
    } else if (pg) {
        QString error;
        quorvel::admin::dropDatabase(bench.params, &error);
    }
    return 0;
}
