// Every way the real program ends: each closes the databases and the log first and the process exits with its
// status (not a crash while the program-wide connections are torn down).
#include "core/InstalledProgram.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

struct EndCase {
    const char* name;
    const char* steps;
    int exitCode;
    const char* garbled; // a file of the program folder that is no database, or nullptr
};

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndTest, ExitsWithItsStatus)
{
    const EndCase& c = GetParam();
    testing_support::InstalledProgram installed;
    if (c.garbled) {
        QFile data(installed.path(QString::fromLatin1(c.garbled)));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
        data.write(QByteArray(4096, 'x'));
    }
    QProcess* p = installed.start(QString::fromLatin1(c.steps));
    ASSERT_TRUE(p->waitForFinished(60000)) << installed.log().toStdString();
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(p->exitCode(), c.exitCode) << errors.toStdString();
    // Every step was taken: the program ended where the steps end.
    EXPECT_EQ(errors.count(QStringLiteral("driver: ")), QString::fromLatin1(c.steps).count(QLatin1Char('|')) + 1)
        << errors.toStdString();
    // The log was closed whole, and the single-instance lock is given up.
    EXPECT_TRUE(installed.log().endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(QFile::exists(installed.path(QStringLiteral("ReserveStudy.lock"))));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ProgramEndTest,
    ::testing::Values(EndCase{"FileExit", "menu:mnuExit", 0, nullptr},
                      EndCase{"ToolbarExit", "toolbar:exit", 0, nullptr},
                      EndCase{"CloseBox", "close:MainMenu", 0, nullptr},
                      // The data database cannot be opened: the user declines to try again.
                      EndCase{"CancelAtTheDatabaseQuestion",
                              "answer:Respond 'OK' to try again=Cancel|answer:terminated by user=OK", 0,
                              "ReserveDB.mdb"},
                      // The control database cannot be opened: the fatal-error report, answered Cancel.
                      EndCase{"FatalErrorReport", "answer:Unexpected Error in=Cancel", 1, "ReserveStudy.CFG"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Under a umask that takes nothing away, what the program makes still gets its own mode: folders 0755, files
// 0644, and 0600 for the file of kept passwords.
TEST(ProgramFiles, HaveExplicitModesWhateverTheUmask)
{
    testing_support::InstalledProgram installed;
    QProcess* p = installed.start(QStringLiteral("menu:mnuExit"), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();

    const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7777; };
    const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                          QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions folder = file | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_EQ(mode(installed.path(QStringLiteral("ReserveStudy.log"))), file);
    int made = 0;
    QDirIterator it(installed.path(QStringLiteral("config")), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    for (; it.hasNext(); ++made) {
        const QString path = it.next();
        const QFileDevice::Permissions expected =
            QFileInfo(path).isDir() ? folder
            : it.fileName() == QStringLiteral("credentials")
                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                : file;
        EXPECT_EQ(mode(path), expected) << path.toStdString();
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(mode(installed.path(QStringLiteral("config"))), folder);
}

} // namespace
