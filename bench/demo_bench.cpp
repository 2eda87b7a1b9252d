// Filling a demo plant on the embedded backend: customers per second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "demo.h"
#include "provision.h"
#include "quorvel/connection.h"

namespace {

// Each iteration builds a fresh plant database in a temporary directory and opens a connection to
// it, all with the timer paused. Only fillDemoPlant is timed.
void BM_FillDemoPlant(benchmark::State& state) {
    const int customers = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The directory is removed at the end of each iteration, so every run starts from an empty
        // plant.
        QTemporaryDir dir;
        quorvel::ConnectionParams params;
        params.server = dir.path();
        params.catalogue = QStringLiteral("demo");
        QString error;
        if (!quorvel::admin::createPlantDatabase(params, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        quorvel::Connection conn;
        if (!conn.open(params, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        quorvel::demo::DemoOptions options;
        options.customers = customers;
        state.ResumeTiming();

        if (!quorvel::demo::fillDemoPlant(conn, options, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }

        // The connection is closed outside the timed part. It goes out of scope before dir, so it
        // closes before the directory is removed.
        state.PauseTiming();
        conn.close();
        state.ResumeTiming();
    }
    // The rate divides customers × iterations by the elapsed time. For example, 100000 customers
    // filled in 4 s reports 25000 customers/s.
    state.counters["customers/s"] =
        benchmark::Counter(double(customers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Each size runs once and is timed by wall clock, since the work is dominated by database I/O
// rather than CPU.
BENCHMARK(BM_FillDemoPlant)->Arg(100000)->Arg(500000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
