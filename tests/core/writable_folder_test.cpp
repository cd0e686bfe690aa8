// Where the program's files go: the program folder while its user can write it, else the user's data folder,
// seeded from the program folder. The unwritable folder is real: modes 0555/0444, and the test runs as the
// unprivileged user nobody while it looks (root may write anywhere).
#include "core/CoreFixture.h"
#include "data/data.h"
#include "support/OtherUser.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::CoreFixture;

namespace {

using testing_support::AsOtherUser;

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

// An installed program folder (<prefix>/lib/reservestudy/ with <prefix>/bin/reservestudy leading to the program)
// is never written, even by a user who could (root); a copy of it without the launcher is a user's folder again.
TEST_F(WritableFolderTest, AnInstalledProgramFolderIsNeverWrittenWhoeverRunsIt)
{
    const QString prefix = folder.path() + QStringLiteral("/prefix");
    const QString installed = prefix + QStringLiteral("/lib/reservestudy/");
    ASSERT_TRUE(QDir().mkpath(installed));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    for (const char* name : {"ReserveStudy", "ReserveStudy.CFG", "ReserveDB.mdb"})
        write(installed + QLatin1String(name), "shipped");
    ASSERT_TRUE(QFile::link(QStringLiteral("../lib/reservestudy/ReserveStudy"),
                            prefix + QStringLiteral("/bin/reservestudy")));
    const auto entries = [&] { return QDir(installed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList before = entries();

    gstrAppDir = installed;
    ForgetWritableFolder();
    EXPECT_TRUE(IsInstalledProgramFolder(installed));
    ASSERT_TRUE(WritingInUserDataFolder()) << "the installed folder can be written here, and must not be";
    const QString mine = userData + QStringLiteral("/ReserveStudy/");
    EXPECT_EQ(WritableFolder(), mine);
    EXPECT_EQ(WritableCopy(QStringLiteral("ReserveStudy.CFG")), mine + QStringLiteral("ReserveStudy.CFG"));
    WriteLog(QStringLiteral("hello"));
    EXPECT_EQ(LogFilePath(), mine + QStringLiteral("ReserveStudy.log"));
    CloseAllDatabases();
    EXPECT_EQ(entries(), before) << "nothing written in the installed folder";

    // Not the installation's layout: the same folder elsewhere, a launcher that leads to another program, and a
    // launcher that is a file rather than a link.
    const QString copy = folder.path() + QStringLiteral("/copy/reservestudy/");
    ASSERT_TRUE(QDir().mkpath(copy));
    write(copy + QStringLiteral("ReserveStudy"), "shipped");
    EXPECT_FALSE(IsInstalledProgramFolder(copy));
    EXPECT_FALSE(IsInstalledProgramFolder(program));
    ASSERT_TRUE(QFile::remove(prefix + QStringLiteral("/bin/reservestudy")));
    ASSERT_TRUE(QFile::link(copy + QStringLiteral("ReserveStudy"), prefix + QStringLiteral("/bin/reservestudy")));
    EXPECT_FALSE(IsInstalledProgramFolder(installed));
    ASSERT_TRUE(QFile::remove(prefix + QStringLiteral("/bin/reservestudy")));
    write(prefix + QStringLiteral("/bin/reservestudy"), "script");
    EXPECT_FALSE(IsInstalledProgramFolder(installed));
}

// A program folder copied with its control database: the stored connection naming the original folder's own
// ReserveDB.mdb opens the copy's own, so two copies never share one file; other stored databases stay as stored.
TEST_F(WritableFolderTest, ACopiedProgramFolderOpensItsOwnDefaultDatabase)
{
    const QString original = folder.path() + QStringLiteral("/original/");
    const QString shared = folder.path() + QStringLiteral("/shared/");
    for (const QString& f : {original, shared}) ASSERT_TRUE(QDir().mkpath(f));
    for (const char* name : {"ReserveStudy", "ReserveStudy.CFG", "ReserveDB.mdb", "Other.mdb"})
        write(original + QLatin1String(name), "original");
    write(program + QStringLiteral("ReserveStudy"), "copy");
    write(shared + QStringLiteral("ReserveDB.mdb"), "shared");
    const QString stored = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                                          "Data Source=%1;Mode=ReadWrite");
    EXPECT_EQ(RedirectDataSource(stored.arg(original + QStringLiteral("ReserveDB.mdb"))),
              stored.arg(program + QStringLiteral("ReserveDB.mdb")));
    EXPECT_TRUE(readLog().contains(QStringLiteral("belongs to the program folder '") + original));
    for (const QString& kept : {original + QStringLiteral("Other.mdb"), shared + QStringLiteral("ReserveDB.mdb"),
                                program + QStringLiteral("ReserveDB.mdb")})
        EXPECT_EQ(RedirectDataSource(stored.arg(kept)), stored.arg(kept)) << qPrintable(kept);

    // Installed read-only, the copy's own database is the user's copy of it.
    makeProgramFolderReadOnly();
    AsOtherUser nobody;
    ForgetWritableFolder();
    EXPECT_EQ(RedirectDataSource(stored.arg(original + QStringLiteral("ReserveDB.mdb"))),
              stored.arg(userData + QStringLiteral("/ReserveStudy/ReserveDB.mdb")));
    CloseAllDatabases();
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

// A control database that may only be read in a folder that can be written: the files stay in the program
// folder (the control database opened where it is), nothing is copied and nothing is told at the start.
TEST_F(WritableFolderTest, AReadOnlyControlDatabaseInAWritableFolderStaysWhereItIs)
{
    ::chmod(QFile::encodeName(program).constData(), 0777);
    ::chmod(QFile::encodeName(program + QStringLiteral("ReserveStudy.CFG")).constData(), 0444);
    AsOtherUser nobody;
    CheckWritableFolder();
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_FALSE(WritingInUserDataFolder());
    EXPECT_EQ(WritableFolder(), program);
    EXPECT_EQ(WritableCopy(QStringLiteral("ReserveStudy.CFG")), program + QStringLiteral("ReserveStudy.CFG"));
    EXPECT_EQ(RedirectShippedFile(program + QStringLiteral("ReserveDB.mdb")), program + QStringLiteral("ReserveDB.mdb"));
    EXPECT_TRUE(QDir(userData).isEmpty());
}

// The files moving from a program folder that can no longer be written to the user's data folder, and back once
// it can be written again, are each told once, naming both folders; the starts in between say nothing.
TEST_F(WritableFolderTest, EachMoveOfTheFilesBetweenTheFoldersIsToldOnce)
{
    const QString mine = userData + QStringLiteral("/ReserveStudy/");
    const auto start = [&] {
        services.messages.shown.clear();
        ForgetWritableFolder();
        AsOtherUser nobody;
        CheckWritableFolder();
        const QString folderInUse = WritableFolder();
        WritableCopy(QStringLiteral("ReserveStudy.CFG"));
        CloseAllDatabases();
        return std::make_pair(folderInUse, services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt);
    };
    ::chmod(QFile::encodeName(program).constData(), 0777);
    EXPECT_EQ(start(), std::make_pair(program, QString()));

    makeProgramFolderReadOnly();
    auto [moved, told] = start();
    EXPECT_EQ(moved, mine);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The program folder '") + program + QStringLiteral("' cannot be written (")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("keeps its files in '") + mine + QStringLiteral("' from now on"))) << told.toStdString();
    write(mine + QStringLiteral("ReserveStudy.CFG"), "saved while the program folder could not be written");
    EXPECT_EQ(start(), std::make_pair(mine, QString()));

    ::chmod(QFile::encodeName(program).constData(), 0777);
    std::tie(moved, told) = start();
    EXPECT_EQ(moved, program);
    EXPECT_TRUE(told.contains(QStringLiteral("keeps its files in the program folder '") + program + QStringLiteral("' again")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("stay in '") + mine + QStringLiteral("'"))) << told.toStdString();
    EXPECT_EQ(start(), std::make_pair(program, QString()));
    EXPECT_EQ(read(mine + QStringLiteral("ReserveStudy.CFG")), QByteArray("saved while the program folder could not be written"));
}
