/*
 * Checks how a support mail becomes the arguments of the xdg-email program, and how the trouble
 * report built on it asks, sends and clears up. The tests set globals such as gstrTechSupportEmail
 * and gstrErrorLogFile, call SendSupportEMail or SubmitTroubleReport, then read what the recording
 * launcher and the message service collected. The session opened by MapiLogon outlasts a single
 * call, so the fixture logs off before and after each test. TroubleReportTest extends
 * SupportMailTest with an error log on disk and a last error text, the two places a report can
 * take its error from.
 */
#include "core/CoreFixture.h"
#include "core/ProgramLog.h"
#include "platform/os/Mail.h"
#include "shell/shell.h"

#include <QFile>
#include <QFileInfo>

using testing_support::CoreFixture;

namespace {

const QString kSupport = QStringLiteral("support@example.org");

// Stands in for a mail program that cannot be started: the attempt is recorded, but the caller is
// told that it failed.
class RefusingLauncher : public testing_support::RecordingLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        // Recording comes first so that a test can tell a refused start from one that was not
        // tried.
        RecordingLauncher::startDetached(program, arguments);
        return false;
    }
};

TEST(MailAddress, OnlyPlainAddressesArePlausible)
{
    for (const char* good : {"support@example.org", "first.last+tag@mail.example.co.uk", "a_b-c@x-y.example"})
        EXPECT_TRUE(os::isPlausibleMailAddress(QString::fromLatin1(good))) << good;
    // Besides malformed addresses the list holds text that would change meaning on a command line:
    // a leading dash reads as an option, and a blank or comma makes two recipients. The last entry
    // differs from a good address only by its final newline, which a pattern ending in a plain $
    // can let through.
    for (const char* bad : {"", "support", "support@localhost", "-support@example.org", "--help",
                            "a b@example.org", "a@example.org b@example.org", "a@example.org,b@example.org",
                            "mailto:a@example.org", "a@-example.org", "a@example..org", "a@example.org\n"})
        EXPECT_FALSE(os::isPlausibleMailAddress(QString::fromLatin1(bad))) << bad;
}

TEST(MailArguments, EmptyBodyAndAttachmentAreLeftOutAndTheAttachmentIsAbsolute)
{
    // The address stands last, after the options, and an empty part drops its option name along
    // with its value, so no bare --body or --attach remains.
    EXPECT_EQ(os::mailComposerArguments({kSupport, QStringLiteral("S"), {}, {}}),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("S"), kSupport}));
    // The relative name is resolved against the current folder of the test process, so the
    // expected path is computed and not written out.
    const QString absolute = QFileInfo(QStringLiteral("x.log")).absoluteFilePath();
    EXPECT_EQ(os::mailComposerArguments({kSupport, QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("x.log")}),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("S"), QStringLiteral("--body"), QStringLiteral("B"),
                           QStringLiteral("--attach"), absolute, kSupport}));
}

// Gives each test a closed mail session and a plausible support address; a test that needs another
// address overwrites the global.
class SupportMailTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The session state is shared by the whole process. Without this, a test that counts on
        // the first logon would depend on which test ran before it.
        MapiLogoff();
        gstrTechSupportEmail = kSupport;
    }
    void TearDown() override
    {
        MapiLogoff();
        gstrTechSupportEmail.clear();
        CoreFixture::TearDown();
    }
    // The one mail handed over: its arguments.
    QStringList mailArguments() const
    {
        // The size is checked twice because ASSERT macros cannot be used in a function that
        // returns a value: EXPECT reports the failure, and the early return keeps calls[0] from
        // being read in an empty list.
        EXPECT_EQ(launcher.calls.size(), 1);
        if (launcher.calls.size() != 1) return {};
        EXPECT_EQ(launcher.calls[0].program, QStringLiteral("xdg-email"));
        return launcher.calls[0].arguments;
    }
    // Reads the global at the time of the call, so the expected text follows an address that a
    // test has just changed.
    QString supportFallback() const
    {
        return QStringLiteral("To Contact Technical Support, please send an email message to ") + gstrTechSupportEmail;
    }
};

TEST_F(SupportMailTest, WithoutASupportAddressNothingIsSentOrShown)
{
    gstrTechSupportEmail.clear();
    // A missing address fails silently, unlike an implausible one, which brings up the fallback
    // message.
    EXPECT_EQ(SendSupportEMail(QStringLiteral("Question"), QStringLiteral("note"), {}), -1);
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(SupportMailTest, SubjectGetsTheProgramNameAndEmptyPartsAreLeftOut)
{
    // An empty subject gets the inquiry text with the program name at its end, while a given
    // subject keeps its words and gets " - ReserveStudy" added.
    EXPECT_EQ(SendSupportEMail({}, {}, {}), 0);
    EXPECT_EQ(mailArguments(), (QStringList{QStringLiteral("--subject"),
                                            QStringLiteral("Technical Support Inquiry: ReserveStudy"), kSupport}));
    // mailArguments() accepts exactly one recorded call, so the first mail has to go before the
    // second is sent.
    launcher.calls.clear();
    EXPECT_EQ(SendSupportEMail(QStringLiteral("Unexpected Error"), QStringLiteral("line 1\r\nline 2"),
                               gstrAppDir + QStringLiteral("x.log")),
              0);
    EXPECT_EQ(mailArguments(),
              (QStringList{QStringLiteral("--subject"), QStringLiteral("Unexpected Error - ReserveStudy"),
                           QStringLiteral("--body"), QStringLiteral("line 1\r\nline 2"), QStringLiteral("--attach"),
                           gstrAppDir + QStringLiteral("x.log"), kSupport}));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    // The busy pointer must be off again once the mail has been handed over.
    EXPECT_FALSE(services.desktop.busy);
}

TEST_F(SupportMailTest, NoPasswordGoesIntoAMail)
{
    // Both parts carry a password, and both values contain "secret", so one search covers subject
    // and body. In the body only the value up to the semicolon goes: PWD=topsecret; becomes PWD=;
    // and the neighbouring fields stay readable.
    SendSupportEMail(QStringLiteral("PWD=subjectsecret"), QStringLiteral("Connect: UID=sa;PWD=topsecret;Data Source=x"), {});
    const QString all = mailArguments().join(QLatin1Char('|'));
    EXPECT_FALSE(all.contains(QStringLiteral("secret"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("UID=sa;PWD=;Data Source=x"))) << all.toStdString();
}

TEST_F(SupportMailTest, AnImplausibleAddressOrAMailProgramThatFailsGivesTheFallbackMessage)
{
    for (const char* address : {"--help", "support@localhost", "a@example.org b@example.org"}) {
        SCOPED_TRACE(address);
        gstrTechSupportEmail = QString::fromLatin1(address);
        // Messages pile up over the rounds, and each round expects to find exactly one.
        services.messages.shown.clear();
        EXPECT_EQ(SendSupportEMail({}, {}, {}), -1);
        // The address is judged before the launcher is used, so text such as --help does not reach
        // the mail program.
        EXPECT_TRUE(launcher.calls.isEmpty());
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(services.messages.shown[0].prompt, supportFallback());
        EXPECT_EQ(services.messages.shown[0].style, vb::vbInformation);
        EXPECT_EQ(services.messages.shown[0].title, gstrMsgTitle);
    }
    gstrTechSupportEmail = kSupport;
    // Here the address is good and only the start fails. The user gets the same fallback text, but
    // one attempt is on record.
    RefusingLauncher refusing;
    os::setLauncher(&refusing);
    services.messages.shown.clear();
    EXPECT_EQ(SendSupportEMail({}, {}, {}), -1);
    EXPECT_EQ(refusing.calls.size(), 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, supportFallback());
    EXPECT_FALSE(services.desktop.busy);
}

TEST_F(SupportMailTest, TheSessionIsOpenedOncePerRunUntilLogoff)
{
    SendSupportEMail({}, {}, {});
    // gintReturn shows whether the send had to open the session: -1 for the first mail, 0 for the
    // second, which finds it open. MapiLogon() answers likewise, false while a session is open and
    // true again after MapiLogoff().
    EXPECT_EQ(gintReturn, -1);
    SendSupportEMail({}, {}, {});
    EXPECT_EQ(gintReturn, 0);
    EXPECT_EQ(launcher.calls.size(), 2);
    EXPECT_FALSE(MapiLogon());
    MapiLogoff();
    EXPECT_TRUE(MapiLogon());
}

// Starts each test as if the previous run had ended with an error: a log file exists and the last
// error text is set.
class TroubleReportTest : public SupportMailTest {
protected:
    void SetUp() override
    {
        SupportMailTest::SetUp();
        gstrErrorLogFile = gstrAppDir + gstrExeName + QStringLiteral("Error.log");
        // The file is closed when this local object goes out of scope, so the line is on disk
        // before the test body runs.
        QFile log(gstrErrorLogFile);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("Unexpected Error in MainMenu:Form_Load\r\n");
        // Longer than the line in the log, so the end of a report shows which of the two sources
        // was used.
        gstrLastError = QStringLiteral("Unexpected Error in MainMenu:Form_Load; Error: 13;  Type mismatch");
    }
    bool logExists() const { return QFileInfo::exists(gstrErrorLogFile); }
};

TEST_F(TroubleReportTest, WithoutASupportAddressNothingIsAskedAndTheLogStays)
{
    gstrTechSupportEmail.clear();
    EXPECT_FALSE(SubmitTroubleReport());
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(logExists());
}

TEST_F(TroubleReportTest, WithoutAnErrorLogNothingIsAskedOrSent)
{
    // An empty path and a path to a missing file count alike as no log. The stale error text is
    // cleared in both cases, although no question is asked.
    for (const QString& path : {QString(), gstrAppDir + QStringLiteral("missing.log")}) {
        gstrErrorLogFile = path;
        gstrLastError = QStringLiteral("old");
        EXPECT_FALSE(SubmitTroubleReport());
        EXPECT_TRUE(gstrLastError.isEmpty());
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST_F(TroubleReportTest, AnsweringNoDeletesTheLogSoTheQuestionIsNotAskedAgain)
{
    // One answer is enough, because No ends the report before the second message.
    services.messages.script({vb::vbNo});
    EXPECT_FALSE(SubmitTroubleReport());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("An error was detected the last time this application was run.\r\n"
                             "Would you like to submit a trouble report (an active internet connection is required)"));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton1);
    EXPECT_EQ(services.messages.shown[0].title, gstrMsgTitle);
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(gstrLastError.isEmpty());

    // With the log gone the second call returns before asking, so the count of messages stays at
    // one.
    EXPECT_FALSE(SubmitTroubleReport());
    EXPECT_EQ(services.messages.shown.size(), 1);
}

TEST_F(TroubleReportTest, AnsweringYesMailsTheReportWithTheLogAttached)
{
    // Puts a password into the error text, to show that the report is stripped of it just as a
    // plain support mail is.
    gstrLastError += QStringLiteral(" Connect: PWD=hunter2;UID=sa");
    // The first answer is for the question, the second for the notice that follows the hand-over.
    services.messages.script({vb::vbYes, vb::vbOK});
    EXPECT_TRUE(SubmitTroubleReport());
    // The error text is put into upper case at the end of the form, and the password value is
    // gone: PWD=hunter2; arrives as PWD=;.
    const QString body =
        QStringLiteral("NOTE: THIS REPORT SHOULD ALSO BE FORWARDED TO APPROPRIATE SUPPORT PERSONNEL\r\n\r\n"
                       "PLEASE FILL IN THE REQUESTED INFORMATION, BELOW\r\n\r\n"
                       "Please Enter the Priority of this problem (High, Medium or Low): _______\r\n\r\n"
                       "Type of Request: PROBLEM\r\n\r\n"
                       "Problem Description: <DESCRIBE THE PROBLEM HERE>\r\n\r\n"
                       "Describe what you were doing when the problem occurred: <DESCRIBE WHAT YOU WERE DOING HERE>\r\n\r\n"
                       "Add any additional comments here: <ADDITIONAL COMMENTS>\r\n\r\n"
                       "Error Message: UNEXPECTED ERROR IN MAINMENU:FORM_LOAD; ERROR: 13;  TYPE MISMATCH CONNECT: PWD=;UID=SA");
    EXPECT_EQ(mailArguments(), (QStringList{QStringLiteral("--subject"), QStringLiteral("Unexpected Error - ReserveStudy"),
                                            QStringLiteral("--body"), body, QStringLiteral("--attach"),
                                            gstrErrorLogFile, kSupport}));
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].prompt,
              QStringLiteral("Please press 'OK' after the message has been sent successfully."));
    EXPECT_EQ(services.messages.shown[1].style, vb::vbInformation | vb::vbOKOnly);
    // The log is deleted only on this path and after a No, which is what stops the question from
    // returning at the next start.
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(gstrLastError.isEmpty());
}

TEST_F(TroubleReportTest, AReportTheMailProgramDidNotTakeKeepsTheLogForTheNextStart)
{
    RefusingLauncher refusing;
    os::setLauncher(&refusing);
    services.messages.script({vb::vbYes, vb::vbOK});
    EXPECT_FALSE(SubmitTroubleReport());
    ASSERT_EQ(services.messages.shown.size(), 2) << "no claim that the message was sent";
    EXPECT_EQ(services.messages.shown[1].prompt, supportFallback());
    EXPECT_TRUE(logExists());
    // The text in memory is cleared even though the send failed; the log file alone carries the
    // error over to the next run.
    EXPECT_TRUE(gstrLastError.isEmpty());

    // The next start: the run before ended normally, so only the kept log holds the error.
    os::setLauncher(&launcher);
    // A new run starts without a session, so the one left by the failed attempt is closed first.
    MapiLogoff();
    services.messages.shown.clear();
    services.messages.script({vb::vbYes, vb::vbOK});
    EXPECT_TRUE(SubmitTroubleReport());
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].prompt,
              QStringLiteral("Please press 'OK' after the message has been sent successfully."));
    const QStringList arguments = mailArguments();
    // Seven entries are three options with their values plus the address, which makes index 3 the
    // body. The size is asserted first because the next check reads that index.
    ASSERT_EQ(arguments.size(), 7);
    // gstrLastError is empty by now, so the text comes from the log line: it ends at FORM_LOAD,
    // without the "Error: 13" part and without the line break.
    EXPECT_TRUE(arguments[3].endsWith(QStringLiteral("Error Message: UNEXPECTED ERROR IN MAINMENU:FORM_LOAD")))
        << arguments[3].toStdString();
    EXPECT_FALSE(logExists());
}

} // namespace
