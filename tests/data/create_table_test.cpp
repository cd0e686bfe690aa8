// Building tables from the control database's TableDefinitions rows.
#include "VerifyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace verify_fixture;

namespace {

// Feeds definition rows into a control database and checks the tables that CreateTable builds from
// them in a separate data database. The rows reach CreateTable through the global gcnControl,
// while the target connection is passed as an argument, so both must be open before a call. The
// tests cover a full build, a table that already exists, and definitions that cannot be used.
// Results are read back through the catalog and by inserting rows, not from the return value
// alone.
class CreateTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gcnControl = control.open();
        gstrConnectionString = scratch.connectionString();
        gintSQLDialect = DetectSQLDialect(gstrConnectionString);
        data = scratch.open();
        // Only the table is made here; each test adds its own definition rows before calling
        // CreateTable.
        createDefinitionsTable(gcnControl);
    }
    void TearDown() override
    {
        data.Close();
        gcnControl.Close();
        gcnControl = db::Connection();
    }

    testing_support::ServiceScope services;
    testing_support::SqliteScratch control{QStringLiteral("ReserveStudy.CFG")};
    testing_support::SqliteScratch scratch;
    db::Connection data;
};

TEST_F(CreateTableTest, BuildsFieldsKeyAndIndexesFromTheActiveRows)
{
    const QVariant none;
    // After the type and size come the index code and the sequence. Code 1 puts Year and Owner in
    // the key, 3 makes a unique index, 2 and 7 plain ones, and 0 none. Retired and OtherLink share
    // sequence 6, which causes no clash because neither becomes a field.
    addDefinitions(gcnControl,
                   {
                       // Stored out of order: the fields follow FieldSequence.
                       {"Widgets", "Label", 10, 255, 0, 2},
                       {"Widgets", "Year", 8, none, 1, 0},
                       {"Widgets", "Owner", 4, none, 1, 1},
                       {"Widgets", "AssociationName", 10, 40, 3, 3},
                       {"Widgets", "Amount", 5, none, 2, 4},
                       {"Widgets", "Memo", 10, none, 7, 5},
                       {"Widgets", "Retired", 4, none, 3, 6, false, false},  // inactive: invisible
                       {"Widgets", "OtherLink", 4, none, 2, 6, true, true},  // link-only: no field
                       {"Gadgets", "Name", 10, 20, 0, 0},                    // another table's row
                   });

    EXPECT_TRUE(CreateTable(data, QStringLiteral("Widgets")));

    const db::TableDef t = data.catalog().Table(QStringLiteral("Widgets"));
    QStringList names;
    for (const auto& c : t.columns)
        names << c.name;
    // Label was stored first but has sequence 2, so it comes third, after Year (0) and Owner (1).
    EXPECT_EQ(names, QStringList({"Year", "Owner", "Label", "AssociationName", "Amount", "Memo"}));
    EXPECT_EQ(t.columns.at(0).type, db::ColumnType::DateTime);
    EXPECT_EQ(t.columns.at(1).type, db::ColumnType::Integer32);
    EXPECT_EQ(t.columns.at(2).type, db::ColumnType::Text);
    EXPECT_EQ(t.columns.at(2).size, 255);
    EXPECT_EQ(t.columns.at(3).size, 40);
    EXPECT_EQ(t.columns.at(4).type, db::ColumnType::Currency);
    EXPECT_EQ(data.catalog().PrimaryKey(QStringLiteral("Widgets")), QStringList({"Year", "Owner"}));

    // QMap sorts by name, so the check does not depend on the order in which the catalog lists
    // indexes. Capitals sort before small letters, which puts PrimaryKey first.
    QMap<QString, db::IndexDef> byName;
    for (const auto& i : t.indexes)
        byName.insert(i.name, i);
    EXPECT_EQ(byName.keys(), QStringList({"PrimaryKey", "idxAmount", "idxAssociationName", "idxMemo"}));
    EXPECT_TRUE(byName["idxAssociationName"].unique);
    EXPECT_FALSE(byName["idxAssociationName"].primary);
    EXPECT_FALSE(byName["idxAmount"].unique);
    EXPECT_FALSE(byName["idxMemo"].unique);
    EXPECT_FALSE(byName["idxMemo"].primary);

    // Text fields accept the empty string and other fields Null; a key column is NOT NULL.
    insert(data, "Widgets", {"Year", "Owner", "Label"}, {QDateTime(QDate(2011, 12, 31), QTime()), 1, QString("")});
    EXPECT_EQ(data.ExecuteScalar(QStringLiteral("SELECT Label FROM Widgets")).toString(), QString(""));
    // Needed beside the line above, because comparing QStrings does not tell null from empty.
    EXPECT_FALSE(data.ExecuteScalar(QStringLiteral("SELECT Label FROM Widgets")).isNull());
    EXPECT_TRUE(data.ExecuteScalar(QStringLiteral("SELECT Amount FROM Widgets")).isNull());
    // The year is new, so the missing Owner is what must be rejected, not a duplicate key; the
    // next insert leaves out Year in the same way.
    EXPECT_THROW(insert(data, "Widgets", {"Year", "Label"}, {QDateTime(QDate(2012, 12, 31), QTime()), "no owner"}),
                 vb::VBError);
    EXPECT_THROW(insert(data, "Widgets", {"Owner", "Label"}, {2, "no year"}), vb::VBError);
}

TEST_F(CreateTableTest, LeavesAnExistingTableAndMakesNoKeyWithoutKeyRows)
{
    addDefinitions(gcnControl, {{"Plain", "Name", 10, 30, 0, 0}, {"Plain", "Size", 3, QVariant(), 0, 1}});

    EXPECT_TRUE(CreateTable(data, QStringLiteral("Plain")));
    EXPECT_TRUE(data.catalog().PrimaryKey(QStringLiteral("Plain")).isEmpty());
    EXPECT_TRUE(data.catalog().Indexes(QStringLiteral("Plain")).isEmpty());

    insert(data, "Plain", {"Name"}, {"kept"});
    // A third active definition arrives after the table exists. CreateTable must still return
    // true, yet the table keeps its two columns and its row.
    addDefinitions(gcnControl, {{"Plain", "Extra", 4, QVariant(), 1, 2}});
    EXPECT_TRUE(CreateTable(data, QStringLiteral("Plain")));
    EXPECT_EQ(data.catalog().Columns(QStringLiteral("Plain")).size(), 2);
    EXPECT_EQ(data.ExecuteScalar(QStringLiteral("SELECT Name FROM Plain")).toString(), QString("kept"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// Definitions the table cannot be built from end in the fatal-error report, and nothing is created.
TEST_F(CreateTableTest, UnusableDefinitionsAreUnexpectedErrors)
{
    struct Case {
        const char* what;
        QList<Definition> rows;
    };
    // Sequences must fill the slots from 0 without gaps or repeats. With two active rows the slots
    // are 0 and 1, so 5 lies outside; two rows at 0 collide and leave slot 1 empty.
    const QList<Case> cases = {
        {"no active row", {{"Broken", "Name", 10, 30, 0, 0, false, false}}},
        {"sequence outside the fields", {{"Broken", "Name", 10, 30, 0, 0}, {"Broken", "Size", 3, QVariant(), 0, 5}}},
        {"two rows in one slot", {{"Broken", "Name", 10, 30, 0, 0}, {"Broken", "Size", 3, QVariant(), 0, 0}}},
        {"unknown type code", {{"Broken", "Name", 99, QVariant(), 0, 0}}},
        {"field name that is no identifier", {{"Broken", "Name; DROP TABLE x", 10, 30, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the table name Broken, so rows left from the previous case would mix
        // with the new ones.
        gcnControl.Execute(QStringLiteral("DELETE FROM TableDefinitions"));
        addDefinitions(gcnControl, c.rows);
        services.messages.shown.clear();
        // The fatal report surfaces here as an exception, which lets the loop go on to the next
        // case.
        EXPECT_THROW(CreateTable(data, QStringLiteral("Broken")), vb::ProgramEnded);
        ASSERT_FALSE(services.messages.shown.isEmpty());
        EXPECT_TRUE(services.messages.shown.first().prompt.startsWith(QStringLiteral("Unexpected Error in CreateTable\r\n")))
            << services.messages.shown.first().prompt.toStdString();
        // The catalog check below needs an open connection, and so does the next case, so one
        // closed during the failure is opened again.
        if (!data.isOpen())
            data.Open(gstrConnectionString);
        EXPECT_FALSE(data.catalog().hasTable(QStringLiteral("Broken")));
    }
}

} // namespace
