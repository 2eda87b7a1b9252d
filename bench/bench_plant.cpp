// The benchmark's plant (bench_plant.h).
#include "bench_plant.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "bench_lists.h"
#include "demo.h"
#include "plans.h"
#include "provision.h"

using quorvel::Connection;
using quorvel::Step;

// Runs sql with params and returns column 0 of every row as text, in the select's order; no rows
// give an empty list.
QStringList benchColumn(Connection& c, const QString& sql, const QVariantList& params) {
    QStringList out;
    QSqlQuery q = c.exec(sql, params);
    while (q.next()) out << q.value(0).toString();
    return out;
}

namespace {

// Years of archived relocation and suspension orders: one customer in fifty has one, from the plans of
// 2005 to 2009, half of each business.
void addArchivedOrders(Connection& conn) {
    // Each qualifying customer lands in exactly one pass k: a number divisible by 50 whose number
    // / 50 % 10 equals k. Customer 350 gives 7, an odd k, so a suspension order ZT-350 on plan
    // 2008N3_2008N4, applied for on 2008-05-10.
    for (int k = 0; k < 10; ++k) {
        const QString orders = k % 2 == 0 ? QStringLiteral("O_D移表营业") : QStringLiteral("O_E暂停营业");
        const QString plan = QStringLiteral("%1N3_%1N4").arg(2005 + k / 2);
        conn.exec(QStringLiteral("insert into %1 (传票号, 用户编号, 申请日期, 户主姓名, 执行情况, 水表示数, 上期示数, 上期计划, "
                                 "水表编号) select ? || G.用户编号, G.用户编号, ?, H.户主姓名, '已入库', K.水表示数, "
                                 "K.水表示数, ?, G.水表编号 from G_抄表信息 G join H_用户信息 H on H.用户编号 = G.用户编号 "
                                 "join K_水表示数 K on K.用户编号 = G.用户编号 and K.水表编号 = G.水表编号 "
                                 "where cast(G.用户编号 as integer) % 50 = 0 and cast(G.用户编号 as integer) / 50 % 10 = ?")
                      .arg(orders),
                  {k % 2 == 0 ? QStringLiteral("YB-") : QStringLiteral("ZT-"), QStringLiteral("%1-05-10").arg(2005 + k / 2),
                   plan, k});
    }
}

// Other districts read in plans of their own, open beside this one: copies of the first master meters'
// customers (100,000 at most) under master meters and numbers of their own, in up to ten plans.
bool openOtherPlans(Connection& conn, const QStringList& masters, int customers, bool server, QString* error) {
    // Master meters to copy so that about 100,000 customers are copied, never more than all of
    // them: 250 masters over 500,000 customers copy 250 * 100000 / 500000 = 50, over 100,000
    // customers all 250. The max(…, 1) keeps a zero count from dividing by zero.
    const int copied = int(std::min<qint64>(masters.size(), qint64(masters.size()) * 100000 / std::max(customers, 1)));
    // No master meters to copy: no copies and no other plans.
    if (copied == 0) return true;
    // Bound to the two placeholders of the between in each condition; the five-digit padding
    // (ZB00050) keeps the string range in step with the numbers.
    const QVariantList range{QStringLiteral("ZB00001"), QStringLiteral("ZB%1").arg(copied, 5, 10, QLatin1Char('0'))};
    const QString chosen = QStringLiteral("总表名称 in (select 总表名称 from D_总表信息 where 水表编号 between ? and ?)");
    // Copies the rows of table that match where back into the same table: every column but id,
    // 总表名称 prefixed with '乙' and each listed column with 'Q', so meter ZB00001 comes back as
    // QZB00001, which the district query below finds by its QZB prefix.
    const auto copy = [&](Step& s, const QString& table, const QStringList& renamed, const QString& where) {
        QSqlQuery q = s.exec(QStringLiteral("select * from %1 where 1 = 0").arg(table));
        const QSqlRecord r = q.record();
        // Done with the column probe before the insert runs on the same step.
        q.finish();
        QStringList columns, values;
        for (int i = 0; i < r.count(); ++i) {
            const QString c = r.fieldName(i);
            if (c == QLatin1String("id")) continue;
            columns << c;
            values << (c == QStringLiteral("总表名称") ? QStringLiteral("'乙' || ") + c
                       : renamed.contains(c)          ? QStringLiteral("'Q' || ") + c
                                                      : c);
        }
        s.exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where %4")
                   .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')), where),
               range);
    };
    const QString customersOf = QStringLiteral("用户编号 in (select 用户编号 from G_抄表信息 where %1)").arg(chosen);
    // All five copies in one step; a failing statement ends it with error set and the function
    // returns false.
    const bool done = conn.runStep([&](Step& s) {
        copy(s, QStringLiteral("H_用户信息"), {QStringLiteral("用户编号")}, customersOf);
        copy(s, QStringLiteral("K_水表示数"), {QStringLiteral("用户编号"), QStringLiteral("水表编号")}, customersOf);
        copy(s, QStringLiteral("E_水表信息"), {QStringLiteral("水表编号")},
             QStringLiteral("水表编号 in (select 水表编号 from G_抄表信息 where %1)").arg(chosen));
        copy(s, QStringLiteral("G_抄表信息"), {QStringLiteral("用户编号"), QStringLiteral("水表编号")}, chosen);
        copy(s, QStringLiteral("D_总表信息"), {QStringLiteral("水表编号")}, QStringLiteral("水表编号 between ? and ?"));
    }, error);
    if (!done) return false;
    if (server) conn.exec(QStringLiteral("analyze G_抄表信息, H_用户信息, E_水表信息, K_水表示数, D_总表信息"));
    const QStringList districts =
        benchColumn(conn, QStringLiteral("select 总表名称 from D_总表信息 where 水表编号 like 'QZB%' order by 水表编号"));
    // Up to ten plans, each a contiguous slice of the districts: 25 districts give slices starting
    // at 0, 2, 5, 7, 10 … of sizes 2 and 3 in turn, 25 in all.
    const int plans = int(std::min<qsizetype>(10, districts.size()));
    for (int k = 0; k < plans; ++k) {
        quorvel::reading::GenerationInput in;
        // Plan names 2012N3_2012N4 to 2021N3_2021N4, apart from the 2005 to 2009 plans of the
        // archived orders.
        in.name = QStringLiteral("%1N3_%1N4").arg(2012 + k);
        in.date = QStringLiteral("2010-04-27");
        in.masters = districts.mid(districts.size() * k / plans, districts.size() * (k + 1) / plans - districts.size() * k / plans);
        in.startMonth = QStringLiteral("3");
        in.endMonth = QStringLiteral("4");
        const auto out = quorvel::reading::generatePlan(conn, in);
        if (!out.written) {
            *error = QStringLiteral("other plan: ") + out.error + out.message;
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills in order: database, connection, demo plant (the only timed part), master list, archived
// orders, other plans, statistics on the server, then late fees at 0.003 from 2010-05-01.
bool fillBenchPlant(Connection& conn, const quorvel::ConnectionParams& params, bool server, int customers,
                    BenchPlant* plant, QString* error) {
    if (!quorvel::admin::createPlantDatabase(params, error)) return false;
    if (!conn.open(params, error)) return false;
    quorvel::demo::DemoOptions options;
    options.customers = customers;
    QElapsedTimer t;
    t.start();
    if (!quorvel::demo::fillDemoPlant(conn, options, error)) return false;
    plant->fillMs = benchMs(t);
    plant->masters = benchColumn(conn, QStringLiteral("select 总表名称 from D_总表信息 order by 水表编号"));
    addArchivedOrders(conn);
    if (!openOtherPlans(conn, plant->masters, customers, server, error)) return false;
    if (server)
        conn.exec(QStringLiteral("analyze G_抄表信息, H_用户信息, E_水表信息, K_水表示数, D_总表信息, M_票据状态, "
                                 "E_预存水费, A_职工信息, O_D移表营业, O_E暂停营业"));
    conn.exec(QStringLiteral("update T_滞纳设置 set 收取与否 = 1, 收取标准 = 0.003, 收取日期 = '2010-05-01'"));
    return true;
}
