/*
 * Checks what a request for help does for the two kinds of help file: an older .hlp file is handed
 * to a desktop program, while an HTML collection opens in a frmHelp belonging to the window. The
 * order matters throughout: a test first puts files under gstrAppDir, then SetHelpFile stores the
 * one it finds in the global gstrHelpFile, and only then does rtnHelpContents act on it. Outcomes
 * are read from the recorded launches, the recorded messages and the page on show, so no real
 * viewer is started.
 */
#include "core/CoreFixture.h"
#include "launch_recorder.h"
#include "shell/frmHelp.h"
#include "shell/HelpTopics.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <memory>

using testing_support::CoreFixture;

namespace {

// Records each attempt through the base class but reports failure, so a test can count the
// launches that were tried and still take the path of a program that does not start.
class RefusingLauncher : public testing_support::RecordingLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        RecordingLauncher::startDetached(program, arguments);
        return false;
    }
};

// A desktop of its own, with a viewer registered for both kinds of help file unless a test takes it away.
class HelpContentsTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        QDir(gstrAppDir).mkpath(QStringLiteral("HelpFiles"));
        // The private desktop has to be set up before the two writes below, because QFile creates
        // a file but not the folders leading to it.
        shell_test::UsePrivateDesktop(environment, desktop.path());
        registerViewer(QStringLiteral("application/vnd.ms-htmlhelp=viewer.desktop;\napplication/winhlp=viewer.desktop;\n"));
        QFile entry(desktop.path() + QStringLiteral("/data/applications/viewer.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Help Viewer\nExec=cat %f\n");
    }
    void TearDown() override
    {
        // The path is a global and would otherwise carry over into the next test, which may expect
        // no help file.
        gstrHelpFile.clear();
        CoreFixture::TearDown();
    }
    // Replaces the whole list, so each call must name every association that is to remain: passing
    // only the application/vnd.ms-htmlhelp line takes the viewer for application/winhlp away.
    void registerViewer(const QString& associations)
    {
        QFile list(desktop.path() + QStringLiteral("/config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write((QStringLiteral("[Default Applications]\n") + associations).toUtf8());
    }
    // An empty file is enough, since SetHelpFile is only expected to find it. The relative path is
    // appended as it stands, so gstrAppDir must end with a separator.
    void chooseHelpFile(const QString& relative)
    {
        QFile f(gstrAppDir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SetHelpFile();
        ASSERT_EQ(gstrHelpFile, gstrAppDir + relative);
    }
    // Declared before environment and therefore destroyed after it, so the folder outlasts the
    // object set up with its path.
    QTemporaryDir desktop;
    shell_test::ScopedEnvironment environment;
};

TEST_F(HelpContentsTest, AnOlderHelpFileOpensWithTheDesktopViewerWhateverTheTopic)
{
    for (const char* topic : {"", "fields.htm"}) {
        SCOPED_TRACE(topic);
        // Cleared on each pass so that the count of one below belongs to this topic alone.
        launcher.calls.clear();
        chooseHelpFile(QStringLiteral("HelpFiles/ReserveStudy.hlp"));
        rtnHelpContents(QString::fromLatin1(topic));
        ASSERT_EQ(launcher.calls.size(), 1);
        EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(launcher.calls[0].arguments, QStringList{gstrAppDir + QStringLiteral("HelpFiles/ReserveStudy.hlp")});
        EXPECT_TRUE(services.messages.shown.isEmpty());
    }
}

TEST_F(HelpContentsTest, WithoutAHelpFileNothingHappens)
{
    SetHelpFile();
    ASSERT_TRUE(gstrHelpFile.isEmpty());
    rtnHelpContents();
    rtnHelpContents(QStringLiteral("fields.htm"));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(HelpContentsTest, WithoutAProgramForOlderHelpFilesAMessageSaysSoAndTheProgramGoesOn)
{
    chooseHelpFile(QStringLiteral("ReserveStudy.hlp"));
    // Built after chooseHelpFile because the text ends with the path that call puts into
    // gstrHelpFile.
    const QString notice = QStringLiteral("The help cannot be shown: no program that opens help files of this kind "
                                          "(.hlp) is installed.\r\nThe help file is ") + gstrHelpFile;

    // Nothing registered for older help files.
    registerViewer(QStringLiteral("application/vnd.ms-htmlhelp=viewer.desktop;\n"));
    rtnHelpContents();
    EXPECT_TRUE(launcher.calls.isEmpty());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, notice);
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    EXPECT_EQ(services.messages.shown[0].title, gstrMsgTitle);

    // A registered program that cannot be started: its own message, then the notice.
    registerViewer(QStringLiteral("application/winhlp=viewer.desktop;\n"));
    RefusingLauncher refusing;
    os::setLauncher(&refusing);
    services.messages.shown.clear();
    rtnHelpContents();
    // The launch is tried once and not repeated. Of the three messages only the last is compared,
    // which must be the same notice as when nothing is registered.
    EXPECT_EQ(refusing.calls.size(), 1);
    ASSERT_EQ(services.messages.shown.size(), 3);
    EXPECT_EQ(services.messages.shown.back().prompt, notice);
}

// A help collection of three topics; the windows ask for them by number.
class HelpCollectionTest : public HelpContentsTest {
protected:
    void SetUp() override
    {
        HelpContentsTest::SetUp();
        // The contents page doubles as the index: the number in an anchor's name leads to the page
        // in its href, so 1020 gives detail.html. The page for 1300 is deliberately never written,
        // and other.html has no entry, so it can be reached by name only.
        write(QStringLiteral("HelpFiles/ReserveStudy.html"),
              "<p><a name=\"context-1000\" href=\"main.html\">Main</a></p>\n"
              "<p><a name=\"context-1020\" href=\"detail.html\">Detail</a></p>\n"
              "<p><a name=\"context-1300\" href=\"missing.html\">Gone</a></p>\n");
        write(QStringLiteral("HelpFiles/main.html"), "<h1>Main</h1><a href=\"detail.html\">detail</a>");
        write(QStringLiteral("HelpFiles/detail.html"), "<h1>Detail</h1>");
        write(QStringLiteral("HelpFiles/other.html"), "<h1>Other</h1>");
        SetHelpFile();
        ASSERT_EQ(gstrHelpFile, gstrAppDir + QStringLiteral("HelpFiles/ReserveStudy.html"));
        window = std::make_unique<vb::Form>(QStringLiteral("MainMenu"));
        field = new QLineEdit(window.get());
        other = new QLineEdit(window.get());
        window->setCentralWidget(new QWidget);
        field->setProperty("vbHelpContextID", 1020);
        window->setHelpContextID(1000);
        window->show();
    }
    void TearDown() override
    {
        // Deleting the window also deletes its line edits and its help window, and this happens
        // while the base fixture is still in place.
        window.reset();
        HelpContentsTest::TearDown();
    }
    void write(const QString& relative, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(gstrAppDir + relative).absolutePath());
        QFile f(gstrAppDir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Gives the bare file name of the page on show, or an empty string when no help window exists
    // or it is hidden.
    QString shownPage() const
    {
        auto* help = window->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
        return help && help->isVisible() ? QFileInfo(help->currentPage()).fileName() : QString();
    }
    std::unique_ptr<vb::Form> window;
    // Both edits are owned by window through Qt parenthood and must not be deleted here or used
    // after it is reset.
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(HelpCollectionTest, OpensTheHelpWindowAtTheFieldsOrTheWindowsTopic)
{
    EXPECT_EQ(gstrDefaultStatus, QStringLiteral("Press 'F1' for help on this Form or Highlighted Field"));
    // The focused field's number wins; a field without one takes the window's.
    field->setFocus();
    EXPECT_EQ(HelpContextOfWindow(window.get()), 1020);
    rtnHelpContents();
    EXPECT_EQ(shownPage(), QStringLiteral("detail.html"));

    other->setFocus();
    EXPECT_EQ(HelpContextOfWindow(window.get()), 1000);
    rtnHelpContents();
    EXPECT_EQ(shownPage(), QStringLiteral("main.html"));
    // One help window per window, reused.
    EXPECT_EQ(window->findChildren<frmHelp*>().size(), 1);

    // A named topic is a page of the collection.
    rtnHelpContents(QStringLiteral("other.html"));
    // The name outranks the numbers: focus is still on the edit that leads to 1000, yet main.html
    // is not shown.
    EXPECT_EQ(shownPage(), QStringLiteral("other.html"));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(HelpCollectionTest, ANumberOrTopicTheCollectionLacksOpensTheContents)
{
    for (int number : {0, 4242, 1300}) { // none, not listed, listed but its page is missing
        SCOPED_TRACE(number);
        window->setHelpContextID(number);
        // Focus must be off the field carrying 1020, or its number would win over the one being
        // tried.
        other->setFocus();
        rtnHelpContents();
        EXPECT_EQ(shownPage(), QStringLiteral("ReserveStudy.html"));
    }
    rtnHelpContents(QStringLiteral("nowhere.html"));
    // An unknown page name falls back just as an unknown number does, without a message.
    EXPECT_EQ(shownPage(), QStringLiteral("ReserveStudy.html"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(HelpCollectionTest, F1InAWindowWithoutAHelpItemOpensItsTopic)
{
    other->setFocus();
    // Nothing here calls rtnHelpContents: the key pressed in the edit must itself bring up the
    // help, and as the edit has no number the window's 1000 selects main.html.
    QTest::keyClick(other, Qt::Key_F1);
    EXPECT_EQ(shownPage(), QStringLiteral("main.html"));
    // Links between pages are followed in the help window.
    auto* help = window->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(help, nullptr);
    // Emitting the signal stands in for a mouse click. The address is relative, so the help window
    // has to find it among the collection's pages.
    emit help->browser()->anchorClicked(QUrl(QStringLiteral("detail.html")));
    EXPECT_EQ(shownPage(), QStringLiteral("detail.html"));
}

} // namespace
