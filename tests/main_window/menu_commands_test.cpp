// The main window's menu commands and keys beyond the record commands: documents, web links, About, help,
// the calculator, Print Reports while there is no Reports window, compaction, the mail session at Exit and
// the trouble report offered by the load.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/frmHelp.h"
#include "shell/launch_recorder.h"
#include "shell/shell.h"

#include "platform/db/Recordset.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

using namespace main_window_test;
using shell_test::StartRecorder;

namespace {

// Writes a small file, creating its parent folders first and replacing any earlier content. A
// failed ASSERT_TRUE returns only from this function, so the calling test is marked failed but
// carries on without the file.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Routes every launch of an outside program to the recorder and every desktop lookup to a private
// folder, so a test can compare what would have been started with what the user was told. Members
// are destroyed in reverse order: the environment goes before the folder it was pointed at, and
// the recorder goes last.
class MenuCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The launcher is held as a pointer to a member of this fixture, so TearDown has to take
        // it back before the fixture is destroyed.
        os::setLauncher(&recorder);
        shell_test::UsePrivateDesktop(environment, desktop.path());
        // Starts without a mail session, whatever an earlier test left; the Exit test relies on
        // its first MapiLogon() succeeding.
        MapiLogoff();
    }
    void TearDown() override
    {
        // The base class finishes while the recorder is still installed, so anything launched
        // during that step is recorded and not really started.
        MainWindowTest::TearDown();
        os::setLauncher(nullptr);
        MapiLogoff();
        // These globals outlive the fixture. A leftover help file, web link or last error would
        // change what the next test's load shows.
        gstrHelpFile.clear();
        gstrTechSupportEmail.clear();
        gstrLastError.clear();
        gstrWebSite1.clear();
        gstrWebName1.clear();
        gstrWebSite2.clear();
        gstrWebName2.clear();
        glngProviderID = ProviderNone;
    }
    // The desktop's default program for the media type (its program must be installed: "cat"); the desktop's
    // opener starts it with the document.
    void registerViewer(const QString& mimeType)
    {
        // Only the given media type gets a default program, and the name before the semicolon must
        // match the desktop entry written next.
        touch(desktop.path() + QStringLiteral("/config/mimeapps.list"),
              (QStringLiteral("[Default Applications]\n") + mimeType + QStringLiteral("=viewer.desktop;\n")).toUtf8());
        touch(desktop.path() + QStringLiteral("/data/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=cat %f\n");
    }
    // The texts of the messages shown so far, in order. The list grows through the whole test, so
    // a test that wants only the later ones clears services.messages.shown first.
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : services.messages.shown) out << m.prompt;
        return out;
    }

    StartRecorder recorder;
    QTemporaryDir desktop;
    shell_test::ScopedEnvironment environment;
};

} // namespace

TEST_F(MenuCommandsTest, DocumentsOpenInThePdfViewerOrTellThatOneIsNeeded)
{
    const QString releaseNotes = gstrAppDir + QStringLiteral("RELEASE.PDF");
    const QString manual = gstrAppDir + QStringLiteral("ReserveStudy.PDF");
    // Both documents exist before load(), after which their menu entries are expected to be
    // visible.
    touch(releaseNotes);
    touch(manual);
    load();
    ASSERT_TRUE(window->mnuReleaseContents->isVisible());
    ASSERT_TRUE(window->mnuDocument->isVisible());

    window->mnuReleaseContents->trigger();
    window->mnuDocument->trigger();
    // The private desktop has no program for PDF yet, so each of the two commands shows the notice
    // and starts nothing.
    EXPECT_TRUE(recorder.calls.isEmpty());
    const QString notice = QStringLiteral("A PDF viewer is needed to open these document files\r\n"
                                          "Please install one from your system's software sources and try again.\r\n");
    EXPECT_EQ(prompts(), (QStringList{notice, notice}));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Main Menu"));

    // Registered while the window is already open: the viewer is looked up when the command runs,
    // not remembered from the load or from the earlier refusal.
    registerViewer(QStringLiteral("application/pdf"));
    services.messages.shown.clear();
    window->mnuReleaseContents->trigger();
    window->mnuDocument->trigger();
    EXPECT_EQ(recorder.calls, (QList<StartRecorder::Call>{{QStringLiteral("process"), QStringLiteral("xdg-open"), {releaseNotes}},
                                                          {QStringLiteral("process"), QStringLiteral("xdg-open"), {manual}}}));
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(MenuCommandsTest, WebLinksAboutAndImport)
{
    // Set before load(), since the menu caption is built from the name: "Example" becomes "Example
    // on the Web".
    gstrWebSite1 = QStringLiteral("https://www.example.org/associations");
    gstrWebName1 = QStringLiteral("Example");
    gstrWebSite2 = QStringLiteral("https://updates.example.org/");
    gstrWebName2 = QStringLiteral("Updates");
    load();
    EXPECT_EQ(window->mnuWeb1->text(), QStringLiteral("Example on the Web"));

    window->mnuWeb1->trigger();
    window->mnuWeb2->trigger();
    // Import leaves no trace here: the recorder holds just the two links, and no message is shown
    // by the end of the test.
    window->mnuImport->trigger();
    EXPECT_EQ(recorder.calls,
              (QList<StartRecorder::Call>{{QStringLiteral("open"), QStringLiteral("https://www.example.org/associations"), {}},
                                          {QStringLiteral("open"), QStringLiteral("https://updates.example.org/"), {}}}));

    // Without this check, a window left loaded earlier would make the next expectation pass for
    // the wrong reason.
    ASSERT_FALSE(IsFormLoaded(QStringLiteral("frmAbout")));
    window->mnuAbout->trigger();
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("frmAbout")));
    for (vb::Form* form : vb::Form::loadedForms())
        if (form->objectName() == QLatin1String("frmAbout")) delete form;
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(MenuCommandsTest, HelpTopicsOpensTheHelpWindowAtTheWindowsTopic)
{
    // A collection of two topics; the main window's number (from its field rules) names the first.
    touch(gstrAppDir + QStringLiteral("HelpFiles/ReserveStudy.html"),
          "<p><a name=\"context-1000\" href=\"main.html\">Main</a></p>"
          "<p><a name=\"context-1020\" href=\"detail.html\">Detail</a></p>");
    touch(gstrAppDir + QStringLiteral("HelpFiles/main.html"), "<h1>Main window topic</h1>");
    touch(gstrAppDir + QStringLiteral("HelpFiles/detail.html"), "<h1>Reserve Detail topic</h1>");
    // Called once the collection is on disk and before the window loads, because it settles which
    // help file the program uses.
    SetHelpFile();
    loadAndShow();
    ASSERT_TRUE(window->mnuContents->isVisible());
    EXPECT_EQ(window->mnuContents->shortcut(), QKeySequence(Qt::Key_F1));

    // With the focus in a list, F1's command must still open the main window's own topic,
    // main.html.
    window->cboAssociations->setFocus();
    window->mnuContents->trigger();
    // The help window is looked for among the direct children, so the main window must be its
    // parent.
    auto* help = window->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), gstrAppDir + QStringLiteral("HelpFiles/main.html"));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(MenuCommandsTest, HelpTopicsOpensAnOlderHelpFileWithTheDesktopsProgram)
{
    const QString helpFile = gstrAppDir + QStringLiteral("ReserveStudy.hlp");
    touch(helpFile);
    SetHelpFile();
    registerViewer(QStringLiteral("application/winhlp"));
    load();
    window->mnuContents->trigger();
    EXPECT_EQ(recorder.calls, (QList<StartRecorder::Call>{{QStringLiteral("process"), QStringLiteral("xdg-open"), {helpFile}}}));
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(MenuCommandsTest, TheCalculatorKeyStartsTheDesktopsCalculatorOrSaysThereIsNone)
{
    const QString bin = desktop.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // The search path is reduced to one empty folder, so a calculator installed on the machine
    // running the test cannot be found.
    environment.set("PATH", bin);
    loadAndShow();

    pressToolbarKey(QStringLiteral("calc"));
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Unable to locate 'CALC.EXE' on the program search path\r\n"
                                                    "Process terminated")});

    touch(bin + QStringLiteral("/xcalc"), "#!/bin/sh\n");
    // The file is created without the execute permission, which a program search needs. The script
    // itself is never run, as the launch only reaches the recorder.
    QFile::setPermissions(bin + QStringLiteral("/xcalc"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    pressToolbarKey(QStringLiteral("calc"));
    EXPECT_EQ(recorder.calls, (QList<StartRecorder::Call>{{QStringLiteral("process"), bin + QStringLiteral("/xcalc"), {}}}));
    // Still the one message from the first key press; the second press added none.
    EXPECT_EQ(services.messages.shown.size(), 1);
}

TEST_F(MenuCommandsTest, ExitClosesTheMailSession)
{
    loadAndShow();
    ASSERT_TRUE(MapiLogon());
    EXPECT_THROW(trigger(window->mnuExit), vb::ProgramEnded);
    // Signing on succeeds again only because Exit closed the session opened above. TearDown closes
    // this new one.
    EXPECT_TRUE(MapiLogon()) << "signed off by Exit";
}

TEST_F(MenuCommandsTest, TheLoadOffersTheTroubleReportAfterAFailedRun)
{
    gstrTechSupportEmail = QStringLiteral("support@example.org");
    const QString errorLog = gstrAppDir + QStringLiteral("ReserveStudyError.log");
    touch(errorLog, "Unexpected Error in MainMenu:LoadFields\r\n");
    gstrLastError = QStringLiteral("Unexpected Error in MainMenu:LoadFields");
    // The answers are used in order: Yes accepts the offer to send the report, OK confirms that it
    // was sent.
    services.messages.script({vb::vbYes, vb::vbOK});
    load();
    // Guards the two indexed reads below, and allows for further messages from the load.
    ASSERT_GE(prompts().size(), 2);
    EXPECT_TRUE(prompts()[0].startsWith(QStringLiteral("An error was detected the last time this application was run.")));
    EXPECT_EQ(prompts()[1], QStringLiteral("Please press 'OK' after the message has been sent successfully."));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].program, QStringLiteral("xdg-email"));
    EXPECT_TRUE(recorder.calls[0].arguments.contains(errorLog));
    // The log is gone after the confirmation.
    EXPECT_FALSE(QFile::exists(errorLog));
}

TEST_F(MenuCommandsTest, CompactDatabaseIsRefusedWhileARecordIsEdited)
{
    loadAndShow();
    const QString backup = gstrAppDir + QStringLiteral("201212ReserveDB.mdb");
    // Each row puts one slot into an editing state. The first has no pending change, so the record
    // mode alone must be enough for a refusal.
    const struct {
        std::int16_t slot;
        std::int16_t mode;
        bool changesPending;
    } edits[] = {{0, RecordModeModify, false}, {2, RecordModeAdd, true}, {1, RecordModeModify, true}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.slot);
        services.messages.shown.clear();
        gintRecordMode[edit.slot] = edit.mode;
        gblnChangesPending = edit.changesPending;
        window->mnuCompact->trigger();
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("Please SAVE your work, or CANCEL your changes before "
                                                        "compacting the database.")});
        EXPECT_FALSE(QFile::exists(backup));
        // The refusal comes before the data is closed, so the recordset stays usable.
        EXPECT_TRUE(grsReserveParameters.isOpen());
        // Back to browsing, so the next row is refused for its own slot and not for this one.
        gintRecordMode[edit.slot] = RecordModeBrowse;
        gblnChangesPending = false;
    }
}

TEST_F(MenuCommandsTest, CompactionLoadsTheAssociationsRecordsAgain)
{
    glngProviderID = ProviderJet40;
    gINI.dbConnect = gstrConnectionString;
    loadAndShow();
    // One step back from the latest year, 2011, to 2010, which is position 2 of 3. A reload that
    // simply went to the last record would give position 3 and fail below.
    window->RecordData(DataControlPrior);
    ASSERT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2010"));

    window->mnuCompact->trigger();
    EXPECT_TRUE(QFile::exists(gstrAppDir + QStringLiteral("201212ReserveDB.mdb")));
    ASSERT_TRUE(grsReserveParameters.isOpen());
    EXPECT_EQ(grsReserveParameters.RecordCount(), 3) << "the association's summaries only";
    EXPECT_EQ(grsReserveParameters.value(QStringLiteral("AssociationID")).toInt(), 7);
    EXPECT_EQ(glngRecordPosition[0], 2);
    EXPECT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2010"));

    // On the Reserve Detail tab its components come back too.
    window->RecordData(DataControlLast);
    window->SSTab1->setCurrentIndex(1);
    ASSERT_EQ(glngRecordCount[1], 2);
    // The backup from the first compaction already exists under the same name, and this second run
    // has to cope with that.
    window->mnuCompact->trigger();
    ASSERT_TRUE(grsReserveStudy.isOpen());
    EXPECT_EQ(grsReserveStudy.RecordCount(), 2);
    EXPECT_EQ(window->txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(grsReserveParameters.RecordCount(), 3);
    // The summary is back on 2011, the year whose components are shown.
    EXPECT_EQ(grsReserveParameters.value(QStringLiteral("FYEndingDate")).toDateTime().date(), QDate(2011, 12, 31));
}
