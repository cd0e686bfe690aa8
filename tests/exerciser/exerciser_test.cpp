// The random user in its four worlds: a writable SQLite file, one that can only be read, MariaDB with full
// rights (on a server of its own that the run stops and starts again) and MariaDB through an account that may
// only SELECT. Each world runs the CI budget of steps; RS_EXERCISER_SEED and RS_EXERCISER_STEPS make a longer
// run (see Exerciser.h).
#include "Exerciser.h"

#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/shell.h"
#include "support/OtherCopy.h"

#include "platform/db/BusyWait.h"
#include "platform/forms/Form.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <iostream>

using exerciser::World;

namespace {

// Steps per world in CI: the suite runs on 8 cores in parallel, and each world takes a minute or less.
constexpr int CiSteps = 1000;

class Exerciser : public main_window_test::MainWindowTest, public ::testing::WithParamInterface<World> {
protected:
    void SetUp() override
    {
        world = GetParam();
        if (world == World::MariaDbFull) {
            own = std::make_unique<testing_support::PrivateMariaDbServer>();
            ASSERT_TRUE(own->ok());
        }
        onMariaDb = world == World::MariaDbFull || world == World::MariaDbSelectOnly;
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The control database's rows as shipped: the field rules of both windows, the report catalogue and
        // narrative (the provider and settings rows are filled in by the build, and nothing here reads them).
        for (const char* script : {"30_TableDefinitions", "41_FormFieldsDisabledAssociations",
                                   "50_Reports", "51_ReportItems"})
            main_window_test::RunSeedScript(controlDb, QStringLiteral("resources/control/%1.sql").arg(QLatin1String(script)));
        // Data entry always stores a remaining life, which the projection needs.
        exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
        // The program's version is the database's, as the status check expects of a current installation.
        gstrVersion = scalar(QStringLiteral("SELECT Version FROM INIFile")).toString();
        gintInterestPeriods = 12; // as start-up sets them
        gvarSQLWildcard = QStringLiteral("%");
        fullRights = gstrConnectionString;
        // As the program's start-up: a statement that waits for another program's lock says so.
        ShowDatabaseWaits();
        settings = exerciser::RunSettings::fromEnvironment(100 + quint64(world), CiSteps);
        // Harbor Point's earlier study years get their tables, as the rollover that made those years made them;
        // where the database can only be read, 2009 has none (as in an older database), so the random user shows
        // a year whose tables were never made, and years without expense items, on a database that cannot make them.
        for (int year : {2009, 2010}) {
            if (year == 2009 && exerciser::CanOnlyRead(world)) continue;
            for (const char* kind : {"ReserveStudy", "ExpenseItems"})
                exec(QStringLiteral("SELECT * INTO [%1%2] FROM [2011%2] WHERE AssociationID = -1").arg(year).arg(QLatin1String(kind)));
        }

        if (world == World::SqliteReadOnly) {
            // The file itself cannot be written: immutable where the file system allows it (as root), else
            // without write permission (which a user other than root cannot pass by).
            data.Close();
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), gstrDataDir}) == 0;
            if (!immutable) QFile::setPermissions(gstrDataDir, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            data = db::Connection(gstrConnectionString);
            gcnData = data;
            ASSERT_TRUE(data.IsReadOnly()) << "the data file can still be written";
        } else if (world == World::MariaDbSelectOnly) {
            const QString readOnly = server->readOnlyConnectionString();
            ASSERT_FALSE(readOnly.isEmpty());
            data.Close();
            gstrConnectionString = readOnly;
            data = db::Connection(readOnly);
            gcnData = data;
        }
    }

    void TearDown() override
    {
        // A fatal-error report unloads every window, the main window too.
        if (window && !shown) (void)window.release();
        for (vb::Form* form : vb::Form::loadedForms())
            if (form != window.get()) delete form;
        db::SetStatementWaitHandler(nullptr);
        MainWindowTest::TearDown();
        if (immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), gstrDataDir});
        server.reset(); // its database is dropped while the server still runs
        own.reset();
    }

    World world = World::SqliteWritable;
    exerciser::RunSettings settings;
    QString fullRights;
    bool immutable = false;
    std::unique_ptr<testing_support::PrivateMariaDbServer> own;
    QPointer<MainMenu> shown;
};

TEST_P(Exerciser, ARandomUserMeetsNoFatalEndNoHangAndNoSilentlyChangedValue)
{
    MainMenu& w = loadAndShow();
    shown = &w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ActivateMainMenu();

    exerciser::WorldHooks hooks;
    const QString probeString = fullRights;
    hooks.probe = [probeString] { return db::Connection(probeString); };
    if (own) {
        testing_support::PrivateMariaDbServer* server = own.get();
        hooks.haltServer = [server] { return server->halt(); };
        hooks.resumeServer = [server] { return server->resume(); };
    }
    if (!onMariaDb) hooks.sqliteFile = gstrDataDir;
    // Another program holds the file at random steps, unless RS_EXERCISER_HOLDS=0 (a long run of the other
    // commands goes about five times faster without the holds' waits).
    if (world == World::SqliteWritable && qEnvironmentVariable("RS_EXERCISER_HOLDS") != QLatin1String("0"))
        hooks.holdableFile = gstrDataDir;
    hooks.scratchFolder = folder.path();

    exerciser::Exerciser run(world, settings, hooks, w, services);
    const exerciser::RunSummary summary = run.run();
    std::cout << "exerciser " << exerciser::WorldName(world).toStdString() << ": seed " << settings.seed << ", "
              << summary.steps << " steps, " << summary.savesChecked << " saves checked, " << summary.messages
              << " messages answered, " << summary.windowsDriven << " other windows, " << summary.serverStops
              << " server stops, " << summary.holds << " holds of the data file by another program ("
              << summary.holdsExclusive << " EXCLUSIVE, " << summary.holds - summary.holdsExclusive << " IMMEDIATE; "
              << summary.holdsMet << " met by the program), " << summary.waitNotices << " wait notices ("
              << summary.waitsGivenUp << " Stop Waiting), " << summary.inUseTold << " in-use messages" << (settings.knownFaults ? ", known-fault paths included" : "") << std::endl;
    EXPECT_TRUE(summary.failure.isEmpty()) << summary.failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Worlds, Exerciser,
                         ::testing::Values(World::SqliteWritable, World::SqliteReadOnly, World::MariaDbFull,
                                           World::MariaDbSelectOnly),
                         [](const auto& info) { return exerciser::WorldName(info.param).toStdString(); });

} // namespace
