// Record navigation on real recordsets: positions, counts, the ends and the empty slot.
#include "support/TestServices.h"
#include "support/DbScratch.h"

#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace {

// Runs DataControl against a real Items table in a scratch database. DataControl keeps its mode,
// position, count and bookmark in global arrays indexed by slot, so a test has to look at both the
// returned text and the arrays.
class DataControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cn = scratch.open();
        cn.Execute(QStringLiteral("CREATE TABLE Items (ID LONG NOT NULL, Name TEXT(50), CONSTRAINT PrimaryKey PRIMARY KEY (ID))"));
        // The slot arrays are globals and outlive a test, so they are cleared here; otherwise a
        // test would start with the position or count left by the one before.
        gintRecordMode.fill(0);
        glngRecordPosition.fill(0);
        glngRecordCount.fill(0);
        for (QVariant& bookmark : gvarBookmark) bookmark = QVariant();
    }
    // Inserts the IDs from..to, both ends included, in one transaction, so that 1,250 rows cost a
    // single commit. An ID already in the table would break the primary key.
    void addRows(int from, int to)
    {
        db::Transaction transaction(cn);
        for (int id = from; id <= to; ++id) cn.Execute(QStringLiteral("INSERT INTO Items (ID, Name) VALUES (?, ?)"), {id, QString::number(id)});
        transaction.commit();
    }
    // The order by ID makes a row's position equal its ID when the rows run from 1, which the
    // position checks rely on.
    db::Recordset open() { return cn.OpenRecordset(QStringLiteral("SELECT * FROM Items ORDER BY ID")); }

    testing_support::ServiceScope services;
    testing_support::SqliteScratch scratch;
    // Declared after scratch, so the connection is destroyed before the database it came from.
    db::Connection cn;
};

TEST_F(DataControlTest, RefreshCountsAndStandsOnTheFirstRecord)
{
    addRows(1, 1);
    db::Recordset rs = open();
    // Starts in another mode, so that Browse below can only come from the refresh.
    gintRecordMode[2] = RecordModeModify;
    EXPECT_EQ(DataControl(DataControlRefresh, rs, 2), QStringLiteral("Record 1 of 1"));
    EXPECT_EQ(glngRecordPosition[2], 1);
    EXPECT_EQ(glngRecordCount[2], 1);
    EXPECT_EQ(gintRecordMode[2], RecordModeBrowse);
    EXPECT_TRUE(gvarBookmark[2].isValid());
    EXPECT_EQ(services.desktop.beeps, 0);
}

TEST_F(DataControlTest, AnEmptyRecordsetEmptiesTheSlot)
{
    db::Recordset rs = open();
    // A marker value: emptying the slot must leave the old bookmark alone.
    gvarBookmark[1] = 42;
    for (std::int16_t action : {DataControlRefresh, DataControlLast}) {
        // Set again for each action, so the second cannot pass on the zeros left by the first.
        glngRecordPosition[1] = 5;
        glngRecordCount[1] = 5;
        gintRecordMode[1] = RecordModeBrowse;
        EXPECT_EQ(DataControl(action, rs, 1), QString()) << action;
        EXPECT_EQ(glngRecordPosition[1], 0);
        EXPECT_EQ(glngRecordCount[1], 0);
        EXPECT_EQ(gintRecordMode[1], RecordModeEmpty);
        EXPECT_EQ(gvarBookmark[1].toInt(), 42);
    }
    // The other moves still return on a slot without rows.
    for (std::int16_t action : {DataControlFirst, DataControlPrior, DataControlNext}) DataControl(action, rs, 1);
}

TEST_F(DataControlTest, MovesBeepOnlyPastTheEnds)
{
    addRows(1, 3);
    db::Recordset rs = open();
    DataControl(DataControlRefresh, rs, 0);
    struct Step {
        DataControlAction action;
        const char* text;
        int id;
        // The running total since the test began, not the beeps of this step: it stays 1 from the
        // first Prior until Next at record 3 makes it 2.
        int beeps;
    };
    const Step steps[] = {
        {DataControlFirst, "Record 1 of 3", 1, 0},  // already first: nothing visible, no beep
        {DataControlPrior, "Record 1 of 3", 1, 1},  // before the first: beep, stays
        {DataControlNext, "Record 2 of 3", 2, 1},
        {DataControlLast, "Record 3 of 3", 3, 1},
        {DataControlNext, "Record 3 of 3", 3, 2},   // past the last: beep, stays
        {DataControlPrior, "Record 2 of 3", 2, 2},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(DataControl(step.action, rs, 0), QString::fromLatin1(step.text)) << step.action;
        EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), step.id) << step.action;
        EXPECT_EQ(services.desktop.beeps, step.beeps) << step.action;
    }
}

TEST_F(DataControlTest, LastAndNextAtTheEndCountAgain)
{
    addRows(1, 2);
    db::Recordset rs = open();
    DataControl(DataControlRefresh, rs, 0);
    // A recordset that has grown since the refresh (a row added through it).
    rs.AddNew();
    // The refresh counted 2 rows; Last must count again to report 3.
    rs.setValue(QStringLiteral("ID"), 3);
    rs.Update();
    EXPECT_EQ(DataControl(DataControlLast, rs, 0), QStringLiteral("Record 3 of 3"));
    EXPECT_EQ(glngRecordCount[0], 3);
}

TEST_F(DataControlTest, PositionsAndCountsCarryThousandsSeparators)
{
    addRows(1, 1250);
    db::Recordset rs = open();
    DataControl(DataControlRefresh, rs, 3);
    glngRecordPosition[3] = 999;
    // The stored position and the recordset's own cursor are separate, so both are moved: 998 rows
    // on from row 1 is row 999, and Next reaches 1,000.
    rs.Move(998);
    EXPECT_EQ(DataControl(DataControlNext, rs, 3), QStringLiteral("Record 1,000 of 1,250"));
}

TEST_F(DataControlTest, ANothingRecordsetIsSkippedStatementByStatement)
{
    db::Recordset nothing;
    EXPECT_EQ(DataControl(DataControlFirst, nothing, 0), QStringLiteral("Record 1"));
}

} // namespace
