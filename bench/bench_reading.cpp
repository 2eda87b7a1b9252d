// Reading on the embedded backend, over a 100,000-customer plant: generating a plan (time per customer)
// and storing 100,000 readings with their charges one by one through the business unit the window calls
// (time per reading).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "demo.h"
#include "plans.h"
#include "readings.h"
#include "provision.h"
#include "quorvel/connection.h"

namespace {

// Passed to the demo fill as its customer and master-meter counts.
constexpr int kCustomers = 100000;
constexpr int kMasters = 500;

// One demo plant per run of the program; each iteration generates a plan of its own name.
struct Plant {
    // Declared before conn, so the connection is destroyed before the temporary folder.
    QTemporaryDir dir;
    quorvel::Connection conn;
    QStringList masters;
    QString error;

    bool open() {
        quorvel::ConnectionParams params;
        params.server = dir.path();
        params.catalogue = QStringLiteral("bench");
        if (!quorvel::admin::createPlantDatabase(params, &error)) return false;
        if (!conn.open(params, &error)) return false;
        quorvel::demo::DemoOptions options;
        options.customers = kCustomers;
        options.masterMeters = kMasters;
        if (!quorvel::demo::fillDemoPlant(conn, options, &error)) return false;
        // Distinct master meter names in name order, handed whole to every generated plan.
        QSqlQuery q = conn.exec(QStringLiteral("select distinct 总表名称 from D_总表信息 order by 总表名称"));
        while (q.next()) masters << q.value(0).toString();
        return true;
    }
};

// Built on the first call and shared by both benchmarks for the rest of the program; a failed fill
// aborts through qFatal, since no benchmark state is at hand to skip with.
Plant& plant() {
    static std::unique_ptr<Plant> p = [] {
        auto made = std::make_unique<Plant>();
        if (!made->open()) qFatal("demo plant: %s", qPrintable(made->error));
        return made;
    }();
    return *p;
}

void BM_GeneratePlan(benchmark::State& state) {
    Plant& p = plant();
    int month = 0;
    long long rows = 0;
    for (auto _ : state) {
        // Months 1, 2 and 3 name plans 2010N1_2010N1 to 2010N3_2010N3, so no iteration reuses a
        // plan name in the shared plant, nor takes the 2011N1_2011N2 of BM_StoreReadings.
        ++month;
        quorvel::reading::GenerationInput in;
        in.startMonth = QString::number(month);
        in.endMonth = QString::number(month);
        in.name = QStringLiteral("2010N%1_2010N%1").arg(month);
        in.date = QStringLiteral("2010-01-05");
        in.masters = p.masters;
        const quorvel::reading::Outcome out = quorvel::reading::generatePlan(p.conn, in);
        if (!out.written) {
            state.SkipWithError(qPrintable(out.error + out.message));
            return;
        }
        // The row count is left out of the timed span.
        state.PauseTiming();
        rows += p.conn.scalar(QStringLiteral("select count(*) from CB_%1_A").arg(in.name)).toLongLong();
        state.ResumeTiming();
    }
    // customers is rows per plan, 300,000 over 3 iterations giving 100,000; per_customer is rows
    // over elapsed time, inverted, so 300,000 rows in 6 s report 20 µs a customer.
    state.counters["customers"] = benchmark::Counter(double(rows) / double(state.iterations()));
    state.counters["per_customer"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GeneratePlan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The plan is generated and its rows read into memory before the timed loop, so only the stores
// are measured.
void BM_StoreReadings(benchmark::State& state) {
    Plant& p = plant();
    const QString plan = QStringLiteral("2011N1_2011N2");
    struct Row {
        QString customer, master;
        long long previous, subsidy;
    };
    std::vector<Row> rows;
    {
        quorvel::reading::GenerationInput in;
        in.name = plan;
        in.startMonth = QStringLiteral("1");
        in.endMonth = QStringLiteral("2");
        in.date = QStringLiteral("2011-02-05");
        in.masters = p.masters;
        const quorvel::reading::Outcome out = quorvel::reading::generatePlan(p.conn, in);
        if (!out.written) {
            state.SkipWithError(qPrintable(out.error + out.message));
            return;
        }
        QSqlQuery q = p.conn.exec(QStringLiteral("select 用户编号, 所属总表, 上期示数, 贴补水量 from CB_%1_A").arg(plan));
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong()});
    }
    long long stored = 0;
    for (auto _ : state) {
        for (const Row& r : rows) {
            quorvel::reading::CustomerReading in;
            in.plan = plan;
            in.master = r.master;
            in.customer = r.customer;
            in.previous = r.previous;
            // Each reading adds 17 to the previous one: 500 gives 517.
            in.current = r.previous + 17;
            in.readingText = QString::number(in.current);
            in.subsidy = r.subsidy;
            // Stops at the first store the unit refuses.
            if (!quorvel::reading::storeCustomerReading(p.conn, in).outcome.written) {
                state.SkipWithError("reading not stored");
                return;
            }
            ++stored;
        }
    }
    state.counters["readings"] = benchmark::Counter(double(rows.size()));
    // Readings stored over elapsed time, inverted: 100,000 readings in 50 s report 0.5 ms a
    // reading.
    state.counters["per_reading"] =
        benchmark::Counter(double(stored), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One iteration: a second pass would store the same plan's readings over the first.
BENCHMARK(BM_StoreReadings)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
