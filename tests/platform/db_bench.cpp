// bench_db: throughput of the data-access layer on real back ends. Starts a private MariaDB server under
// build/bench-mariadb for its run (stopped at the end) unless RS_MARIADB_ENV names a running one.
#include "support/DbScratch.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<testing_support::SqliteScratch> gSqlite;
std::unique_ptr<testing_support::MariaDbScratch> gMaria;

db::Connection connectionFor(int backEnd)
{
    return backEnd == 0 ? gSqlite->open() : gMaria->open();
}

void makeTable(db::Connection& cn, const QString& name)
{
    cn.Execute("CREATE TABLE " + name + " (AssociationID INTEGER, ID LONG, Component TEXT(50), "
               "EstReplacementCost CURRENCY, Rate SINGLE, LastUpdate DATETIME)");
}

void BM_InsertInOneTransaction(benchmark::State& state)
{
    db::Connection cn = connectionFor(int(state.range(0)));
    makeTable(cn, "BenchInsert");
    const int rows = 1000;
    long id = 0;
    for (auto _ : state) {
        db::Transaction tx(cn);
        for (int i = 0; i < rows; ++i, ++id)
            cn.Execute("INSERT INTO BenchInsert (AssociationID, ID, Component, EstReplacementCost, Rate, LastUpdate) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       {1, qlonglong(id), QStringLiteral("Component %1").arg(id), 1234.5678, 0.03f, QDate(2011, 12, 31)});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    cn.Execute("DROP TABLE BenchInsert");
}

void BM_OpenAndScan10000(benchmark::State& state)
{
    db::Connection cn = connectionFor(int(state.range(0)));
    makeTable(cn, "BenchScan");
    {
        db::Transaction tx(cn);
        for (int i = 0; i < 10000; ++i)
            cn.Execute("INSERT INTO BenchScan VALUES (?, ?, ?, ?, ?, ?)",
                       {1, i, QStringLiteral("Component %1").arg(i), 99.99, 0.1f, QDate(2012, 1, 1)});
    }
    double sum = 0;
    for (auto _ : state) {
        db::Recordset rs = cn.OpenRecordset("SELECT * FROM BenchScan WHERE AssociationID = ?", {1});
        for (; !rs.eof(); rs.MoveNext()) sum += rs.value("EstReplacementCost").toDouble() + rs.value("ID").toInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    cn.Execute("DROP TABLE BenchScan");
}

BENCHMARK(BM_InsertInOneTransaction)->ArgName("mariadb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndScan10000)->ArgName("mariadb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString script = QStringLiteral(RS_SOURCE_DIR "/scripts/mariadb-test-server.sh");
    const QString folder = QStringLiteral(RS_BUILD_DIR "/bench-mariadb");
    const bool ownServer = qgetenv("RS_MARIADB_ENV").isEmpty();
    if (ownServer) {
        if (QProcess::execute("bash", {script, "start", folder}) != 0) return 1;
        qputenv("RS_MARIADB_ENV", (folder + "/server.env").toLocal8Bit());
    }
    int rc = 0;
    try {
        gSqlite = std::make_unique<testing_support::SqliteScratch>();
        gMaria = std::make_unique<testing_support::MariaDbScratch>();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const vb::VBError& e) {
        fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    gMaria.reset();
    gSqlite.reset();
    if (ownServer) QProcess::execute("bash", {script, "stop", folder});
    return rc;
}
