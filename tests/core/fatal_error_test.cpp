/*
 * Checks how the program ends after an unexpected error or at the user's wish. Under the test
 * services the end is a thrown ProgramEnded, which the tests catch to read the exit code; the
 * messages, launcher calls and beeps are recorded by the fixture and compared afterwards. The
 * closers registered in SetUp count how often the databases and the data connection are closed.
 * The last test takes the desktop service away and lets a child process really exit.
 */
#include "CoreFixture.h"

#include "platform/forms/Form.h"

#include <QCoreApplication>
#include <QEvent>

using testing_support::CoreFixture;

namespace {

// The report as shown in the message box. Its line breaks, with the empty line before the last
// sentence, make the six log lines that the first test reads back from the end.
const QString kReport5 = QStringLiteral(
    "Unexpected Error in Module1:CalculateCurrentCost\r\n"
    "Error:  5;  Invalid procedure call or argument\r\n"
    "Terminating Reserve Study\r\n"
    "Record this error information and contact Tech Support\r\n\r\n"
    "Press 'OK' to display the Error Log before terminating, or press 'CANCEL' to terminate the application "
    "without viewing the log.");

class FatalErrorTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The closers only count, so a test can tell that each was called exactly once and not
        // merely that the program ended.
        SetDatabaseCloser(QStringLiteral("test"), [this] { ++databasesClosed; });
        SetDataConnectionCloser([this] { ++dataConnectionsClosed; });
    }
    void TearDown() override
    {
        // Both lambdas hold this fixture's address, so they are taken out before the fixture is
        // destroyed; a later report would otherwise call into a dead object.
        SetDatabaseCloser(QStringLiteral("test"), {});
        SetDataConnectionCloser({});
        CoreFixture::TearDown();
    }
    // Runs the report as a handler does, inside the catch block of the failing error.
    int reportError5()
    {
        // Two try blocks are needed. The report is given only the place and takes the error from
        // the handler that is running, so it must be called inside the inner catch. The
        // ProgramEnded it throws from there can only be caught by an outer try.
        try {
            try {
                vb::Raise(vb::errInvalidCall);
            } catch (const vb::VBError&) {
                ReportUnexpectedError(QStringLiteral("Module1:CalculateCurrentCost"));
            }
        } catch (const vb::ProgramEnded& ended) {
            return ended.exitCode;
        }
        ADD_FAILURE() << "the report returned";
        return -1;
    }
    int databasesClosed = 0;
    int dataConnectionsClosed = 0;
};

TEST_F(FatalErrorTest, CancelIsTheDefaultAndEndsWithoutTheLog)
{
    WriteLog(QStringLiteral("Form Loaded: MainMenu"));
    const int exitCode = reportError5();

    EXPECT_NE(exitCode, 0);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, kReport5);
    // The style adds up the Visual Basic message box flags: OK and Cancel (1), the critical icon
    // (0x10) and the second button, Cancel, as default (0x100).
    EXPECT_EQ(services.messages.shown[0].style, 0x111);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Main Menu"));
    EXPECT_TRUE(launcher.calls.isEmpty());
    EXPECT_EQ(databasesClosed, 1);
    EXPECT_EQ(dataConnectionsClosed, 1);

    // The report is the log's last entry: six lines, the last ending with ": " and the time.
    const QStringList lines = logLines();
    // The lines below are counted back from the end, so a shorter log must stop the test before it
    // indexes below zero.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[lines.size() - 6], QStringLiteral("Unexpected Error in Module1:CalculateCurrentCost"));
    EXPECT_EQ(lines[lines.size() - 5], QStringLiteral("Error:  5;  Invalid procedure call or argument"));
    EXPECT_EQ(lines[lines.size() - 2], QString());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Press 'OK' to display the Error Log")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" Elapsed: ")));

    // Nothing more reaches the log once the report closed it.
    WriteLog(QStringLiteral("Form Unloaded"));
    EXPECT_EQ(logLines(), lines);
}

TEST_F(FatalErrorTest, OkShowsTheNoticeOpensTheLogAndUnloadsEveryWindow)
{
    auto* first = new vb::Form(QStringLiteral("frmFirst"));
    auto* second = new vb::Form(QStringLiteral("frmSecond"));
    QList<QString> unloadOrder;
    // The name is copied into the lambda, so the handler need not ask a form that is already being
    // destroyed.
    for (vb::Form* f : {first, second})
        QObject::connect(f, &QObject::destroyed, [&unloadOrder, name = f->objectName()] { unloadOrder << name; });
    // OK is scripted for the report. The second message is only a notice, after which the log is
    // opened.
    services.messages.script({vb::vbOK});

    reportError5();

    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].prompt,
              QStringLiteral("Opening Error Log for viewing.\r\nBe sure to print the log for future reference."));
    EXPECT_EQ(services.messages.shown[1].style, vb::vbInformation);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].what, QStringLiteral("view"));
    EXPECT_EQ(launcher.calls[0].program, gstrAppDir + QStringLiteral("ReserveStudy.log"));
    // Unloaded forms are deleted through deferred delete events, which no event loop delivers
    // here. They are sent by hand before the forms are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vb::Form::loadedForms().isEmpty());
    // The form loaded last is unloaded first.
    EXPECT_EQ(unloadOrder, (QList<QString>{QStringLiteral("frmSecond"), QStringLiteral("frmFirst")}));

    // The next start finds the report and keeps its first two lines for the trouble report.
    StartNewLogRun();
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));
    EXPECT_TRUE(readLog().contains(QStringLiteral("Errors Found in Error Log \r\n")));
    // The two kept lines are joined with nothing between them.
    EXPECT_EQ(gstrLastError, QStringLiteral("Unexpected Error in Module1:CalculateCurrentCost"
                                            "Error:  5;  Invalid procedure call or argument"));
    EXPECT_TRUE(QFile::exists(gstrAppDir + QStringLiteral("ReserveStudyError.log")));
}

TEST_F(FatalErrorTest, ProviderFailureCodesKeepTheirSignAndText)
{
    // As a negative number, and as the unsigned code the data layer raises (0x80040E14).
    const struct {
        // A long has 64 bits here, so 0x80040E14 arrives as the positive 2147749396. Taken as a
        // signed 32-bit number it is 2147749396 - 4294967296 = -2147217900, which is what the
        // report must show.
        long number;
        const char* shown;
    } cases[] = {{-2147467259L, "\r\nError: -2147467259;  Unspecified error\r\n"},
                 {0x80040E14L, "\r\nError: -2147217900;  Unspecified error\r\n"}};
    for (const auto& c : cases) {
        // The messages of the case before are dropped, or shown[0] would still be the first case's
        // report.
        services.messages.shown.clear();
        try {
            // Here the error is passed in, so no handler needs to be running.
            ReportUnexpectedError(QStringLiteral("modOpenDatabases:OpenDataConnection"),
                                  vb::VBError(c.number, QStringLiteral("Unspecified error")));
        } catch (const vb::ProgramEnded&) {
        }
        ASSERT_FALSE(services.messages.shown.isEmpty());
        EXPECT_TRUE(services.messages.shown[0].prompt.contains(QLatin1String(c.shown))) << c.shown;
    }
}

TEST_F(FatalErrorTest, TerminatedByUserBeepsAndEnds)
{
    try {
        // A stop by the user is no failure: the exit code is 0, but the databases are still closed
        // before the end.
        TerminatedByUser(TerminateProgram);
        ADD_FAILURE() << "returned";
    } catch (const vb::ProgramEnded& ended) {
        EXPECT_EQ(ended.exitCode, 0);
    }
    EXPECT_EQ(services.desktop.beeps, 1);
    EXPECT_EQ(databasesClosed, 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, QStringLiteral("Program terminated by user"));
    EXPECT_EQ(services.messages.shown[0].style, 0x30);
}

TEST_F(FatalErrorTest, TerminatedByUserWithAnotherReasonIsAFatalError)
{
    try {
        // Any reason other than TerminateProgram, such as 7, goes to the fatal error report
        // instead, without the beep.
        TerminatedByUser(7);
    } catch (const vb::ProgramEnded&) {
    }
    EXPECT_EQ(services.desktop.beeps, 0);
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("Unexpected Error in TerminatedByUser\r\n")));
}

// The desktop end of the program really ends the process, with a failure status.
TEST_F(FatalErrorTest, TheReportEndsTheProcess)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, which matters once threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so nothing it records is visible here; the exit status
    // is what the test can check.
    EXPECT_EXIT(
        {
            vb::setDesktopService(nullptr);
            try {
                vb::Raise(vb::errOverflow);
            } catch (const vb::VBError&) {
                ReportUnexpectedError(QStringLiteral("Module1:rtnGenerate:3"));
            }
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
