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
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Currency.h"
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
#include <string>
#include <utility>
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
// the same values into a table of the same columns, in one transaction. Median of five rounds, in ms; -1 when
// it could not do that work. The rows are read through the engine's own connection: the table is private to
// it, so another handle would see none and time an empty loop.
double RawFundingDetailInsertMs(const StudyDatabase& study)
{
    if (!db::Catalog(gcnData).hasTable(QStringLiteral("FundingDetail"))) {
        rtnGenerate(QStringLiteral("12/31/2011"), nullptr, true, true);
        CreatePercentFunded(QStringLiteral("2011"));
    }
    db::Recordset detail = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM FundingDetail"));
    const int columns = detail.FieldCount();
    std::vector<QVariantList> rows;
    for (; !detail.eof(); detail.MoveNext()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c) row << detail.value(c);
        rows.push_back(std::move(row));
    }
    if (rows.empty() || columns == 0) return -1;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(study.file().toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return -1;
    }
    std::string create = "CREATE TABLE BaselineFundingDetail (c0";
    std::string insert = "INSERT INTO BaselineFundingDetail VALUES (?";
    for (int c = 1; c < columns; ++c) {
        create += ", c" + std::to_string(c);
        insert += ",?";
    }
    create += ")";
    insert += ")";
    sqlite3_exec(handle, "DROP TABLE IF EXISTS BaselineFundingDetail", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, create.c_str(), nullptr, nullptr, nullptr);
    // What a C program holds for the values: numbers and texts, made before the clock starts.
    std::vector<std::vector<std::pair<QVariant, QByteArray>>> bound;
    for (const QVariantList& row : rows) {
        auto& out = bound.emplace_back();
        for (const QVariant& v : row) {
            if (v.isNull()) out.emplace_back(QVariant(), QByteArray());
            else if (v.userType() == qMetaTypeId<vb::Currency>()) out.emplace_back(v.value<vb::Currency>().toDouble(), QByteArray());
            else if (v.typeId() == QMetaType::QString) out.emplace_back(QVariant(), v.toString().toUtf8());
            else if (v.typeId() == QMetaType::QDateTime) out.emplace_back(QVariant(), v.toDateTime().toString(Qt::ISODate).toUtf8());
            else out.emplace_back(v.toDouble(), QByteArray());
        }
    }
    std::vector<double> rounds;
    bool complete = true;
    for (int round = 0; round < 5; ++round) {
        sqlite3_exec(handle, "DELETE FROM BaselineFundingDetail", nullptr, nullptr, nullptr);
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(handle, insert.c_str(), -1, &st, nullptr) != SQLITE_OK) complete = false;
        for (const auto& row : bound) {
            for (int c = 0; c < columns; ++c) {
                const auto& [number, text] = row[size_t(c)];
                if (!text.isNull()) sqlite3_bind_text(st, c + 1, text.constData(), int(text.size()), SQLITE_STATIC);
                else if (number.isValid()) sqlite3_bind_double(st, c + 1, number.toDouble());
                else sqlite3_bind_null(st, c + 1);
            }
            if (sqlite3_step(st) != SQLITE_DONE) complete = false;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        rounds.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // It wrote what the engine wrote, row for row.
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM BaselineFundingDetail", -1, &count, nullptr);
    if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int64(count, 0) != qint64(rows.size())) complete = false;
    sqlite3_finalize(count);
    sqlite3_exec(handle, "DROP TABLE BaselineFundingDetail", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    if (!complete) return -1;
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

bool g_baselineFailed = false;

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
    if (baseline <= 0) {
        state.SkipWithError("the baseline did not write the funding detail rows");
        g_baselineFailed = true;
    }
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
    return g_baselineFailed ? 1 : 0;
}
