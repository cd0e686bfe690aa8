// Where the program's files go: the program folder while its user can write it, else the user's data folder,
// seeded from the program folder. The unwritable folder is real: modes 0555/0444, and the test runs as the
// unprivileged user nobody while it looks (root may write anywhere).
#include "core/CoreFixture.h"
#include "data/data.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::CoreFixture;

namespace {

// Runs the scope as the user nobody when the test runs as root; the modes alone stop any other user.
class AsOtherUser {
public:
    AsOtherUser()
    {
        if (::geteuid() != 0) return;
        EXPECT_EQ(::setegid(65534), 0);
        EXPECT_EQ(::seteuid(65534), 0);
        switched = true;
    }
    ~AsOtherUser()
    {
        if (!switched) return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
    bool switched = false;
};

class WritableFolderTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        program = folder.path() + QStringLiteral("/program/");
        userData = folder.path() + QStringLiteral("/data");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(userData));
        ::chmod(QFile::encodeName(userData).constData(), 0777);
        write(program + QStringLiteral("ReserveStudy.CFG"), "control");
        write(program + QStringLiteral("ReserveDB.mdb"), "data");
        environment.set("XDG_DATA_HOME", userData);
        gstrAppDir = program;
        ForgetWritableFolder();
    }
    void TearDown() override
    {
        CloseAllDatabases();
        ::chmod(QFile::encodeName(program).constData(), 0755);
        ForgetWritableFolder();
        CoreFixture::TearDown();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void makeProgramFolderReadOnly()
    {
        for (const char* name : {"ReserveStudy.CFG", "ReserveDB.mdb"})
            ::chmod(QFile::encodeName(program + QLatin1String(name)).constData(), 0444);
        ::chmod(QFile::encodeName(program).constData(), 0555);
    }

    QString program;
    QString userData;
    struct Environment {
        void set(const char* name, const QString& value)
        {
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value.toLocal8Bit());
        }
        ~Environment()
        {
            for (const auto& [name, value, wasSet] : saved)
                wasSet ? qputenv(name, value) : qunsetenv(name);
        }
        QList<std::tuple<const char*, QByteArray, bool>> saved;
    } environment;
};

} // namespace

TEST_F(WritableFolderTest, AWritableProgramFolderKeepsEverything)
{
    EXPECT_FALSE(WritingInUserDataFolder());
    EXPECT_EQ(WritableFolder(), program);
    EXPECT_EQ(WritableCopy(QStringLiteral("ReserveStudy.CFG")), program + QStringLiteral("ReserveStudy.CFG"));
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + program +
                       QStringLiteral("ReserveDB.mdb;Mode=ReadWrite");
    EXPECT_EQ(RedirectDataSource(cs), cs);
    WriteLog(QStringLiteral("hello"));
    EXPECT_EQ(LogFilePath(), program + QStringLiteral("ReserveStudy.log"));
    EXPECT_FALSE(readLog().contains(QStringLiteral("Files: ")));
    EXPECT_TRUE(QDir(userData).isEmpty());
}

TEST_F(WritableFolderTest, AReadOnlyProgramFolderPutsTheFilesInTheUsersDataFolder)
{
    makeProgramFolderReadOnly();
    const QString mine = userData + QStringLiteral("/ReserveStudy/");
    {
        AsOtherUser nobody;
        ASSERT_TRUE(WritingInUserDataFolder());
        EXPECT_EQ(WritableFolder(), mine);
        EXPECT_EQ(UpdatesFolder(), mine + QStringLiteral("Updates/"));
        EXPECT_EQ(CrashLogFilePath(), mine + QStringLiteral("ReserveStudyError.log"));

        // The log, with the folder in use named after the system line.
        WriteLog(QStringLiteral("hello"));
        EXPECT_EQ(LogFilePath(), mine + QStringLiteral("ReserveStudy.log"));
        const QStringList lines = logLines();
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[2], QStringLiteral("Files: '") + mine + QStringLiteral("' (the program folder '") + program +
                                QStringLiteral("' cannot be written)"));

        // The control database is copied at its first use, and the copy is the user's to write.
        const QString control = WritableCopy(QStringLiteral("ReserveStudy.CFG"));
        EXPECT_EQ(control, mine + QStringLiteral("ReserveStudy.CFG"));
        EXPECT_EQ(read(control), QByteArray("control"));
        EXPECT_TRUE(QFileInfo(control).isWritable());
        // A later start keeps the user's copy as it is.
        write(control, "changed");
        EXPECT_EQ(read(WritableCopy(QStringLiteral("ReserveStudy.CFG"))), QByteArray("changed"));

        // A stored connection naming the program folder's database opens the user's copy; others stay.
        const QString shipped = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                                               "Data Source=%1;Mode=ReadWrite");
        EXPECT_EQ(RedirectDataSource(shipped.arg(program + QStringLiteral("ReserveDB.mdb"))),
                  shipped.arg(mine + QStringLiteral("ReserveDB.mdb")));
        EXPECT_EQ(read(mine + QStringLiteral("ReserveDB.mdb")), QByteArray("data"));
        for (const QString& other : {shipped.arg(folder.path() + QStringLiteral("/elsewhere.mdb")),
                                     QStringLiteral("DRIVER={MariaDB};SERVER=db;DATABASE=") + program}) {
            EXPECT_EQ(RedirectDataSource(other), other);
        }
        // A file chosen in the program folder is the user's copy too.
        EXPECT_EQ(RedirectShippedFile(program + QStringLiteral("ReserveDB.mdb")), mine + QStringLiteral("ReserveDB.mdb"));
        EXPECT_EQ(RedirectShippedFile(QStringLiteral("/srv/share/ReserveDB.mdb")), QStringLiteral("/srv/share/ReserveDB.mdb"));
        CloseAllDatabases();
    }
    EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing written in the program folder";
}

// A kill between making a scratch file and removing it leaves the file: the probe of a folder's write access
// and the copy of a shipped file into the user's data folder. The next start removes them, and nothing else.
TEST_F(WritableFolderTest, WhatAKilledStartLeftIsRemovedAtTheNextStart)
{
    makeProgramFolderReadOnly();
    const QString mine = userData + QStringLiteral("/ReserveStudy/");
    ASSERT_TRUE(QDir().mkpath(mine));
    ::chmod(QFile::encodeName(mine).constData(), 0777);
    for (const QString& left :
         {mine + QStringLiteral(".write-probe-a1B2c3"), mine + QStringLiteral(".ReserveStudy.CFG.partial")})
        write(left, QByteArray(4096, '\0'));
    write(mine + QStringLiteral("ReserveStudy.CFG"), "the user's copy");
    write(mine + QStringLiteral(".write-probe-kept"), "not a probe's name");
    {
        AsOtherUser nobody;
        ASSERT_TRUE(WritingInUserDataFolder());
        EXPECT_EQ(read(WritableCopy(QStringLiteral("ReserveStudy.CFG"))), QByteArray("the user's copy"));
        CloseAllDatabases();
    }
    EXPECT_EQ(QDir(mine).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".write-probe-kept"), QStringLiteral("ReserveStudy.CFG")}));

    // In a writable program folder the same.
    ::chmod(QFile::encodeName(program).constData(), 0755);
    write(program + QStringLiteral(".write-probe-XyZ789"), QByteArray(65536, '\0'));
    ForgetWritableFolder();
    EXPECT_FALSE(WritingInUserDataFolder());
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral(".write-probe-XyZ789")));
}
