// Every way the real program ends: each closes the databases and the log first and the process exits with its
// status (not a crash while the program-wide connections are torn down).
#include "core/InstalledProgram.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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

// What the program makes for its user follows the user's umask (files 0666 and folders 0777 less the umask),
// and the file of kept passwords is 0600 whatever it is. Under umask 077 another local user reads none of it.
TEST(ProgramFiles, FollowTheUsersUmask)
{
    const auto mode = [](const QString& path) { return int(QFileInfo(path).permissions() & 0x7777); };
    // Qt's flags: owner 0x4000/0x2000/0x1000 (and the same for "user" 0x400/...), group 0x40..., others 0x4...
    const auto qtMode = [](int octal) {
        int p = 0;
        if (octal & 0400) p |= 0x4400;
        if (octal & 0200) p |= 0x2200;
        if (octal & 0100) p |= 0x1100;
        if (octal & 0040) p |= 0x0040;
        if (octal & 0020) p |= 0x0020;
        if (octal & 0010) p |= 0x0010;
        if (octal & 0004) p |= 0x0004;
        if (octal & 0002) p |= 0x0002;
        if (octal & 0001) p |= 0x0001;
        return p;
    };
    for (const int umask : {022, 077, 027}) {
        SCOPED_TRACE(umask);
        testing_support::InstalledProgram installed;
        // The program folder itself is open to others, as an installation is: only the files' own modes count.
        ::chmod(QFile::encodeName(installed.folder.path()).constData(), 0755);
        QProcess* p = installed.start(QStringLiteral("menu:mnuExit"), umask);
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();

        EXPECT_EQ(mode(installed.path(QStringLiteral("ReserveStudy.log"))), qtMode(0666 & ~umask));
        int made = 0;
        QDirIterator it(installed.path(QStringLiteral("config")), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        for (; it.hasNext(); ++made) {
            const QString path = it.next();
            const int expected = QFileInfo(path).isDir()                          ? qtMode(0777 & ~umask)
                                 : it.fileName() == QStringLiteral("credentials") ? qtMode(0600)
                                                                                  : qtMode(0666 & ~umask);
            EXPECT_EQ(mode(path), expected) << path.toStdString();
        }
        EXPECT_GT(made, 0);
        EXPECT_EQ(mode(installed.path(QStringLiteral("config"))), qtMode(0777 & ~umask));

        if (umask != 077) continue;
        // Another local user cannot read the log or the settings.
        QDirIterator files(installed.path(QStringLiteral("config")), QDir::Files, QDirIterator::Subdirectories);
        QStringList paths{installed.path(QStringLiteral("ReserveStudy.log"))};
        while (files.hasNext()) paths << files.next();
        for (const QString& path : paths) {
            QProcess other;
            other.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                    QStringLiteral("--clear-groups"), QStringLiteral("cat"), path});
            ASSERT_TRUE(other.waitForFinished(10000));
            EXPECT_NE(other.exitCode(), 0) << path.toStdString();
            EXPECT_TRUE(other.readAllStandardOutput().isEmpty()) << path.toStdString();
        }
    }
}

} // namespace
