// The questions and notices around record modes: abandoning changes, the record position, an empty tab.
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::FieldForm;

namespace {

// Record modes, counts, bookmarks and the pending flag are globals, so the slots are reset before
// each test. The title set here is the one expected on the message boxes.
class RecordDialogues : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ResetSlots();
        gstrMsgTitle = QStringLiteral("Main Menu");
    }
    testing_support::ServiceScope services;
};

} // namespace

TEST_F(RecordDialogues, AbandonQuestionIsAskedOnlyWithPendingChangesAndDefaultsToNo)
{
    FieldForm w;
    // The toolbar has to be built first, since the test looks up its cancel and save buttons by
    // name.
    SetToolbars(w.form, w.form, 0x6EB4, 32);
    gintRecordMode[1] = RecordModeModify;

    // Nothing pending: no question, and the toolbar is set again for the slot.
    w.toolbar->button("cancel")->setEnabled(false);
    EXPECT_TRUE(ConfirmAbandonChanges(w.form, 1));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    // The button was switched off by hand, so finding it on again proves that the refresh ran;
    // modify mode enables cancel even with nothing pending.
    EXPECT_TRUE(w.toolbar->button("cancel")->isEnabled());

    // Pending, answered with the default button: No keeps the changes.
    gblnChangesPending = true;
    // No answer is scripted, so the message service falls back on the default button, here the
    // second one, which is No.
    EXPECT_FALSE(ConfirmAbandonChanges(w.form, 1));
    ASSERT_EQ(services.messages.shown.size(), 1);
    const testing_support::ShownMessage asked = services.messages.shown[0];
    EXPECT_EQ(asked.prompt, "The changes that you are currently working on have not been saved\r\n"
                            "Do you want to abandon the changes that you have made?");
    EXPECT_EQ(asked.style, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
    EXPECT_EQ(asked.title, "Main Menu");
    EXPECT_EQ(services.desktop.beeps, 1);
    EXPECT_TRUE(gblnChangesPending);
    // The raw answer of the message box stays in gintReturn, where callers can still read it.
    EXPECT_EQ(gintReturn, vb::vbNo);

    // Yes abandons them: the flag is cleared through the toolbar refresh.
    services.messages.script({vb::vbYes});
    EXPECT_TRUE(ConfirmAbandonChanges(w.form, 1, "Leave this record?"));
    // A prompt passed as third argument replaces the standard question.
    EXPECT_EQ(services.messages.shown.last().prompt, "Leave this record?");
    EXPECT_FALSE(gblnChangesPending);
    // The slot is still in modify mode, but without pending changes there is nothing to save.
    EXPECT_FALSE(w.toolbar->button("save")->isEnabled());
}

TEST_F(RecordDialogues, RecordPositionAndEmptyDatasetInTheStatusBar)
{
    FieldForm w;
    struct Case {
        std::int32_t position, count;
        const char* text;
    };
    // Numbers get a thousands separator. A count of zero or below means empty whatever the
    // position says, as in the case of position 3 with count -1.
    const Case cases[] = {{1, 1234, "Record 1 of 1,234"}, {1200, 1234, "Record 1,200 of 1,234"}, {0, 0, "Dataset is Empty"},
                          {3, -1, "Dataset is Empty"}};
    for (const Case& c : cases) {
        glngRecordPosition[2] = c.position;
        glngRecordCount[2] = c.count;
        ShowRecordPosition(w.form, 2);
        EXPECT_EQ(w.status->panel(1)->text(), c.text);
    }
    ShowRecordPosition(w.form, 9);
    EXPECT_EQ(w.status->panel(1)->text(), "Dataset is Empty") << "slots above 3 keep no count";
}

TEST_F(RecordDialogues, NoRecordsNoticeHasAPlainCarriageReturn)
{
    ShowNoRecordsMessage();
    ASSERT_EQ(services.messages.shown.size(), 1);
    // The break is a lone \r, not the \r\n of the abandon question, and the comparison is exact,
    // so the two must not be made alike.
    EXPECT_EQ(services.messages.shown[0].prompt,
              "There are no matching records in the Database\rBegin by adding new records");
    EXPECT_EQ(services.messages.shown[0].style, vb::vbOKOnly | vb::vbInformation);
    EXPECT_EQ(services.messages.shown[0].title, "Main Menu");
    EXPECT_EQ(gintReturn, vb::vbOK);
}

namespace {

// A data table of three rows opened as a tab's recordset.
struct ItemsTable {
    // Members are destroyed in reverse order: the recordset and the connection go before the
    // folder, so the database file is no longer in use when the folder is removed.
    QTemporaryDir folder;
    db::Connection data;
    db::Recordset rs;
    explicit ItemsTable(int rows)
    {
        const QString file = folder.path() + "/ReserveDB.mdb";
        db::Connection::CreateDatabase(file);
        data = db::Connection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
        data.Execute("CREATE TABLE Items (ID LONG NOT NULL, ItemName TEXT(50), CONSTRAINT PrimaryKey PRIMARY KEY (ID))");
        // IDs run from 1 without gaps and the recordset is ordered by ID, so a row's position
        // equals its ID until something is deleted.
        for (int i = 1; i <= rows; ++i) data.Execute("INSERT INTO Items (ID, ItemName) VALUES (?, ?)", {i, QStringLiteral("Item %1").arg(i)});
        rs = data.OpenRecordset("SELECT ID, ItemName FROM Items ORDER BY ID");
    }
    // Counts through the connection and not the open recordset, so it shows that the row has
    // really left the table.
    long remaining() { return data.ExecuteScalar("SELECT COUNT(*) FROM Items").toInt(); }
};

} // namespace

TEST_F(RecordDialogues, DeleteAsksThenStandsOnTheNeighbourAndKeepsItsBookmark)
{
    struct Case {
        int rows;
        int deleteAt;  // 1-based row to delete
        int current;   // ID current afterwards, 0 for none
    };
    // After a delete the next row becomes current: deleting 2 of 3 leads to ID 3. The last row has
    // no next, so deleting 3 leads back to ID 2. Deleting the only row leaves none.
    const Case cases[] = {{3, 2, 3}, {3, 3, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        ItemsTable items(c.rows);
        items.rs.setAbsolutePosition(c.deleteAt);
        gintRecordMode[1] = RecordModeBrowse;
        // Emptied so that a match with the recordset's bookmark further down can only come from
        // the delete itself.
        gvarBookmark[1] = QVariant();
        // Zeroed for each case, so the 800 ms checked below belong to one delete.
        services.pauses.totalSleptMs = 0;
        EXPECT_TRUE(rtnDeleteRecord(items.rs, 1)) << "Yes is the default answer";
        EXPECT_EQ(services.messages.shown.last().prompt, "Are you sure you want to delete this record?");
        EXPECT_EQ(services.messages.shown.last().style, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton1);
        EXPECT_EQ(items.remaining(), c.rows - 1);
        EXPECT_EQ(services.pauses.totalSleptMs, 800);
        // With no row left there is no ID to read and no bookmark to compare, so only the mode is
        // checked.
        if (c.current) {
            EXPECT_EQ(items.rs.value("ID").toInt(), c.current);
            EXPECT_EQ(gvarBookmark[1], items.rs.Bookmark());
            EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
        } else {
            EXPECT_EQ(gintRecordMode[1], RecordModeEmpty) << "the tab's only row went";
        }
    }

    ItemsTable items(2);
    services.messages.script({vb::vbNo});
    // Answering No leaves the table as it was; the call also shows that a caller can pass its own
    // question.
    EXPECT_FALSE(rtnDeleteRecord(items.rs, 0, "Delete 'Item 1'?"));
    EXPECT_EQ(services.messages.shown.last().prompt, "Delete 'Item 1'?");
    EXPECT_EQ(items.remaining(), 2);
}
