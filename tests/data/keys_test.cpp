// Primary-key lookup and key generation.
#include "VerifyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "support/TestServices.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace verify_fixture;

namespace {

// Runs the key routines on SQLite and on MariaDB against three tables: one with a key of two
// columns, one with a single key and a unique name, and one with neither. getPK() lists key
// columns, and GenerateID() comes in two forms, one that only reports the next number and one that
// hands it to a callback which stores the row. The short forms take no connection and depend on
// the globals filled in SetUp, while cn is the test's own connection for preparing and checking
// rows.
class KeysTest : public ::testing::TestWithParam<BackEnd> {
protected:
    void SetUp() override
    {
        // Stops before a connection string is taken from a back end that did not come up.
        ASSERT_TRUE(scratch.ok());
        gstrConnectionString = scratch.connectionString();
        // Derived from the string just set, so the two have to change together.
        gintSQLDialect = DetectSQLDialect(gstrConnectionString);
        cn = db::Connection(gstrConnectionString);
        db::Catalog catalog = cn.catalog();
        // The key order given here is the one PrimaryKeyColumnsComeLastFirst expects reversed.
        catalog.CreateTable(table("Parameters", {col("FYEndingDate", ColumnType::DateTime),
                                                 col("AssociationID", ColumnType::Integer32)},
                                  {"FYEndingDate", "AssociationID"}));
        db::TableDef associations = table("Associations", {col("AssociationID", ColumnType::Integer32),
                                                           col("AssociationName", ColumnType::Text, 50)},
                                          {"AssociationID"});
        // Makes the name unique, so that a row can be refused for a reason other than its key.
        associations.indexes.append(db::IndexDef{"idxAssociationName", {"AssociationName"}, false, true});
        catalog.CreateTable(associations);
        // Per-year component tables have neither key nor index.
        catalog.CreateTable(table("2011ReserveStudy", {col("AssociationID", ColumnType::Integer32),
                                                       col("ID", ColumnType::Integer32),
                                                       col("Component", ColumnType::Text, 50)}));
    }
    void TearDown() override { cn.Close(); }

    // Members are destroyed in reverse order, so the connection goes before the scratch database
    // and the message recorder goes last.
    testing_support::ServiceScope services;
    ScratchData scratch{GetParam()};
    db::Connection cn;
};

TEST_P(KeysTest, PrimaryKeyColumnsComeLastFirst)
{
    // Each name is followed by a comma and a space, the last one too, so a caller has to allow for
    // the trailing separator.
    EXPECT_EQ(getPK("Parameters"), QString("AssociationID, FYEndingDate, "));
    EXPECT_EQ(getPK("Associations"), QString("AssociationID, "));
    EXPECT_EQ(getPK("2011ReserveStudy"), QString());
    EXPECT_EQ(getPK("parameters"), QString());  // letter case differs: another name
    // A table that does not exist gives the same empty text as one without a key, and no message,
    // so the result cannot tell them apart.
    EXPECT_EQ(getPK("NoSuchTable"), QString());
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_P(KeysTest, NextKeyIsTheLargestPlusOne)
{
    // An empty table has no largest number, and counting then starts at 1.
    EXPECT_EQ(GenerateID("2011ReserveStudy", "ID"), 1);
    insert(cn, "2011ReserveStudy", {"AssociationID", "ID", "Component"}, {1, 3, "Roof"});
    insert(cn, "2011ReserveStudy", {"AssociationID", "ID", "Component"}, {2, 41, "Pool"});
    // Over the whole table, whatever the association; free lower numbers are not reused.
    EXPECT_EQ(GenerateID("2011ReserveStudy", "ID"), 42);
    EXPECT_EQ(GenerateID("2011ReserveStudy", "ID"), 42);  // not reserved
}

TEST_P(KeysTest, NamesThatAreNoIdentifiersAreRefused)
{
    // Names become part of the SQL text and cannot be bound as parameters, so one that is no plain
    // identifier ends the program.
    EXPECT_THROW(GenerateID("Associations; DELETE FROM Associations", "AssociationID"), vb::ProgramEnded);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown.first().prompt.startsWith("Unexpected Error in GenerateID\r\n"));
    services.messages.shown.clear();
    // The second form works on cn itself, so cn has to be open in case the first refusal left it
    // closed.
    if (!cn.isOpen())
        cn.Open(gstrConnectionString);
    EXPECT_THROW(GenerateID(cn, "Associations", "AssociationID) FROM x --", [](long) {}), vb::ProgramEnded);
    EXPECT_TRUE(services.messages.shown.first().prompt.startsWith("Unexpected Error in GenerateID\r\n"));
}

TEST_P(KeysTest, AllocatingFormStoresTheRowWithItsKey)
{
    // The callback inserts through the same connection that GenerateID was given and uses the
    // number it is handed.
    auto addAssociation = [&](const QString& name) {
        return GenerateID(cn, "Associations", "AssociationID", [&](long id) {
            insert(cn, "Associations", {"AssociationID", "AssociationName"}, {qlonglong(id), name});
        });
    };
    EXPECT_EQ(addAssociation("First"), 1);
    // Moves the only row from 1 to 41, so the next number has to be 42 and not 2.
    cn.Execute("UPDATE Associations SET AssociationID = 41");
    EXPECT_EQ(addAssociation("Second"), 42);
    EXPECT_EQ(cn.ExecuteScalar("SELECT AssociationName FROM Associations WHERE AssociationID = 42").toString(),
              QString("Second"));

    // A duplicate of another value of the row is the caller's: no retry, no row, the error as it came.
    int calls = 0;
    try {
        // The number offered is 43, which is free; the insert fails on the name. The error number
        // is the same as for a key collision, so the routine has to tell the two apart, and a
        // retry would show as a second call.
        GenerateID(cn, "Associations", "AssociationID", [&](long id) {
            ++calls;
            insert(cn, "Associations", {"AssociationID", "AssociationName"}, {qlonglong(id), "Second"});
        });
        ADD_FAILURE() << "the duplicate name was stored";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), db::errDuplicateKey);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM Associations").toInt(), 2);
    // The transaction has been ended on the way out, so the caller can go on using the connection.
    EXPECT_EQ(cn.TransactionLevel(), 0);
}

// Two copies adding components to one shared keyless table at the same time never get the same number.
TEST_P(KeysTest, CopiesAddingAtOnceGetDistinctKeys)
{
    constexpr int kPerCopy = 25;
    std::atomic<int> failures{0};
    auto copy = [&](int association) {
        try {
            // Each thread has a connection of its own, as two running programs would; sharing one
            // would not test the waiting between them.
            db::Connection own(gstrConnectionString);
            for (int i = 0; i < kPerCopy; ++i)
                GenerateID(own, "2011ReserveStudy", "ID", [&](long id) {
                    // Widens the gap between reading the number and storing it, where the other copy
                    // must wait.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    insert(own, "2011ReserveStudy", {"AssociationID", "ID", "Component"},
                           {association, qlonglong(id), "Part"});
                });
            own.Close();
        } catch (const vb::VBError& e) {
            ADD_FAILURE() << e.number() << " " << e.description().toStdString();
            ++failures;
        } catch (...) {
            // An exception that leaves a thread's function ends the whole process, so whatever
            // else is thrown is caught and counted.
            ++failures;
        }
    };
    std::thread first(copy, 1);
    std::thread second(copy, 2);
    // Both threads must have finished before the counts are read.
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM 2011ReserveStudy").toInt(), 2 * kPerCopy);
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM (SELECT DISTINCT ID FROM 2011ReserveStudy) AS d").toInt(),
              2 * kPerCopy);
    // The table started empty, so 50 rows with 50 distinct numbers and a largest of 50 mean that
    // the numbers run from 1 to 50: none was given twice and none was skipped.
    EXPECT_EQ(cn.ExecuteScalar("SELECT MAX(ID) FROM 2011ReserveStudy").toInt(), 2 * kPerCopy);
}

// Runs each test once per back end, with backEndName supplying the suffix that tells them apart in
// the results.
INSTANTIATE_TEST_SUITE_P(BackEnds, KeysTest, ::testing::Values(BackEnd::SQLite, BackEnd::MariaDB), backEndName);

} // namespace
