// The back-end status check on a shared database file: the release against the program's, the notices in the
// logoff warning, the local-database path, the timer while a check runs, the missing program table, a database
// in use or gone, and the data-access components.
#include "status_fixture.h"

#include "main_window/MainMenu.h"
#include "platform/os/ComponentVersions.h"
#include "shell/launch_recorder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace data_test;

// Each dot-separated part is read as the digits it starts with, and a part that is missing, empty
// or starts with a letter counts as 0. So "2.5x.1" gives 2, 5, 1, while "v2.1.1" gives 0, 1, 1. A
// fourth part is dropped.
TEST(StatusRelease, SplitsTheReleaseIntoItsThreeNumbers)
{
    const struct {
        const char* text;
        ReleaseParts parts;
    } cases[] = {
        {"1.03.0014", {1, 3, 14}}, {"1", {1, 0, 0}},      {"1.3", {1, 3, 0}},   {"1.03.0014.7", {1, 3, 14}},
        {"", {0, 0, 0}},           {"2.5x.1", {2, 5, 1}}, {"v2.1.1", {0, 1, 1}}, {"1..9", {1, 0, 9}},
    };
    for (const auto& c : cases) {
        const ReleaseParts p = SplitRelease(QString::fromLatin1(c.text));
        EXPECT_EQ((std::array{p.major, p.minor, p.revision}), (std::array{c.parts.major, c.parts.minor, c.parts.revision}))
            << c.text;
    }
    // A part has to fit a signed 16-bit number, at most 32767. 40000 does not, and it must raise
    // the overflow error rather than wrap to a negative release that would compare as older.
    try {
        SplitRelease(QStringLiteral("1.40000.0"));
        ADD_FAILURE() << "a part beyond 16 bits";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), vb::errOverflow);
    }
}

// The comparison is not symmetrical. A database with an older major or minor number gets the
// maintenance notice, and one that is newer in any of the three parts gets the newer notice. An
// older revision alone passes: 1.03.0009 is accepted where 1.02.0099 is not, although 99 is the
// higher revision. An empty release counts as 0.0.0 and so as old.
TEST_F(StatusTest, TheDatabaseReleaseAgainstTheProgramsGivesItsNotice)
{
    const struct {
        const char* version;
        QString notice; // empty: current, no warning
    } cases[] = {
        {"1.03.0014", {}},
        {"1.03.0009", {}},
        {"1.03.0014.7", {}},
        {"1.02.0099", maintenanceNotice()},
        {"0.99.0000", maintenanceNotice()},
        {"1", maintenanceNotice()},
        {"", maintenanceNotice()},
        {"1.03.0015", newerNotice(QStringLiteral("1.03.0015"))},
        {"1.04.0000", newerNotice(QStringLiteral("1.04.0000"))},
        {"2.00.0000", newerNotice(QStringLiteral("2.00.0000"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const QString version = QString::fromLatin1(c.version);
        // A case with a notice leaves through Use Local DB, so the next one begins on the shared
        // file again, and its release is written only after that.
        reopenShared();
        setRow(QStringLiteral("Version"), version);
        // The recorded labels and the window count add up over the loop. They are reset so that
        // each case checks only what it caused itself.
        logoff.labels.clear();
        window.shown = 0;
        // The start value must differ from every release in the table. With an empty string, the
        // case of the empty release would pass even if the warning never came up.
        QString versionRead = QStringLiteral("none");
        if (!c.notice.isEmpty()) {
            // The release is read while the warning is still on screen, before the click goes on
            // to the Configure Database window.
            logoff.add([&versionRead](frmLogoff& w) {
                versionRead = gstrDBVersion;
                w.cmdLocalDB->click();
            });
            // Use Local DB opens the Configure Database window, which needs its own scripted
            // answer. Return leaves it without choosing another database.
            window.add([](frmDatabase& w) { click(w.cmdReturn); });
        }
        // A value other than 0 shows that the check itself sets the result, and not that an
        // earlier case left a 0 behind.
        gintReturn = 7;
        TestDatabaseStatus();
        EXPECT_EQ(gintReturn, 0);
        if (c.notice.isEmpty()) {
            EXPECT_EQ(gstrDBVersion, version);
            EXPECT_TRUE(logoff.labels.isEmpty());
            EXPECT_EQ(window.shown, 0);
        } else {
            EXPECT_EQ(versionRead, version);
            EXPECT_EQ(gstrMsgText, c.notice);
            EXPECT_EQ(logoff.labels, QStringList{warningLabel(c.notice)});
            EXPECT_EQ(window.shown, 1) << "Use Local DB leads to the Configure Database window";
            EXPECT_TRUE(MainMenuForm()->isVisible());
        }
    }
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(services.desktop.ends, 0);

    // Without the check mark on "Use Network Database" the notice names the database plainly.
    MainMenuForm()->control(QStringLiteral("mnuDatabaseOption"), 1).action()->setChecked(false);
    reopenShared();
    setRow(QStringLiteral("Version"), QStringLiteral("1.02.0099"));
    expectLocalDatabasePath();
    TestDatabaseStatus();
    EXPECT_EQ(gstrMsgText, maintenanceNotice(QStringLiteral(" Database.")));
}

// A newer database release raises the warning, and nobody answers it. When the countdown runs out
// the program ends through the ProgramEnded exception, and by then both the data and the control
// database have to be closed.
TEST_F(StatusTest, TheCountdownEndsTheProgramWithTheDatabasesClosed)
{
    shell_test::StartRecorder launcher;
    os::setLauncher(&launcher);
    setRow(QStringLiteral("Version"), QStringLiteral("1.04.0000"));
    // The guarded pointer turns null once the window is destroyed, so the end of the test can ask
    // about it without touching a deleted object.
    QPointer<vb::Form> main = MainMenuForm();
    logoff.add([](frmLogoff& w) {
        // The real timer is stopped and its handler called 30 times by hand. The countdown then
        // takes no real time, and no tick of the clock can come in between.
        w.Timer1->stop();
        for (int tick = 0; tick < 30; ++tick) w.Timer1_Timer();
    });
    EXPECT_THROW(TestDatabaseStatus(), vb::ProgramEnded);
    // The recorder is a local object, so it is taken out again before the test ends. Otherwise
    // later tests would start programs through a dangling pointer.
    os::setLauncher(nullptr);
    EXPECT_EQ(services.desktop.ends, 1);
    EXPECT_TRUE(gcnData.isNothing());
    EXPECT_FALSE(gdbControl.isOpen());
    EXPECT_EQ(gintReturn, 0);
    EXPECT_EQ(window.shown, 0);
    EXPECT_TRUE(launcher.calls.isEmpty()) << "the program ends before any update";
    // Qt destroys an object given to deleteLater only when its deferred-delete event is delivered.
    // No event loop runs here, so the pending events are sent by hand before the pointer is looked
    // at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull()) << "the main window is unloaded";
}

TEST_F(StatusTest, TheTimerStopsWhileACheckRunsAndNoSecondWarningStacks)
{
    QTimer* timer = MainMenuForm()->find<QTimer>(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer);
    timer->start();
    setRow(QStringLiteral("Version"), QStringLiteral("1.02.0099"));
    // It starts as true, so the test fails if the warning's step never runs and never reads the
    // timer.
    bool activeDuringCheck = true;
    logoff.add([&](frmLogoff& w) {
        activeDuringCheck = timer->isActive();
        // A tick (or the update check) meanwhile comes back at once.
        TestDatabaseStatus();
        w.cmdLocalDB->click();
    });
    window.add([&](frmDatabase& w) {
        // The result is combined with the earlier reading: the timer has to be off both during the
        // warning and during the window that follows it.
        activeDuringCheck = activeDuringCheck || timer->isActive();
        click(w.cmdReturn);
    });
    TestDatabaseStatus();
    EXPECT_FALSE(activeDuringCheck);
    // The check was also called from inside the warning. A single label shows that the inner call
    // returned without a warning of its own.
    EXPECT_EQ(logoff.labels.size(), 1);
    EXPECT_TRUE(timer->isActive()) << "the timer runs again after the check";

    // A timer that was off stays off.
    timer->stop();
    setRow(QStringLiteral("Version"), QStringLiteral("1.03.0014"));
    TestDatabaseStatus();
    EXPECT_FALSE(timer->isActive());
}

// Three steps follow one another: the first window chooses the shared file, its older release
// brings the warning, and Use Local DB asks for a database again. The second window may open only
// after the first has gone, although the warning arises while the first choice is still being
// opened.
TEST_F(StatusTest, UseLocalDBAfterTheFirstChoiceOfADatabaseShowsOneConfigureDatabaseWindowAtATime)
{
    // A first start: no main window yet, and an automatic update check due, which the main window's load runs
    // inside the opening of the database chosen in the window; that database's release is older.
    for (vb::Form* f : vb::Form::loadedForms()) delete f;
    CloseDataConnection();
    grsReserveParameters = db::Recordset();
    setRow(QStringLiteral("Version"), QStringLiteral("1.02.0099"));
    // With the automatic check on and no date of a last check, an update check is due as soon as
    // the main window loads.
    gINI.Opt3 = true;
    gINI.LastDate = QDateTime();
    gstrWebSite2 = QStringLiteral("http://127.0.0.1:1"); // no update host answers
    // With no connection string there is nothing to open directly, so the opening has to ask
    // through the window.
    gstrConnectionString.clear();
    gstrDataDir.clear();
    const QString local = programDir + QStringLiteral("ReserveDB.mdb");

    int mostOpen = 0;
    // Called at the start of each scripted step, this counts the Configure Database windows
    // visible at that moment and keeps the highest number. Two windows stacked for only one step
    // would still show up as 2 at the end.
    const auto countOpen = [&mostOpen] {
        int open = 0;
        for (vb::Form* f : vb::Form::loadedForms())
            if (qobject_cast<frmDatabase*>(f) && f->isVisible()) ++open;
        mostOpen = std::max(mostOpen, open);
    };
    window.add([&](frmDatabase& w) {
        countOpen();
        type(w.txtDataSource, shared);
        click(w.cmdBuildConnection);
    });
    logoff.add([&](frmLogoff& w) {
        countOpen();
        w.cmdLocalDB->click();
    });
    window.add([&](frmDatabase& w) {
        countOpen();
        type(w.txtDataSource, local);
        click(w.cmdBuildConnection);
    });
    EXPECT_EQ(rtnOpenNetworkDatabase(), 0);

    EXPECT_EQ(mostOpen, 1) << "a window on top of the one still open";
    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(logoff.labels, QStringList{warningLabel(maintenanceNotice())});
    // The local file, chosen last, has to win both in memory and in the stored connection. The
    // outer opening must not put the shared file back when it resumes.
    EXPECT_EQ(gstrConnectionString, jetString(local));
    EXPECT_EQ(storedConnection(), jetString(local));
    EXPECT_TRUE(MainMenuForm()->isVisible());
}

TEST_F(StatusTest, WithoutTheProgramTableTheCheckEndsQuietlyWithTheUpdatesFolder)
{
    setRow(QStringLiteral("UpdateAppDir"), QStringLiteral("/srv/updates/"));
    TestDatabaseStatus();
    EXPECT_EQ(gstrUpdateAppDir, QStringLiteral("/srv/updates/"));
    setRow(QStringLiteral("UpdateAppDir"), QVariant(QMetaType::fromType<QString>()));
    TestDatabaseStatus();
    EXPECT_EQ(gstrUpdateAppDir, QString()) << "a Null folder reads as empty";

    // The folder is removed first, so that its presence after the checks proves that a check made
    // it.
    const QString updates = programDir + QStringLiteral("Updates/");
    ASSERT_TRUE(QDir(updates).removeRecursively());
    // The log starts afresh here. The counts below therefore cover the two checks without the
    // table and not the two made above.
    StartNewLogRun();
    setRow(QStringLiteral("UpdateAppDir"), QStringLiteral("/srv/updates/"));
    // A leftover value shows that the check empties the folder name when the table it is read from
    // is gone.
    gstrUpdateAppDir = QStringLiteral("/old/");
    // The table is dropped over a second connection, as another program would do it, while the
    // program keeps its own connection open.
    db::Connection other(jetString(shared));
    other.Execute(QStringLiteral("DROP TABLE INIFile"));
    other.Close();
    TestDatabaseStatus();
    TestDatabaseStatus();
    EXPECT_TRUE(QFileInfo(updates).isDir());
    EXPECT_TRUE(gstrUpdateAppDir.isEmpty());
    EXPECT_TRUE(logoff.labels.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList logged = shell_test::loggedMessages(QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n")));
    // Two checks ran but the folder was made once: the second check found it and logged no
    // creation.
    EXPECT_EQ(logged.count(QStringLiteral("Creating Update Folder: ") + updates), 1);
    EXPECT_EQ(logged.count(QStringLiteral("Testing Database Status...")), 2);
}

// With the automatic update check off (as a distribution ships it) no check makes the Updates folder, neither
// on a current release nor without the program table; with it on, the check makes the folder.
TEST_F(StatusTest, TheUpdatesFolderIsMadeOnlyWhereTheProgramLooksForUpdatesItself)
{
    const QString updates = programDir + QStringLiteral("Updates/");
    // Removes the folder, sets the automatic check, drops the program table if asked, runs one
    // check and tells whether the folder is there again. It never puts a dropped table back, so
    // the order of the calls below matters.
    const auto checked = [&](bool automatic, bool withProgramTable) {
        EXPECT_TRUE(!QFileInfo::exists(updates) || QDir(updates).removeRecursively());
        gINI.Opt3 = automatic;
        if (!withProgramTable) {
            db::Connection other(jetString(shared));
            other.Execute(QStringLiteral("DROP TABLE INIFile"));
            other.Close();
        }
        TestDatabaseStatus();
        return QFileInfo(updates).isDir();
    };
    EXPECT_FALSE(checked(false, true));
    EXPECT_TRUE(checked(true, true));
    EXPECT_FALSE(checked(false, false));
    EXPECT_TRUE(checked(true, true)) << "the table stays dropped: the quiet end";
    EXPECT_TRUE(logoff.labels.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(StatusTest, ADatabaseInUseOrGoneEndsTheProgramWithItsMessage)
{
    // Another program holds the file locked: the check waits out the connection's time-out and gives up.
    {
        CloseDataConnection();
        // The time-out is set before the file is opened, and kept at one second so that the test
        // does not wait out a longer one.
        gcnData = db::Connection::New();
        gcnData.setConnectionTimeout(1);
        gcnData.Open(jetString(shared));
        // The lock is held over a plain Qt connection outside the program's own database layer.
        // BEGIN EXCLUSIVE takes SQLite's write lock at once, without any change having to be made.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(shared);
        ASSERT_TRUE(holder.open());
        ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_THROW(TestDatabaseStatus(), vb::ProgramEnded);
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
        holder.close();
    }
    // Qt wants every copy of a connection gone before its name is removed, which is why the handle
    // lives in the block that ends just above.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Database currently in use by someone else.  Please try again later."));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation | vb::vbOKOnly);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Main Menu"));

    // No data connection at all.
    services.messages.shown.clear();
    CloseDataConnection();
    EXPECT_THROW(TestDatabaseStatus(), vb::ProgramEnded);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Database not currently available.  \r\nYour ReserveStudy Registry settings may be "
                             "incorrect.  Please verify that the proper directory is specified for the Back End "
                             "database."));
    // The count is not reset between the two halves: one end for the locked file and one for the
    // missing connection.
    EXPECT_EQ(services.desktop.ends, 2);
    EXPECT_TRUE(logoff.labels.isEmpty());
}

TEST_F(StatusTest, TheDataAccessComponentsAgainstTheRequiredVersion)
{
    const QString installed = os::DataAccessComponentsVersion();
    ASSERT_TRUE(installed.startsWith(QString::fromLatin1(qVersion())));
    EXPECT_TRUE(installed.contains(QStringLiteral("SQLite 3."))) << installed.toStdString();

    // An empty requirement accepts anything, and otherwise the start of the installed version is
    // enough. The first three characters pass just as the whole text does.
    for (const QString& required : {QString(), installed.left(3), installed}) {
        gINI.MDACVersion = required;
        EXPECT_TRUE(ValidateMDACVersion()) << required.toStdString();
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A mismatch is shown, logged, and then offered in the logoff warning.
    gINI.MDACVersion = QStringLiteral("0.1");
    // The release is set to a current one, so that the warning can only come from the components.
    setRow(QStringLiteral("Version"), QStringLiteral("1.03.0014"));
    expectLocalDatabasePath();
    TestDatabaseStatus();
    const QString text =
        QStringLiteral("An incorrect version of the data-access components is installed on this machine.\r\n\r\n"
                       "Data-access components version '0.1' is required for this application but version '") +
        installed +
        QStringLiteral("' is installed.\r\n\r\nPlease contact Technical Support to have the correct version of the "
                       "data-access components installed, or install a version of this application that is "
                       "compatible with the installed version of the data-access components.");
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, text);
    EXPECT_EQ(services.messages.shown[0].style, vb::vbCritical | vb::vbOKOnly);
    // The warning carries the same text as the message box, so the user meets it twice: once to
    // acknowledge, then with the choice to use a local database.
    EXPECT_EQ(logoff.labels, QStringList{warningLabel(text)});
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(gintReturn, 0);
    EXPECT_FALSE(text.contains(QStringLiteral("MDAC")));
}

TEST_F(StatusTest, TheConfigureDatabaseWindowShowsTheAboutWindowAndOnlyWebPages)
{
    shell_test::StartRecorder launcher;
    os::setLauncher(&launcher);
    frmDatabase w;
    // The About window is modal, so the trigger below does not return until it is closed. This
    // step is queued beforehand and runs inside that window's own event loop. Without it the test
    // would hang.
    QTimer::singleShot(0, qApp, [] {
        for (vb::Form* f : vb::Form::loadedForms())
            if (f->objectName() == QLatin1String("frmAbout") && f->isVisible()) {
                EXPECT_TRUE(f->isModal());
                return f->close();
            }
        ADD_FAILURE() << "no About window on screen";
    });
    w.mnuAbout->trigger();
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmAbout")));

    // One address of each kind: the web page must reach the launcher, and the file address must be
    // refused with a message and start nothing.
    gstrWebSite1 = QStringLiteral("https://www.example.org/reserve");
    gstrWebSite2 = QStringLiteral("file:///etc/passwd");
    w.mnuWeb1->trigger();
    w.mnuWeb2->trigger();
    os::setLauncher(nullptr);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].program, QStringLiteral("https://www.example.org/reserve"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Only web addresses that begin with http:// or https:// can be "
                                                    "opened:\r\nfile:///etc/passwd")});
    // These are globals that outlive the test, so they are emptied for the tests that follow.
    gstrWebSite1.clear();
    gstrWebSite2.clear();
}
