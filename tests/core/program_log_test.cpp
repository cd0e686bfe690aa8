/*
 * Checks the text log that WriteLog keeps, reading the file back after each run of messages. The
 * first message of a run also writes a header, looks through the log left by the previous run and
 * saves it as the crash log if it holds an error report; later messages add the time elapsed since
 * the one before. Files that stand for an earlier run must therefore be in place before the first
 * WriteLog. The tests share the fixture's clock, which starts at 9:00 on 15 December 2012, and the
 * program's globals for folder and last error.
 */
#include "CoreFixture.h"

#include <QFile>
#include <QFileInfo>

using testing_support::CoreFixture;

namespace {

// The fixed run of 50 blanks between a message's colon and its time.
const QString kGap(50, QLatin1Char(' '));

class ProgramLogTest : public CoreFixture {
protected:
    // Returns void because ASSERT_TRUE needs that; a failure leaves only this helper, not the
    // calling test. The bytes are on disk on return, as QFile closes in its destructor.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same to the caller.
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The name is appended directly, so gstrAppDir must end in a separator.
    QString crashLog() const { return gstrAppDir + QStringLiteral("ReserveStudyError.log"); }
};

TEST_F(ProgramLogTest, FirstStartInAFreshFolder)
{
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));
    setTime(9, 1, 5);
    WriteLog(QStringLiteral("Reserve Study"));

    const QString log = readLog();
    // Every line ends in CR LF.
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), log.count(QLatin1Char('\n')));
    const QStringList lines = logLines();
    // Four header lines, the start line and the two messages. The assertion stops the test before
    // an index could run past the list.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Program: ReserveStudy; Version: 1.00.0000; Date: 12/01/2012; Time: "));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("OS: Linux\t")));
    EXPECT_EQ(lines[2], QStringLiteral("Examining Error File: '") + LogFilePath() + QStringLiteral("'"));
    // With no previous log there is nothing to report, so neither of the "Errors Found" lines
    // appears.
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Log started: 12/15/2012"));
    EXPECT_EQ(lines[5], QStringLiteral("Form Loaded: SplashScreen: ") + kGap + LogTimeText(QTime(9, 0, 0)));
    // Elapsed counts from the previous message: 9:00:00 to 9:01:05 is 00:01:05. The first message
    // has no such part.
    EXPECT_EQ(lines[6], QStringLiteral("Reserve Study: ") + kGap + LogTimeText(QTime(9, 1, 5)) +
                            QStringLiteral(" Elapsed: 00:01:05"));
    // The other checks use LogTimeText on the expected side as well, so they would not notice it
    // dropping minutes or seconds; this one does.
    EXPECT_TRUE(LogTimeText(QTime(9, 1, 5)).contains(QStringLiteral("01:05")));
}

TEST_F(ProgramLogTest, TheHeaderCarriesTheProgramFilesTime)
{
    // The file must exist before the first message, since the header is written once. Without it
    // the line ends after "Time: ", as in the test above.
    writeFile(gstrAppDir + gstrExeName, "program");
    QFile exe(gstrAppDir + gstrExeName);
    // setFileTime works only on an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(exe.open(QIODevice::ReadWrite));
    ASSERT_TRUE(exe.setFileTime(QDateTime(QDate(2012, 12, 1), QTime(14, 30, 15)), QFileDevice::FileModificationTime));
    exe.close();
    WriteLog(QStringLiteral("x"));
    EXPECT_EQ(logLines()[0], QStringLiteral("Program: ReserveStudy; Version: 1.00.0000; Date: 12/01/2012; Time: ") +
                                 LogTimeText(QTime(14, 30, 15)));
}

TEST_F(ProgramLogTest, ElapsedTimeIsTakenFromTheTimesOfDay)
{
    // A negative difference gets one day added. From 23:59:50 to 0:00:10 is 10 - 86390 = -86380
    // seconds, plus 86400 gives 20; one second back gives 86399, which is 23:59:59.
    const struct {
        QTime before, after;
        const char* elapsed;
    } cases[] = {
        {QTime(9, 0, 0), QTime(9, 1, 5), "00:01:05"},
        {QTime(23, 59, 50), QTime(0, 0, 10), "00:00:20"},  // past midnight
        {QTime(8, 0, 0), QTime(7, 59, 59), "23:59:59"},    // the clock went back
        {QTime(10, 0, 0), QTime(10, 0, 0), "00:00:00"},
    };
    for (const auto& c : cases) {
        // Only the time of day moves and the date stays, so the midnight case cannot be solved by
        // comparing dates.
        services.clock.current.setTime(c.after);
        EXPECT_EQ(GetElapsedTime(c.before).toStdString(), c.elapsed);
    }
    // A message written at midnight is not taken for the first of the run.
    setTime(0, 0, 0);
    WriteLog(QStringLiteral("first"));
    setTime(0, 0, 10);
    WriteLog(QStringLiteral("second"));
    // Midnight is zero as a time of day, so it must not double as the mark for "nothing written
    // yet". If it did, the second message would start the log again and carry no elapsed time.
    EXPECT_EQ(readLog().count(QStringLiteral("Log started: ")), 1);
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral(" Elapsed: 00:00:10")));
}

TEST_F(ProgramLogTest, APreviousReportIsSavedAsTheCrashLog)
{
    // The words of the report's first line count in any letter case.
    const QByteArray previous = "Program: ReserveStudy; Version: 1.00.0000\r\n"
                                "Form Loaded: MainMenu: 09:00:00\r\n"
                                "unexpected error in Module1:rtnGenerate:3\r\n"
                                "Error:  6;  Overflow\r\n"
                                "Terminating Reserve Study\r\n"
                                "Record this error information and contact Tech Support\r\n";
    // Stands for the log of a run that ended in an error; the first WriteLog below examines it
    // before starting the new log.
    writeFile(LogFilePath(), previous);
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));

    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[2], QStringLiteral("Examining Error File: '") + LogFilePath() + QStringLiteral("'"));
    EXPECT_EQ(lines[3], QStringLiteral("Errors Found in Error Log "));
    EXPECT_EQ(lines[4], QStringLiteral("Copying '") + LogFilePath() + QStringLiteral("' to '") + crashLog() +
                            QStringLiteral("'"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], QStringLiteral("Log started: 12/15/2012"));
    // The whole old log is saved byte for byte, not just the report in it.
    EXPECT_EQ(readFile(crashLog()), previous);
    EXPECT_EQ(gstrErrorLogFile, crashLog());
    // The report line and the error line after it are joined with nothing between them, hence
    // "3Error:". The lines from "Terminating" on are left out.
    EXPECT_EQ(gstrLastError, QStringLiteral("unexpected error in Module1:rtnGenerate:3Error:  6;  Overflow"));
}

TEST_F(ProgramLogTest, APreviousLogWithoutReportLeavesAnEarlierCrashLog)
{
    writeFile(crashLog(), "an earlier run's report");
    writeFile(LogFilePath(), "Program: ReserveStudy\r\nForm Loaded: MainMenu: 09:00:00\r\n");
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));
    EXPECT_EQ(logLines()[3], QStringLiteral("No Errors Found in Error Log."));
    EXPECT_EQ(logLines()[4], QString());
    // The crash log is replaced only when a new report is found, so an older report outlives runs
    // that end normally.
    EXPECT_EQ(readFile(crashLog()), QByteArray("an earlier run's report"));
    EXPECT_TRUE(gstrLastError.isEmpty());
    EXPECT_TRUE(gstrErrorLogFile.isEmpty());
}

TEST_F(ProgramLogTest, ClosingAllFilesMidRunKeepsTheRunsLines)
{
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));
    WriteLog(QStringLiteral("Form Loaded: MainMenu"));
    const QStringList before = logLines();
    // This closes the log as well as the databases. The next message must reopen it and append,
    // without a new header and without examining its own run's lines as a previous log.
    CloseAllDatabases();
    setTime(9, 0, 30);
    WriteLog(QStringLiteral("Form Loaded: frmLogoff"));

    const QStringList after = logLines();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, before.size()), before);
    // The time of the last message survives the closing, so the elapsed part still counts from
    // 9:00:00.
    EXPECT_EQ(after.last(), QStringLiteral("Form Loaded: frmLogoff: ") + kGap + LogTimeText(QTime(9, 0, 30)) +
                                QStringLiteral(" Elapsed: 00:00:30"));
    EXPECT_EQ(readLog().count(QStringLiteral("Program: ")), 1);
    EXPECT_EQ(readLog().count(QStringLiteral("Log started: ")), 1);
}

TEST_F(ProgramLogTest, PasswordsNeverReachTheLog)
{
    // Only the value is cut out; the key and the parts around it stay, which keeps the line useful
    // for finding connection faults.
    WriteLog(QStringLiteral("Connecting: DRIVER={MariaDB};SERVER=db;UID=reserve;PWD=s3cret;OPTION=3"));
    WriteLog(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=Top Secret;Data Source=a.mdb"));
    // Covers lower case, blanks around the equals sign, a value that ends with the text, and a
    // semicolon inside braces. Cutting at the first semicolon would leave "colon}" in the log.
    WriteLog(QStringLiteral("ODBC: pwd = {semi;colon}; UID=x\r\nnext line password=last"));
    // The quoted forms the program's own connection strings use.
    WriteLog(QStringLiteral("Jet: Password=\"p;quoted\";Mode=Read"));
    // The doubled brace is part of the value, so the password runs on to the single closing brace
    // before ";SERVER".
    WriteLog(QStringLiteral("ODBC: PWD={a}}b;braced};SERVER=s"));
    const QString log = readLog();
    // Looks for pieces of the passwords, so one that was only partly removed is found too.
    for (const char* secret : {"s3cret", "Top Secret", "semi", "colon", "last", "quoted", "braced"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(log.contains(QStringLiteral("UID=reserve;PWD=;OPTION=3")));
    EXPECT_TRUE(log.contains(QStringLiteral("Database Password=;Data Source=a.mdb")));
    EXPECT_TRUE(log.contains(QStringLiteral("Password=;Mode=Read")));
    EXPECT_TRUE(log.contains(QStringLiteral("PWD=;SERVER=s")));
}

TEST_F(ProgramLogTest, AMessageWithLineBreaksEndsWithTheTimeOnItsLastLine)
{
    WriteLog(QStringLiteral("first line\r\nsecond line"));
    const QStringList lines = logLines();
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("first line"));
    // The time follows the end of the whole message; the lines before the last are written as they
    // are.
    EXPECT_EQ(lines.last(), QStringLiteral("second line: ") + kGap + LogTimeText(QTime(9, 0, 0)));
}

TEST_F(ProgramLogTest, AnUnwritableLogLosesTheMessageAndTriesAgain)
{
    // A folder stands where the log file should be.
    ASSERT_TRUE(QDir().mkpath(LogFilePath()));
    // The log cannot be opened here, and WriteLog must return without ending the program.
    WriteLog(QStringLiteral("lost"));
    ASSERT_TRUE(QDir().rmdir(LogFilePath()));
    WriteLog(QStringLiteral("kept"));
    EXPECT_FALSE(readLog().contains(QStringLiteral("lost")));
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("kept: ")));
    // The failed attempt does not count as the start of the run, so the header and start line come
    // with the first message that can be written.
    EXPECT_EQ(readLog().count(QStringLiteral("Log started: ")), 1);
}

// A link put where the log goes (by whoever can write the folder) is neither followed nor read: its target
// keeps its bytes, and the run's log is a file of its own in the link's place. The same for a link that
// points at nothing and for one made while the program runs.
TEST_F(ProgramLogTest, ALinkInTheLogsPlaceIsNotFollowed)
{
    const QString target = gstrAppDir + QStringLiteral("precious.txt");
    // The text holds a report line on purpose: if the link were read as the previous log, a crash
    // log would appear and gstrLastError would be set.
    const QByteArray kept = "unexpected error in Module1:Main\r\nsomeone else's file\r\n";
    writeFile(target, kept);
    ASSERT_TRUE(QFile::link(target, LogFilePath()));
    WriteLog(QStringLiteral("Form Loaded: SplashScreen"));
    EXPECT_EQ(readFile(target), kept);
    EXPECT_FALSE(QFileInfo(LogFilePath()).isSymLink());
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("Form Loaded: SplashScreen: ")));
    // The target was not taken for the previous run's report.
    EXPECT_FALSE(QFile::exists(crashLog()));
    EXPECT_TRUE(gstrLastError.isEmpty());

    // Mid-run, after the log was closed: the next message again writes a file of its own.
    CloseAllDatabases();
    // A link cannot be made over an existing file, so the log goes first.
    ASSERT_TRUE(QFile::remove(LogFilePath()));
    ASSERT_TRUE(QFile::link(gstrAppDir + QStringLiteral("nowhere"), LogFilePath()));
    WriteLog(QStringLiteral("after the link"));
    // Opening a dangling link for writing would create its target, so the target's absence shows
    // that the link was not followed.
    EXPECT_FALSE(QFileInfo::exists(gstrAppDir + QStringLiteral("nowhere")));
    EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("after the link: ")));
}

} // namespace
