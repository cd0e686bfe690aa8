// Timings of the engine on an SQLite data database, with the pause service at 0 ms:
//   bench_engine [--benchmark_filter=...]
// Each figure is printed beside a baseline measured in the same run on the same study, in rounds that take
// turns (which side goes first alternates): the median of each side (counters ms and baseline_ms), the median
// ratio with the spread of the per-round ratios (x_baseline, x_min, x_max) and, where the work has a target,
// the verdict in the label. A baseline is the least the work itself needs: a plain SQLite C program writing
// the rows the engine wrote (its values already in C form, one prepared statement per table, one transaction,
// into connection-private tables of the same definitions as the engine's), and for the dues search the
// passes it makes in memory. A missed target or a baseline that could not do its work ends the run with a
// non-zero status.
#include "StudyFixture.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "platform/db/Catalog.h"
#include "platform/db/Internal.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatements.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Currency.h"
#include "support/MainWindowDatabases.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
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

bool g_failed = false;

sqlite3* EngineHandle() { return gcnData.state()->sqlite->handle(); }

// A plain C program on the study's file writing the rows the engine left in its generated tables: the rows
// and the tables' definitions are read from the engine's own connection (its tables are private to it) before
// any clock starts, and the program makes connection-private tables of the same definitions and keys.
class RawRows {
public:
    RawRows(const StudyDatabase& study, const QStringList& tables)
    {
        if (sqlite3_open_v2(study.file().toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
        for (const QString& name : tables) {
            Table& t = m_tables.emplace_back();
            t.name = "Baseline" + name.toStdString();
            // The table first, then its indexes, as the engine's connection holds them.
            sqlite3_stmt* ddl = nullptr;
            sqlite3_prepare_v2(EngineHandle(),
                               "SELECT sql FROM sqlite_temp_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
                               "UNION ALL SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL",
                               -1, &ddl, nullptr);
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(ddl, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            const QRegularExpression named(QStringLiteral("([\\[\"`]?)\\b%1\\b([\\]\"`]?)").arg(name));
            while (sqlite3_step(ddl) == SQLITE_ROW) {
                QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(ddl, 0)));
                sql.replace(named, QStringLiteral("\\1Baseline%1\\2").arg(name));
                sql.replace(QRegularExpression(QStringLiteral("^CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TABLE"),
                                               QRegularExpression::CaseInsensitiveOption),
                            QStringLiteral("CREATE TEMP TABLE"));
                if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
            }
            sqlite3_finalize(ddl);
            sqlite3_stmt* read = nullptr;
            if (sqlite3_prepare_v2(EngineHandle(), ("SELECT * FROM \"" + name.toStdString() + "\"").c_str(), -1, &read,
                                   nullptr) != SQLITE_OK)
                return;
            const int columns = sqlite3_column_count(read);
            while (sqlite3_step(read) == SQLITE_ROW) {
                std::vector<sqlite3_value*>& row = t.rows.emplace_back(size_t(columns));
                for (int c = 0; c < columns; ++c) row[size_t(c)] = sqlite3_value_dup(sqlite3_column_value(read, c));
            }
            sqlite3_finalize(read);
            if (t.rows.empty() || columns == 0) return;
            t.insert = "INSERT INTO \"" + t.name + "\" VALUES (?";
            for (int c = 1; c < columns; ++c) t.insert += ",?";
            t.insert += ")";
        }
        m_ok = !m_tables.empty();
    }
    ~RawRows()
    {
        for (Table& t : m_tables)
            for (auto& row : t.rows)
                for (sqlite3_value* v : row) sqlite3_value_free(v);
        sqlite3_close(m_db);
    }
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    bool ok() const { return m_ok; }
    // A query the program runs first in each round, reading every column of every row in its kind (as the
    // engine reads what its rows are made of); `rows` is how many it must find.
    void readFirst(const char* sql, qint64 rows)
    {
        m_read = sql;
        m_readRows = rows;
    }
    // One round: the tables emptied, then the timed read and inserts; -1 when the program did not read or
    // write every row.
    double insertMs()
    {
        if (!m_ok) return -1;
        for (const Table& t : m_tables) sqlite3_exec(m_db, ("DELETE FROM \"" + t.name + "\"").c_str(), nullptr, nullptr, nullptr);
        bool complete = true;
        QElapsedTimer clock;
        clock.start();
        if (!m_read.empty()) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, m_read.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
            qint64 read = 0;
            double sink = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_double(st, c);
                ++read;
            }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(sink);
            if (read != m_readRows) complete = false;
        }
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Table& t : m_tables) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, t.insert.c_str(), -1, &st, nullptr) != SQLITE_OK) complete = false;
            for (const auto& row : t.rows) {
                for (size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(st, int(c) + 1, row[c]);
                if (sqlite3_step(st) != SQLITE_DONE) complete = false;
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // It wrote what the engine wrote, row for row.
        for (const Table& t : m_tables) {
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(m_db, ("SELECT COUNT(*) FROM \"" + t.name + "\"").c_str(), -1, &count, nullptr);
            if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int64(count, 0) != qint64(t.rows.size())) complete = false;
            sqlite3_finalize(count);
        }
        return complete ? ms : -1;
    }

private:
    struct Table {
        std::string name;
        std::string insert;
        std::vector<std::vector<sqlite3_value*>> rows;
    };
    sqlite3* m_db = nullptr;
    std::vector<Table> m_tables;
    bool m_ok = false;
    std::string m_read;
    qint64 m_readRows = 0;
};

// The C program reading what an in-memory generation reads: the Total Expenditures row and the year's
// expense items of the association, each column in its kind. Median-free: one run, in ms.
double RawInMemoryReadsMs()
{
    double sink = 0;
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = EngineHandle();
    for (const char* sql : {"SELECT * FROM ReserveOutput WHERE Type = 2",
                            "SELECT * FROM \"2011ExpenseItems\" WHERE AssociationID = 1"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) sink += sqlite3_column_double(st, c);
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sink);
    return double(clock.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the engine's work and its baseline in turns, once each per iteration (the first of each ahead of
// the rounds, uncounted: it makes the tables and warms the statements), and reports them as said at the top.
// `baseline` returns its ms, or a negative number when it could not do its work. `target` 0: none.
void BesideBaseline(benchmark::State& state, const std::function<void()>& work, const std::function<double()>& baseline,
                    double target = 0)
{
    const auto timedWork = [&] {
        QElapsedTimer clock;
        clock.start();
        work();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    timedWork();
    baseline();
    std::vector<double> ms, baseMs, ratios;
    bool failed = false;
    int round = 0;
    for (auto _ : state) {
        double w = 0, b = 0;
        if (round++ % 2) {
            b = baseline();
            w = timedWork();
        } else {
            w = timedWork();
            b = baseline();
        }
        state.SetIterationTime(w / 1e3);
        if (b <= 0) failed = true;
        ms.push_back(w);
        baseMs.push_back(b);
        ratios.push_back(b > 0 ? w / b : 0);
    }
    if (failed) {
        state.SkipWithError("the baseline did not do its work");
        g_failed = true;
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = Median(ratios);
    state.counters["ms"] = Median(ms);
    state.counters["baseline_ms"] = Median(baseMs);
    state.counters["x_baseline"] = ratio;
    state.counters["x_min"] = ratios.front();
    state.counters["x_max"] = ratios.back();
    if (target > 0) {
        const bool met = ratio <= target;
        if (!met) g_failed = true;
        state.SetLabel((met ? "met " : "MISSED ") + std::to_string(target).substr(0, 3) + "x");
    } else {
        state.SetLabel("no target");
    }
}

const QString kEnding = QStringLiteral("12/31/2011");

void BM_WritingGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(kEnding, nullptr, true, true);
    RawRows raw(*study, {QStringLiteral("ReserveOutput")});
    BesideBaseline(state, [] { benchmark::DoNotOptimize(rtnGenerate(kEnding, nullptr, true, true)); },
                   [&raw] { return raw.insertMs(); });
}
BENCHMARK(BM_WritingGeneration)->Arg(50)->Arg(1000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InMemoryGeneration(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(kEnding, nullptr, true, true);
    vb::Currency dues = M("80");
    BesideBaseline(state, [&dues] { benchmark::DoNotOptimize(rtnGenerate(kEnding, &dues, true, true)); },
                   [] { return RawInMemoryReadsMs(); });
}
BENCHMARK(BM_InMemoryGeneration)->Arg(50)->Arg(1000)->Iterations(51)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CreatePercentFunded(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    rtnGenerate(kEnding, nullptr, true, true);
    CreatePercentFunded(QStringLiteral("2011"));
    RawRows raw(*study, {QStringLiteral("FundingDetail"), QStringLiteral("PercentFunded")});
    BesideBaseline(state, [] { benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011"))); },
                   [&raw] { return raw.insertMs(); });
}
BENCHMARK(BM_CreatePercentFunded)->Arg(50)->Arg(1000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// What report preparation rebuilds when the study changed: the projection, the funding detail and percent
// funded, and the expenditure detail; beside the rows of all four tables.
void BM_ReportPreparation(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    const auto prepare = [] {
        benchmark::DoNotOptimize(rtnGenerate(kEnding, nullptr, true, true));
        benchmark::DoNotOptimize(CreatePercentFunded(QStringLiteral("2011")));
        benchmark::DoNotOptimize(CreateExpenditureData());
    };
    prepare();
    RawRows raw(*study, {QStringLiteral("ReserveOutput"), QStringLiteral("FundingDetail"), QStringLiteral("PercentFunded"),
                         QStringLiteral("ExpenditureDetail")});
    BesideBaseline(state, prepare, [&raw] { return raw.insertMs(); });
}
BENCHMARK(BM_ReportPreparation)->Arg(50)->Arg(1000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The search beside its own work: its first generation by the C program (the components read, the rows of
// ReserveOutput written), then as many in-memory generations as the search made passes.
void BM_DuesSearch(benchmark::State& state)
{
    const auto study = MakeStudy(int(state.range(0)));
    CalculateEstimatedMonthlyDues();
    const int passes = int(study->window.progress.size());
    RawRows raw(*study, {QStringLiteral("ReserveOutput")});
    raw.readFirst("SELECT * FROM \"2011ReserveStudy\" WHERE AssociationID = 1 ORDER BY Sequence", state.range(0));
    vb::Currency dues = M("80");
    BesideBaseline(
        state,
        [&study] {
            study->window.progress.clear();
            benchmark::DoNotOptimize(CalculateEstimatedMonthlyDues());
        },
        [&] {
            const double rows = raw.insertMs();
            if (rows < 0) return rows;
            QElapsedTimer clock;
            clock.start();
            for (int pass = 0; pass < passes; ++pass) benchmark::DoNotOptimize(rtnGenerate(kEnding, &dues, true, true));
            return rows + double(clock.nsecsElapsed()) / 1e6;
        },
        // Held to 1.5x from a thousand components on; below, the making of the table outweighs the rows.
        state.range(0) >= 1000 ? 1.5 : 0);
    state.counters["passes"] = double(passes);
}
BENCHMARK(BM_DuesSearch)->Arg(50)->Arg(1000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuesSearch)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    return g_failed ? 1 : 0;
}
