// A run of the real program ended by a fatal signal: its log holds the report of an unexpected error, and the
// next start keeps that log as the crash log and offers the trouble report, as after the fatal-error report.
#include "core/InstalledProgram.h"

#include <QFile>
#include <csignal>
#include <sys/types.h>

namespace {

// Waits until the copy's start-up is over (the main window showed its default status).
bool startedUp(const testing_support::InstalledProgram& installed, QProcess* p)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && p->state() == QProcess::Running) {
        if (installed.log().contains(QStringLiteral("Loading Main Menu Screen"))) return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(SignalEnd, ARunEndedByAFatalSignalLeavesItsReportInTheLog)
{
    struct Case {
        int number;
        const char* text;
    };
    for (const Case& c : {Case{SIGSEGV, "Segmentation fault"}, Case{SIGABRT, "Aborted"}, Case{SIGBUS, "Bus error"},
                          Case{SIGFPE, "Arithmetic exception"}, Case{SIGILL, "Illegal instruction"}}) {
        SCOPED_TRACE(c.text);
        testing_support::InstalledProgram installed;
        QProcess* p = installed.start();
        ASSERT_TRUE(startedUp(installed, p)) << installed.log().toStdString();
        ::kill(pid_t(p->processId()), c.number);
        ASSERT_TRUE(p->waitForFinished(20000));
        // The signal still ends the process, as it would without the report.
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        const QString log = installed.log();
        const QString expected = QStringLiteral("\r\nUnexpected Error in ReserveStudy:Signal\r\nError:  %1;  %2 (the program "
                                                "was ended by the signal ")
                                     .arg(c.number)
                                     .arg(QString::fromLatin1(c.text));
        EXPECT_TRUE(log.contains(expected)) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral(")\r\nTerminating Reserve Study\r\n"))) << log.toStdString();
    }
}

TEST(SignalEnd, TheNextStartOffersTheTroubleReport)
{
    testing_support::InstalledProgram installed;
    QProcess* first = installed.start();
    ASSERT_TRUE(startedUp(installed, first)) << installed.log().toStdString();
    ::kill(pid_t(first->processId()), SIGSEGV);
    ASSERT_TRUE(first->waitForFinished(20000));

    // The next start (the lock the ended run left is taken over) asks; No, then Exit.
    QProcess* next = installed.start(QStringLiteral("answer:An error was detected the last time=No|menu:mnuExit"));
    ASSERT_TRUE(next->waitForFinished(60000)) << installed.log().toStdString();
    const QString steps = QString::fromLocal8Bit(next->readAllStandardError());
    EXPECT_TRUE(steps.contains(QStringLiteral("driver: answer:An error was detected"))) << steps.toStdString();
    EXPECT_EQ(next->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next->exitCode(), 0);
    const QString log = installed.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Errors Found in Error Log \r\n"))) << log.toStdString();
    // Declined: the crash log is not kept for a later start.
    EXPECT_FALSE(QFile::exists(installed.path(QStringLiteral("ReserveStudyError.log"))));
}

} // namespace
