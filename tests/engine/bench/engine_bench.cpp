// Timings of the engine on an SQLite data database, with the pause service at 0 ms:
//   bench_engine [--benchmark_filter=...]
#include "StudyFixture.h"

#include "core/core.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace engine_test;

namespace {

// A study of n components with a spread of lives and costs, and a few expense items.
std::unique_ptr<StudyDatabase> MakeStudy(int n)
{
    auto study = std::make_unique<StudyDatabase>();
    study->createYear(2011);
    study->addParameters(Parameters{});
    QList<Component> components;
    static const char* costs[] = {"1250.5", "8800", "23000", "417.25", "150000", "3999.99"};
    for (int i = 1; i <= n; ++i)
        components.append({i, i, costs[i % 6], 5 + i % 26, i % 31});
    study->addComponents(2011, components);
    study->addExpenses(2011, {{"1000", 2}, {"12.5", 0}, {"300", 1}, {"2400", 3}});
    study->openParameters(1, QStringLiteral("120"), QStringLiteral("75.00"));
    study->window.fields[MainWindowField::MinReserveBalance] = QStringLiteral("$10,000.00");
    return study;
}

void BM_WritingGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
}
BENCHMARK(BM_WritingGeneration)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_InMemoryGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
    vb::Currency dues = M("80");
    for (auto _ : state) benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), &dues, true, true));
}
BENCHMARK(BM_InMemoryGeneration)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CreatePercentFunded(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
    for (auto _ : state) benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011")));
}
BENCHMARK(BM_CreatePercentFunded)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

// What report preparation rebuilds when the study changed: the projection, the funding detail and percent
// funded, and the expenditure detail.
void BM_ReportPreparation(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
        benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011")));
        benchmark::DoNotOptimize(CreateExpenditureData());
    }
}
BENCHMARK(BM_ReportPreparation)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DuesSearch(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    for (auto _ : state) {
        study->window.progress.clear();
        benchmark::DoNotOptimize(CalculateEstimatedMonthlyDues());
    }
    state.counters["passes"] = double(study->window.progress.size());
}
BENCHMARK(BM_DuesSearch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
