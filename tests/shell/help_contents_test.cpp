#include "core/CoreFixture.h"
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

class HelpContentsTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        QDir(gstrAppDir).mkpath(QStringLiteral("HelpFiles"));
    }
    void TearDown() override
    {
        gstrHelpFile.clear();
        CoreFixture::TearDown();
    }
    void chooseHelpFile(const QString& relative)
    {
        QFile f(gstrAppDir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SetHelpFile();
        ASSERT_EQ(gstrHelpFile, gstrAppDir + relative);
    }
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
        EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-open"));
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

TEST_F(HelpContentsTest, AViewerThatCannotBeStartedEndsInTheFatalReport)
{
    RefusingLauncher refusing;
    os::setLauncher(&refusing);
    chooseHelpFile(QStringLiteral("ReserveStudy.chm"));
    services.messages.script({vb::vbCancel});
    EXPECT_THROW(rtnHelpContents(), vb::ProgramEnded);
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("could not be opened with the desktop's viewer")));
}

} // namespace
