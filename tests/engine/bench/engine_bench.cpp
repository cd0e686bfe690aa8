// Timings of the engine on an SQLite data database, with the pause service at 0 ms:
//   bench_engine [--benchmark_filter=...]
// Beside each figure (counters ms, baseline_ms, x_baseline), measured in the same run on the same study: the
// plain SQLite C interface inserting the FundingDetail rows the engine writes for that study (one prepared
// statement, one transaction), the least any writing of the funding detail costs.
#include "StudyFixture.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "support/MainWindowDatabases.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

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

// The raw C interface writing the FundingDetail rows of the study (made first when the benchmark has not):
// the same values into a table of the same columns, in one transaction. Median of five rounds, in ms.
double RawFundingDetailInsertMs(const StudyDatabase& study)
{
    if (!db::Catalog(gcnData).hasTable(QStringLiteral("FundingDetail"))) {
        rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
        CreatePercentFunded(QStringLiteral("2011"));
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(study.file().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return -1;
    }
    std::vector<std::vector<sqlite3_value*>> rows;
    int columns = 0;
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM FundingDetail", -1, &read, nullptr);
    columns = sqlite3_column_count(read);
    while (sqlite3_step(read) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        for (int c = 0; c < columns; ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(read, c)));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(read);
    sqlite3_exec(handle, "DROP TABLE IF EXISTS BaselineFundingDetail; "
                         "CREATE TABLE BaselineFundingDetail AS SELECT * FROM FundingDetail WHERE 0",
                 nullptr, nullptr, nullptr);
    std::string insert = "INSERT INTO BaselineFundingDetail VALUES (?";
    for (int c = 1; c < columns; ++c) insert += ",?";
    insert += ")";
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        sqlite3_exec(handle, "DELETE FROM BaselineFundingDetail", nullptr, nullptr, nullptr);
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(handle, insert.c_str(), -1, &st, nullptr);
        for (const auto& row : rows) {
            for (int c = 0; c < columns; ++c) sqlite3_bind_value(st, c + 1, row[size_t(c)]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        rounds.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    sqlite3_exec(handle, "DROP TABLE BaselineFundingDetail", nullptr, nullptr, nullptr);
    for (auto& row : rows)
        for (sqlite3_value* v : row) sqlite3_value_free(v);
    sqlite3_close(handle);
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// Times the body per iteration and prints it beside the baseline of the same study.
template <typename Body>
void TimedBesideBaseline(benchmark::State& state, const StudyDatabase& study, Body&& body)
{
    double totalMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        body();
        totalMs += double(clock.nsecsElapsed()) / 1e6;
    }
    const double ms = totalMs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double baseline = RawFundingDetailInsertMs(study);
    state.counters["ms"] = ms;
    state.counters["baseline_ms"] = baseline;
    state.counters["x_baseline"] = baseline > 0 ? ms / baseline : 0;
}

void BM_WritingGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    TimedBesideBaseline(state, *study,
                        [] { benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true)); });
}
BENCHMARK(BM_WritingGeneration)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_InMemoryGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
    vb::Currency dues = M("80");
    TimedBesideBaseline(state, *study,
                        [&dues] { benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), &dues, true, true)); });
}
BENCHMARK(BM_InMemoryGeneration)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CreatePercentFunded(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
    TimedBesideBaseline(state, *study, [] { benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011"))); });
}
BENCHMARK(BM_CreatePercentFunded)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

// What report preparation rebuilds when the study changed: the projection, the funding detail and percent
// funded, and the expenditure detail.
void BM_ReportPreparation(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    TimedBesideBaseline(state, *study, [] {
        benchmark::DoNotOptimize(rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true));
        benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011")));
        benchmark::DoNotOptimize(CreateExpenditureData());
    });
}
BENCHMARK(BM_ReportPreparation)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DuesSearch(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    TimedBesideBaseline(state, *study, [&study] {
        study->window.progress.clear();
        benchmark::DoNotOptimize(CalculateEstimatedMonthlyDues());
    });
    state.counters["passes"] = double(study->window.progress.size());
}
BENCHMARK(BM_DuesSearch)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same search started by the Dues Calculator's button on the real main window loaded on a study of n
// components. Each iteration times the engine's search alone and then the button, and reports both and what
// the window adds.
void BM_DuesSearchThroughWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    gstrAppDir = folder.path() + QLatin1Char('/');
    gstrExeName = QStringLiteral("ReserveStudy");
    StartNewLogRun();
    gintInterestPeriods = 12;
    testing_support::ServiceScope services;
    testing_support::MainWindowDatabases databases(folder.path());
    db::Connection& data = databases.data;
    data.Execute(QStringLiteral("CREATE TABLE [2011ReserveStudy] (AssociationID INTEGER, Sequence INTEGER2, "
                                "AccountNumber DOUBLE, Component TEXT(255), EstReplacementCost CURRENCY, YearNew INTEGER2, "
                                "EstUsefulYears INTEGER2, EstRemainYears INTEGER2, LastUpdate DATETIME, ID LONG)"));
    data.Execute(QStringLiteral("CREATE TABLE [2011ExpenseItems] (AssociationID INTEGER, AccountNumber DOUBLE, "
                                "ExpenseItem TEXT(255), ExpenseAmount CURRENCY, Unit INTEGER2, LastUpdate DATETIME)"));
    const QDateTime updated(QDate(2011, 3, 1), QTime(0, 0));
    db::Transaction rows(data);
    for (int i = 1; i <= int(state.range(0)); ++i)
        data.Execute(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                                    "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, LastUpdate, ID) "
                                    "VALUES (0, ?, ?, ?, ?, 2000, ?, ?, ?, ?)"),
                     {i, 100 + i, QStringLiteral("Component %1").arg(i), 1000.0 + 37.5 * i, 5 + i % 26, i % 31, updated, i});
    data.Execute(QStringLiteral("INSERT INTO [2011ExpenseItems] (AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, "
                                "Unit, LastUpdate) VALUES (0, 5010, 'Landscaping', 1000, 2, ?)"),
                 {updated});
    rows.commit();

    {
        MainMenu window;
        window.show();
        window.txtMinReserveBalance->setText(QStringLiteral("$10,000.00"));
        double engineMs = 0, windowMs = 0;
        QElapsedTimer clock;
        for (auto _ : state) {
            clock.start();
            benchmark::DoNotOptimize(CalculateEstimatedMonthlyDues());
            engineMs += double(clock.nsecsElapsed()) / 1e6;
            clock.start();
            window.cmdCalculateDues_Click();
            windowMs += double(clock.nsecsElapsed()) / 1e6;
        }
        const double n = double(state.iterations());
        state.counters["engine_ms"] = engineMs / n;
        state.counters["window_ms"] = windowMs / n;
        state.counters["beyond_engine_ms"] = (windowMs - engineMs) / n;
        state.counters["advice_boxes"] = double(services.messages.shown.size()) / n;
    }
    grsReserveStudy = db::Recordset();
    grsExpenseItems = db::Recordset();
    CloseAllDatabases();
}
BENCHMARK(BM_DuesSearchThroughWindow)->Arg(100)->Unit(benchmark::kMillisecond);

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
