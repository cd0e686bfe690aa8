#include "core/CoreFixture.h"
#include "launch_recorder.h"
#include "shell/shell.h"

#include <QDir>
#include <QFile>

using testing_support::CoreFixture;

namespace {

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
        shell_test::UsePrivateDesktop(environment, desktop.path());
        registerViewer(QStringLiteral("application/vnd.ms-htmlhelp=viewer.desktop;\napplication/winhlp=viewer.desktop;\n"));
        QFile entry(desktop.path() + QStringLiteral("/data/applications/viewer.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Help Viewer\nExec=helpview %f\n");
    }
    void TearDown() override
    {
        gstrHelpFile.clear();
        CoreFixture::TearDown();
    }
    void registerViewer(const QString& associations)
    {
        QFile list(desktop.path() + QStringLiteral("/config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write((QStringLiteral("[Default Applications]\n") + associations).toUtf8());
    }
    void chooseHelpFile(const QString& relative)
    {
        QFile f(gstrAppDir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SetHelpFile();
        ASSERT_EQ(gstrHelpFile, gstrAppDir + relative);
    }
    QTemporaryDir desktop;
    shell_test::ScopedEnvironment environment;
};

TEST_F(HelpContentsTest, OpensTheHelpFileWithTheDesktopViewerAsOneArgument)
{
    struct Case {
        const char* file;
        const char* topic;
    };
    // An older help file always opens at its contents, whatever the topic; a compiled one without a topic opens
    // in place of the window's context topic.
    for (const Case& c : {Case{"HelpFiles/ReserveStudy.hlp", ""}, Case{"HelpFiles/ReserveStudy.hlp", "fields.htm"},
                          Case{"ReserveStudy.chm", ""}}) {
        SCOPED_TRACE(c.file + std::string(" / ") + c.topic);
        QDir(gstrAppDir).removeRecursively();
        QDir().mkpath(gstrAppDir + QStringLiteral("HelpFiles"));
        launcher.calls.clear();
        chooseHelpFile(QString::fromLatin1(c.file));
        rtnHelpContents(QString::fromLatin1(c.topic));
        ASSERT_EQ(launcher.calls.size(), 1);
        EXPECT_EQ(launcher.calls[0].program, QStringLiteral("helpview"));
        EXPECT_EQ(launcher.calls[0].arguments, QStringList{gstrAppDir + QString::fromLatin1(c.file)});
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

TEST_F(HelpContentsTest, ATopicOfACompiledHelpFileEndsInTheFatalReportWithTheReason)
{
    chooseHelpFile(QStringLiteral("ReserveStudy.chm"));
    services.messages.script({vb::vbCancel});
    EXPECT_THROW(rtnHelpContents(QStringLiteral("fields.htm")), vb::ProgramEnded);
    EXPECT_TRUE(launcher.calls.isEmpty());
    ASSERT_FALSE(services.messages.shown.isEmpty());
    const QString report = services.messages.shown[0].prompt;
    EXPECT_TRUE(report.startsWith(QStringLiteral("Unexpected Error in rtnHelpContents\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("The help topic \"fields.htm\" cannot be shown"))) << report.toStdString();
}

TEST_F(HelpContentsTest, WithoutAProgramForHelpFilesAMessageSaysSoAndTheProgramGoesOn)
{
    chooseHelpFile(QStringLiteral("ReserveStudy.chm"));
    const QString notice = QStringLiteral("The help cannot be shown: no program that opens help files of this kind "
                                          "(.chm) is installed.\r\nThe help file is ") + gstrHelpFile;

    // Nothing registered for compiled help files.
    registerViewer(QStringLiteral("application/winhlp=viewer.desktop;\n"));
    rtnHelpContents();
    EXPECT_TRUE(launcher.calls.isEmpty());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, notice);
    EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation | vb::vbOKOnly);
    EXPECT_EQ(services.messages.shown[0].title, gstrMsgTitle);

    // A registered program that cannot be started: its own message, then the notice.
    registerViewer(QStringLiteral("application/vnd.ms-htmlhelp=viewer.desktop;\n"));
    RefusingLauncher refusing;
    os::setLauncher(&refusing);
    services.messages.shown.clear();
    rtnHelpContents();
    EXPECT_EQ(refusing.calls.size(), 1);
    ASSERT_EQ(services.messages.shown.size(), 3);
    EXPECT_EQ(services.messages.shown.back().prompt, notice);
}

} // namespace
