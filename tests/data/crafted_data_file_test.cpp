// Data files a user may be handed, or find in a shared folder, crafted so that their data would end the program
// later: each is refused at the opening with a message naming what is wrong, and nothing in it is changed.
#include "VerifyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "support/TestServices.h"

#include "platform/db/Catalog.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace verify_fixture;

namespace {

// Damages a freshly seeded data file directly through SQLite and checks what OpenDataConnection
// then does with it. The fixture fills a control database and a data database in scratch files,
// sets the program's global settings to them and closes its own data connection before a test
// alters the file. One parametrised test takes a statement and the expected refusal from a table
// of cases; two more take away columns one by one and overwrite part of the file. The connections
// and settings are globals, so tearing down closes the connections and replaces the control ones
// with empty ones.
struct Crafted {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* sql;     // run on the shipped database, straight on the file
    const char* refusal; // what the message names
};

class CraftedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The control database comes first because its table and form definitions must be in place
        // before a test opens the data file.
        gcnControl = control.open();
        runSeedScript(gcnControl, QStringLiteral("resources/control/30_TableDefinitions.sql"));
        runSeedScript(gcnControl, QStringLiteral("resources/control/40_FormFieldsDisabled.sql"));
        gdbControl = gcnControl;
        gstrAppDir = control.folder();
        gstrExeName = QStringLiteral("ReserveStudy");
        // Must be set before the next two steps: the dialect is detected from this string and the
        // seeding connection opens with it.
        gstrConnectionString = scratch.connectionString();
        gintSQLDialect = DetectSQLDialect(gstrConnectionString);
        db::Connection shipped(gstrConnectionString);
        runSeedScript(shipped, QStringLiteral("resources/data/01-schema.sql"));
        runSeedScript(shipped, QStringLiteral("resources/data/02-rows.sql"));
        // Rows for the columns the cases change: a fiscal year and a component.
        shipped.Execute(QStringLiteral("INSERT INTO ReserveParameters (FYEndingDate, InterestRate, AssociationID) "
                                       "VALUES (#12/31/2011#, 0.02, 0)"));
        // An UPDATE that matches no row still succeeds in SQLite, so without a component here the
        // ID and Sequence cases would craft nothing.
        shipped.Execute(QStringLiteral("INSERT INTO ReserveStudy (AssociationID, Sequence, Component, ID) "
                                       "VALUES (0, 10, 'Roof', 1)"));
        // Closed so that the raw SQLite handle and the byte-level reads and writes work on a file
        // this connection no longer holds.
        shipped.Close();
    }
    void TearDown() override
    {
        // Also runs after a test that has closed the data connection itself, and after one that
        // stopped at a failed ASSERT with it still open.
        CloseDataConnection();
        gcnControl.Close();
        gcnControl = db::Connection();
        gdbControl = db::Connection();
    }
    // Goes around the program's own database layer. SQLite accepts text or an oversized number in
    // most typed columns, which is how 'two percent' gets into InterestRate. Several statements
    // may be passed in one string.
    void craft(const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(scratch.file()).constData(), &raw), SQLITE_OK);
        char* error = nullptr;
        // SQLite stops at the first failing statement and allocates a message; on success the
        // pointer stays null, hence the check before printing. The message is freed only after it
        // has been printed, and freeing null is harmless.
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(raw);
    }
    // Reads the whole file from disk. A file that cannot be opened gives an empty array, which
    // never equals a 32-byte digest.
    QByteArray fileHash() const
    {
        QFile f(scratch.file());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    testing_support::ServiceScope services;
    testing_support::SqliteScratch control{QStringLiteral("ReserveStudy.CFG")};
    testing_support::SqliteScratch scratch;
};

// Adds the case parameter to the shared fixture; the tests without a parameter use CraftedFile
// directly.
class CraftedDataFileTest : public CraftedFile, public ::testing::WithParamInterface<Crafted> {};

TEST_P(CraftedDataFileTest, IsRefusedWithAMessageAndLeftAsItWas)
{
    const Crafted& c = GetParam();
    craft(c.sql);
    // Taken after the crafting, so the reference is the altered file and any later difference
    // comes from the opening or closing.
    const QByteArray before = fileHash();
    // The reply is queued beforehand because the message appears while OpenDataConnection is still
    // running.
    services.messages.script({vb::vbOK});
    EXPECT_EQ(OpenDataConnection(), errUnusableDataFile);
    ASSERT_EQ(services.messages.shown.size(), 1);
    const QString prompt = services.messages.shown[0].prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("The database '") + scratch.file() +
                                  QStringLiteral("' cannot be used by this program: ")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.refusal))) << prompt.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
    // The connection lets go of the file before the second hash, so a write made on closing would
    // be noticed too.
    CloseDataConnection();
    EXPECT_EQ(fileHash(), before);
}

// 1,100 year tables, made in one statement list.
std::string manyYearTables()
{
    // One transaction around all the statements spares SQLite a separate commit for each of the
    // 1,100 tables.
    std::string sql = "BEGIN;";
    for (int year = 1900; year < 3000; ++year)
        sql += "CREATE TABLE \"" + std::to_string(year) + "Notes\" (Note TEXT(50));";
    return sql + "COMMIT;";
}
// Kept at namespace scope because the case stores only the pointer from c_str(); the string must
// live until the tests have run.
const std::string kManyYearTables = manyYearTables();

// The numeric cases sit just outside or far outside a column's range: 2147483648 is one more than
// the largest signed 32-bit value, and 1e18 is far above 32767. Renaming a column stands in for a
// missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedDataFileTest,
    ::testing::Values(
        Crafted{"AnIdOf2To31", "UPDATE Associations SET AssociationID = 2147483648",
                "the column AssociationID of the table Associations holds values that are not a 32-bit whole number"},
        Crafted{"AnIdOf2To63", "UPDATE ReserveStudy SET ID = 9223372036854775807",
                "the column ID of the table ReserveStudy holds values that are not a 32-bit whole number"},
        Crafted{"ASequenceOf1e18", "UPDATE ReserveStudy SET Sequence = 1e18",
                "the column Sequence of the table ReserveStudy holds values that are not a 16-bit whole number"},
        Crafted{"AFractionalId", "UPDATE ReserveStudy SET ID = 1.5",
                "the column ID of the table ReserveStudy holds values that are not a 32-bit whole number"},
        Crafted{"TextInANumberColumn", "UPDATE ReserveParameters SET InterestRate = 'two percent'",
                "the column InterestRate of the table ReserveParameters holds values that are not a number"},
        Crafted{"TextInAMoneyColumn", "UPDATE ReserveParameters SET ReserveBalance = 'lots'",
                "the column ReserveBalance of the table ReserveParameters holds values that are not an amount of money"},
        Crafted{"AnEmptyProgramRow", "DELETE FROM INIFile", "the table INIFile has no row"},
        Crafted{"AnOverflowingVersion", "UPDATE INIFile SET Version = '99999999.1.2'",
                "the version '99999999.1.2' in INIFile is no release number"},
        Crafted{"AVersionOfWords", "UPDATE INIFile SET Version = 'latest'",
                "the version 'latest' in INIFile is no release number"},
        Crafted{"AMissingColumn",
                "ALTER TABLE Associations RENAME COLUMN AssociationName TO Name",
                "the column AssociationName of the table Associations is missing"},
        Crafted{"TooManyYearTables", kManyYearTables.c_str(), "it has more than 996 year tables"}),
    [](const ::testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// Every column of the shipped tables and of a year's tables, taken away one at a time: the opening either
// puts it back (the upgrade adds it) or refuses the file naming it, so that no query of the program meets a
// missing column later.
TEST_F(CraftedFile, EveryMissingColumnIsRestoredOrRefusedAtTheOpening)
{
    // Copies made this way have the columns and rows of their source but no primary key or
    // indexes.
    craft("CREATE TABLE \"2011ReserveStudy\" AS SELECT * FROM ReserveStudy;"
          "CREATE TABLE \"2011ExpenseItems\" AS SELECT * FROM ExpenseItems;"
          "CREATE TABLE \"2011IncomeItems\" AS SELECT * FROM IncomeItems;");
    // Saved after the year tables are added, so each round starts again with them present.
    QByteArray shipped;
    {
        QFile f(scratch.file());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        shipped = f.readAll();
    }
    QList<std::pair<QString, QString>> columns;
    {
        db::Connection cn(gstrConnectionString);
        const db::Catalog catalog = cn.catalog();
        for (const QString& table : catalog.Tables())
            for (const db::ColumnDef& c : catalog.Columns(table)) columns.append({table, c.name});
        cn.Close();
    }
    // Guards against a catalog that lists few or no columns, with which the loop would prove
    // nothing.
    ASSERT_GT(columns.size(), 50);
    int refused = 0;
    for (const auto& [table, column] : columns) {
        SCOPED_TRACE((table + u'.' + column).toStdString());
        {
            // The entire file is put back because the previous round renamed a column and the
            // opening may have upgraded the file. The inner scope closes it, flushing the bytes
            // before SQLite opens it.
            QFile f(scratch.file());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(shipped);
        }
        // Renaming also works for key and indexed columns, which SQLite refuses to drop. A column
        // ID becomes IDGone, so a lookup of the old name fails.
        craft(QStringLiteral("ALTER TABLE \"%1\" RENAME COLUMN \"%2\" TO \"%2Gone\"").arg(table, column).toUtf8().constData());
        services.messages.shown.clear();
        // Queued in every round, although an opening that succeeds must show no message and leaves
        // the reply unused.
        services.messages.script({vb::vbOK});
        const long result = OpenDataConnection();
        if (result == 0) {
            EXPECT_TRUE(services.messages.shown.isEmpty());
            EXPECT_TRUE(gcnData.catalog().hasColumn(table, column)) << "opened without the column";
        } else {
            ++refused;
            EXPECT_EQ(result, errUnusableDataFile);
            ASSERT_EQ(services.messages.shown.size(), 1);
            const QString prompt = services.messages.shown[0].prompt;
            EXPECT_TRUE(prompt.contains(QStringLiteral("the column %1 of the table %2 is missing").arg(column, table)))
                << prompt.toStdString();
        }
        EXPECT_EQ(services.desktop.ends, 0);
        CloseDataConnection();
    }
    // Makes sure the refusal branch really ran for many columns instead of every round ending in a
    // successful opening.
    EXPECT_GT(refused, 30);
}

// A page of the file overwritten: the quick check finds it before any table is read or written.
TEST_F(CraftedFile, ACorruptPageIsRefused)
{
    // 20,000 random bytes give 40,000 hex characters, roughly ten pages of 4,096 bytes, so the
    // file has plenty of content pages behind its header.
    craft("CREATE TABLE Filler (Text TEXT); INSERT INTO Filler VALUES (hex(randomblob(20000)));");
    {
        QFile f(scratch.file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        ASSERT_GT(f.size(), 6 * pageSize);
        // Starts two pages before the end and overwrites one, leaving the last page and the file's
        // length as they were.
        f.seek(f.size() - 2 * pageSize);
        f.write(QByteArray(int(pageSize), '\x5a'));
    }
    services.messages.script({vb::vbOK});
    EXPECT_NE(OpenDataConnection(), 0);
    ASSERT_EQ(services.messages.shown.size(), 1);
    const QString prompt = services.messages.shown[0].prompt;
    // Either wording is accepted, since the damage may be reported by the check itself or as a
    // format error.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("The database file is damaged (")) ||
                prompt.contains(QStringLiteral("Unrecognized database format")))
        << prompt.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
}

} // namespace
