// The random user in its worlds: a writable SQLite file, one that can only be read, MariaDB with full rights
// (on a server of its own that the run stops and starts again) and MariaDB through an account that may only
// SELECT, on a desktop set to en_US; and a writable SQLite file on one set to de_DE, MariaDB with full rights on
// one set to en_GB (the process's own setting, given by its environment). Each world runs the CI budget of
// steps and must meet what it is for; RS_EXERCISER_SEED and RS_EXERCISER_STEPS make a longer run (see
// Exerciser.h).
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
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <clocale>
#include <iostream>

using exerciser::World;

namespace {

struct Setting {
    World world;
    const char* desk; // the desktop setting the process runs in
};

QString SettingName(const Setting& s)
{
    const QString desk = QLatin1String(s.desk);
    return exerciser::WorldName(s.world) + (desk == QLatin1String("en_US") ? QString() : QLatin1Char('_') + desk);
}

// Steps per world in CI: the suite runs on 8 cores in parallel, and each world takes a minute or less.
constexpr int CiSteps = 1000;

class Exerciser : public main_window_test::MainWindowTest, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override
    {
        world = GetParam().world;
        desk = QLatin1String(GetParam().desk);
        // The desktop setting is the process's, from its environment (the C library's and the toolkit's alike):
        // one that is not installed would leave the run in the C setting without a word.
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_TRUE(numeric && QString::fromLatin1(numeric).startsWith(desk)) << "the process runs in \"" << (numeric ? numeric : "")
            << "\", not " << desk.toStdString() << " (is the locale generated?)";
        ASSERT_EQ(QLocale::system().name(), desk);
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
        const quint64 deskSeed = desk == QLatin1String("de_DE") ? 10 : desk == QLatin1String("en_GB") ? 20 : 0;
        settings = exerciser::RunSettings::fromEnvironment(100 + quint64(world) + deskSeed, CiSteps);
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
    QString desk;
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
    // The other desktop settings are for what is typed: they leave the holds to the en_US world.
    const bool enUS = desk == QLatin1String("en_US");
    const bool holds = world == World::SqliteWritable && enUS && qEnvironmentVariable("RS_EXERCISER_HOLDS") != QLatin1String("0");
    if (holds) hooks.holdableFile = gstrDataDir;
    hooks.scratchFolder = folder.path();

    // What each world is for.
    exerciser::Goals goals;
    goals.holdGivenUp = holds;
    goals.savePerKind = !exerciser::CanOnlyRead(world);
    goals.serverStopInEdit = world == World::MariaDbFull;
    goals.writeTried = exerciser::CanOnlyRead(world);
    goals.localeForms = !enUS;

    exerciser::Exerciser run(world, settings, hooks, w, services, exerciser::DeskSettingNamed(desk), goals);
    const exerciser::RunSummary summary = run.run();
    std::cout << "exerciser " << SettingName(GetParam()).toStdString() << ": seed " << settings.seed << ", "
              << summary.steps << " steps, " << summary.savesChecked << " saves checked, " << summary.messages
              << " messages answered, " << summary.windowsDriven << " other windows, " << summary.serverStops
              << " server stops, " << summary.holds << " holds of the data file by another program ("
              << summary.holdsExclusive << " EXCLUSIVE, " << summary.holds - summary.holdsExclusive << " IMMEDIATE; "
              << summary.holdsMet << " met by the program), " << summary.waitNotices << " wait notices ("
              << summary.waitsGivenUp << " Stop Waiting), " << summary.inUseTold << " in-use messages; saves checked by kind "
              << summary.savesByKind[0] << "/" << summary.savesByKind[1] << "/" << summary.savesByKind[2] << "/"
              << summary.savesByKind[3] << " (summary/component/expense/association), " << summary.serverStopsInEdit
              << " server stops in an edit (" << summary.editsAfterServerBack << " saved after), " << summary.writesTried
              << " steps that write, " << summary.localeFormsJudged << " forms of the desktop setting judged; real hand: "
              << summary.doubleClicks << " double-clicks, " << summary.keysTwice << " keys twice, " << summary.inputWhileWorking
              << " inputs while working, " << summary.closeBoxes << " close buttons, " << summary.inputDuringYields
              << " inputs that reached a window while the program yielded"
              << (settings.knownFaults ? "; known-fault paths included" : "") << std::endl;
    if (!summary.unmet.isEmpty() && !settings.budget)
        std::cout << "  (not met, which a run by seed or shorter than the budget need not: "
                  << summary.unmet.join(QStringLiteral("; ")).toStdString() << ")" << std::endl;
    EXPECT_TRUE(summary.failure.isEmpty()) << summary.failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Worlds, Exerciser,
                         ::testing::Values(Setting{World::SqliteWritable, "en_US"}, Setting{World::SqliteReadOnly, "en_US"},
                                           Setting{World::MariaDbFull, "en_US"}, Setting{World::MariaDbSelectOnly, "en_US"},
                                           Setting{World::SqliteWritable, "de_DE"}, Setting{World::MariaDbFull, "en_GB"}),
                         [](const auto& info) { return SettingName(info.param).toStdString(); });

} // namespace
