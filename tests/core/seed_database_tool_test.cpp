// The build tool that generates the shipped databases from seed scripts.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the seed_database executable as a separate process and checks what it leaves behind. Each
// test writes small SQL scripts into its own temporary directory, passes them to the tool as
// arguments, then judges the exit code, the stderr text and the files produced. Successful builds
// are opened through the db layer, so the checks cover the database as a client sees it.
const QString Tool = QStringLiteral(RS_TEST_BUILD_DIR "/seed_database");

class SeedTool : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QString script(const QString& name, const QByteArray& text) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The local QFile closes as the function returns, which flushes the text to disk before
        // the tool is started on it.
        return file.fileName();
    }

    // Runs the tool; returns its exit code and keeps what it wrote to stderr.
    int run(const QStringList& arguments)
    {
        QProcess process;
        process.start(Tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        errors = QString::fromUtf8(process.readAllStandardError());
        // A crash gives -1, so it can't be mistaken for the exit codes 0 and 1 that the tests
        // expect.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Deleted with its contents when the fixture is destroyed; gtest builds a new fixture for each
    // test, so outputs never carry over between tests.
    QTemporaryDir dir;
    QString errors;
};

// The first script inserts ID 40 from FIRST and the second adds STEP, 2, so 42 proves both the
// substitution and the script order. The semicolons, dashes and @FIRST@ inside the quoted name
// must survive unchanged, with the doubled quote read back as one.
TEST_F(SeedTool, RunsScriptsInOrderWithLiteralsAndDefinesIntact)
{
    const QString first = script(QStringLiteral("10_a.sql"), R"(-- a comment; with a semicolon
CREATE TABLE T (ID LONG, Name TEXT(255));
INSERT INTO T (ID, Name) VALUES (@FIRST@, 'a;b -- not a comment @FIRST@ it''s');
)");
    const QString second = script(QStringLiteral("20_b.sql"), "UPDATE T SET ID = ID + @STEP@");
    const QString output = path(QStringLiteral("out.mdb"));
    ASSERT_EQ(run({QStringLiteral("--output"), output, QStringLiteral("--define"), QStringLiteral("FIRST=40"),
                   QStringLiteral("--define"), QStringLiteral("STEP=2"), first, second}),
              0)
        << errors.toStdString();

    db::Connection cn(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + output);
    db::Recordset rs = cn.OpenRecordset(QStringLiteral("T"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 42);
    EXPECT_EQ(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("a;b -- not a comment @FIRST@ it's"));
    rs.Close();
    cn.Close();
}

TEST_F(SeedTool, FailuresNameTheScriptLineAndLeaveNoDatabase)
{
    const QString output = path(QStringLiteral("out.mdb"));
    const QString unknown = script(QStringLiteral("unknown.sql"), "CREATE TABLE T (ID LONG);\n\nINSERT INTO T VALUES (@NOPE@);");
    EXPECT_EQ(run({QStringLiteral("--output"), output, unknown}), 1);
    EXPECT_TRUE(errors.contains(QLatin1String("unknown.sql:3"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("@NOPE@"))) << errors.toStdString();

    // The CREATE TABLE is valid and the failure comes at the second statement, so the tool has to
    // clean up after work already begun.
    const QString broken = script(QStringLiteral("broken.sql"), "CREATE TABLE T (ID LONG);\nINSERT INTO Missing VALUES (1);");
    EXPECT_EQ(run({QStringLiteral("--output"), output, broken}), 1);
    EXPECT_TRUE(errors.contains(QLatin1String("broken.sql:2"))) << errors.toStdString();
    // Checked after both failed runs, since they share one output path.
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral(".part")));
}

TEST_F(SeedTool, PasswordIsNewForEachBuildAndNeverPrinted)
{
    const QString table = script(QStringLiteral("t.sql"), "CREATE TABLE T (ID LONG);");
    const QString output = path(QStringLiteral("out.CFG"));
    const QString settings = path(QStringLiteral("out.ini"));
    // The comma and semicolon are special in INI files: an unquoted comma would make QSettings
    // read a list, and toString() would then give an empty string.
    const QStringList arguments{QStringLiteral("--output"), output, QStringLiteral("--password-file"), settings,
                                QStringLiteral("--password-key"), QStringLiteral("Control/Password"),
                                QStringLiteral("--setting"), QStringLiteral("Web/Address=https://x.example/a,b;c"),
                                table};
    ASSERT_EQ(run(arguments), 0) << errors.toStdString();
    const QString password = QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Control/Password")).toString();
    EXPECT_EQ(password.size(), 8);
    EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Web/Address")).toString(),
              QStringLiteral("https://x.example/a,b;c"));
    // Readable by the installation's users, written by its owner only.
    EXPECT_EQ(QFileInfo(settings).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Opening throws when the password is refused, so reaching Close() shows that the stored
    // password fits the database.
    db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + output +
                   QStringLiteral(";JET OLEDB:Database Password=") + password)
        .Close();

    // The same arguments again: the build must succeed over the output and settings files left by
    // the first run.
    ASSERT_EQ(run(arguments), 0) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_NE(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Control/Password")).toString(), password);
}

} // namespace
