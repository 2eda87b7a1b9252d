// The main road on the embedded backend, over a demo plant of 100,000 (and 500,000) customers: one plan
// generated over every master meter, the readings of one whole master meter stored one by one through
// the reading unit, the plan's statistics, the settlement of that master meter and the submission of
// the plan. Each phase is timed once and reported as a counter (milliseconds).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "demo.h"
#include "plans.h"
#include "provision.h"
#include "quorvel/connection.h"
#include "readings.h"
#include "settlement.h"

namespace {

// The one plan this run generates: months 3 to 4 of 2010, matching startMonth and endMonth below,
// and the %1 of the CB_%1_A table the later queries read.
const QString kPlan = QStringLiteral("2010N3_2010N4");

// One temporary plant per call of BM_MainRoad, so the 100,000 and 500,000 runs each start from an
// empty folder; dir is declared before conn, so the connection is destroyed before the folder
// goes.
struct Plant {
    QTemporaryDir dir;
    quorvel::Connection conn;
    QStringList masters;
    QString error;

    // Creates the database in the temporary folder, opens it and fills the demo plant; the first
    // failing step leaves its text in error and returns false, which BM_MainRoad turns into a
    // skipped run.
    bool open(int customers) {
        quorvel::ConnectionParams params;
        params.server = dir.path();
        params.catalogue = QStringLiteral("bench");
        if (!quorvel::admin::createPlantDatabase(params, &error)) return false;
        if (!conn.open(params, &error)) return false;
        quorvel::demo::DemoOptions options;
        options.customers = customers;  // about 400 customers per master meter
        if (!quorvel::demo::fillDemoPlant(conn, options, &error)) return false;
        // Master meters in meter-number order, so masters.first() below is the lowest-numbered
        // one.
        QSqlQuery q = conn.exec(QStringLiteral("select 总表名称 from D_总表信息 order by 水表编号"));
        while (q.next()) masters << q.value(0).toString();
        // Late fees on, at 0.003, from 2010-05-01, a date before the settlement date of 2010-05-20
        // used below.
        conn.exec(QStringLiteral("update T_滞纳设置 set 收取与否 = 1, 收取标准 = 0.003, 收取日期 = '2010-05-01'"));
        return true;
    }
};

// Returns the time since the last start or restart and restarts at once, so back-to-back calls
// time back-to-back phases; 2,500,000 ns reads as 2.5 ms.
double msSince(QElapsedTimer& timer) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

void BM_MainRoad(benchmark::State& state) {
    Plant p;
    if (!p.open(int(state.range(0)))) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    // Readings and settlement cover this one master meter only; generation, statistics and
    // submission cover the whole plan.
    const QString master = p.masters.first();
    struct Row {
        QString customer;
        long long previous, subsidy;
    };
    double generate = 0, readings = 0, statistics = 0, settle = 0, submit = 0;
    long long planRows = 0;
    std::vector<Row> rows;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();

        quorvel::reading::GenerationInput in;
        in.name = kPlan;
        in.date = QStringLiteral("2010-04-28");
        in.masters = p.masters;
        in.startMonth = QStringLiteral("3");
        in.endMonth = QStringLiteral("4");
        const quorvel::reading::Outcome generated = quorvel::reading::generatePlan(p.conn, in);
        if (!generated.written) {
            state.SkipWithError(qPrintable(generated.error + generated.message));
            return;
        }
        generate = msSince(timer);

        // The reading panel's list of the master meter, outside the timing.
        QSqlQuery q = p.conn.exec(QStringLiteral("select 用户编号, 上期示数, 贴补水量 from CB_%1_A where 所属总表 = ? "
                                                 "order by 所属账本, 本组序号")
                                      .arg(kPlan),
                                  {master});
        while (q.next()) rows.push_back({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong()});
        q.finish();
        // planRows counts the rows of every master meter, rows.size() only this master's; this
        // count and the listing above fall between msSince and the restart, so no phase includes
        // them.
        planRows = p.conn.scalar(QStringLiteral("select count(*) from CB_%1_A").arg(kPlan)).toLongLong();
        timer.restart();

        for (const Row& r : rows) {
            quorvel::reading::CustomerReading reading;
            reading.plan = kPlan;
            reading.master = master;
            reading.customer = r.customer;
            reading.previous = r.previous;
            // Every customer reads 17 more than last time: previous 1234 gives current 1251 and
            // the text "1251".
            reading.current = r.previous + 17;
            reading.readingText = QString::number(reading.current);
            reading.subsidy = r.subsidy;
            // The first reading the unit refuses skips the run.
            if (!quorvel::reading::storeCustomerReading(p.conn, reading).outcome.written) {
                state.SkipWithError("reading not stored");
                return;
            }
        }
        readings = msSince(timer);

        const quorvel::reading::Outcome stats = quorvel::reading::computeMasterStatistics(p.conn, kPlan);
        if (!stats.written) {
            state.SkipWithError(qPrintable(stats.error));
            return;
        }
        statistics = msSince(timer);

        const quorvel::finance::Outcome settled =
            quorvel::finance::settleMasterMeter(p.conn, kPlan, master, QDate(2010, 5, 20));
        if (!settled.done()) {
            state.SkipWithError(qPrintable(settled.text));
            return;
        }
        settle = msSince(timer);

        const quorvel::reading::Outcome submitted = quorvel::reading::submitPlan(p.conn, kPlan);
        if (!submitted.written) {
            state.SkipWithError(qPrintable(submitted.error + submitted.message));
            return;
        }
        submit = msSince(timer);
        // With UseManualTime this sum, in seconds, is the reported time, so the untimed listing
        // stays out of it.
        state.SetIterationTime((generate + readings + statistics + settle + submit) / 1000.0);
    }
    state.counters["plan_rows"] = double(planRows);
    state.counters["master_rows"] = double(rows.size());
    state.counters["generate_ms"] = generate;
    state.counters["readings_ms"] = readings;
    // Readings time over the master's rows: 400 rows in 800 ms give 2 ms; no rows give 0 instead
    // of a division by zero.
    state.counters["per_reading_ms"] = rows.empty() ? 0.0 : readings / double(rows.size());
    state.counters["statistics_ms"] = statistics;
    state.counters["settle_ms"] = settle;
    state.counters["submit_ms"] = submit;
}
// Each Arg becomes state.range(0), the customer count; one iteration only, as each phase works on
// what the phase before it left in the plant.
BENCHMARK(BM_MainRoad)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

// The Qt application object lives for the whole run; flags the benchmark library does not know end
// the program with 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
