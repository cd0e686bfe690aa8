// The words for a write that failed for a reason outside the program, per kind of write: a record saved or
// deleted keeps its texts, and the report data and the dues estimate say what could not be done and how to
// ask again.
#include "data/data.h"

#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace {

// The description given here appears in none of the expected texts, so the wording depends on the
// error number and the WriteKind alone. Each text pairs the cause with what was not done, then
// gives advice that fits both.
const vb::VBError kDiskFull(db::errDiskFull, QStringLiteral("Not enough space on disk."));

TEST(WriteFailureMessage, SavesAndDeletesKeepTheirTexts)
{
    // The wording is tested with no database open. ASSERT ends the test here if the global
    // connection is still set, while the EXPECT checks below would carry on after a failure.
    ASSERT_FALSE(gcnData);
    EXPECT_EQ(WriteFailureMessage(kDiskFull, WriteKind::Save),
              QStringLiteral("The disk that holds the database is full, so your changes were not saved.\r\n"
                             "Free some space on it and save again, or Cancel the changes."));
    // Same error, other kind: only the save text offers Cancel, because a delete leaves no edited
    // changes to drop.
    EXPECT_EQ(WriteFailureMessage(kDiskFull, WriteKind::Delete),
              QStringLiteral("The disk that holds the database is full, so the record was not deleted.\r\n"
                             "Free some space on it and delete the record again."));
    // A table in use passes by itself, so the advice turns from freeing space to trying again in a
    // moment.
    EXPECT_EQ(WriteFailureMessage(vb::VBError(db::errTableInUse, QStringLiteral("in use")), WriteKind::Save),
              QStringLiteral("The database is in use by another program, so your changes were not saved.\r\n"
                             "Save again in a moment, or Cancel the changes."));
}

TEST(WriteFailureMessage, TheReportDataAndTheDuesEstimateSayWhatWasNotDoneAndHowToAskAgain)
{
    EXPECT_EQ(WriteFailureMessage(kDiskFull, WriteKind::ReportData),
              QStringLiteral("The disk that holds the database is full, so the report data could not be prepared and no "
                             "report was made.\r\nFree some space on it and ask for the report again."));
    EXPECT_EQ(WriteFailureMessage(kDiskFull, WriteKind::DuesEstimate),
              QStringLiteral("The disk that holds the database is full, so the monthly dues could not be estimated.\r\n"
                             "Free some space on it and estimate them again."));
    // For a read-only database neither freeing space nor waiting helps, so the text names the
    // condition that must change first.
    EXPECT_EQ(WriteFailureMessage(vb::VBError(db::errReadOnly, QStringLiteral("read-only")), WriteKind::ReportData),
              QStringLiteral("The database can only be read, so the report data could not be prepared and no report "
                             "was made.\r\nAsk for the report again once the database may be written."));
    EXPECT_EQ(WriteFailureMessage(vb::VBError(db::errTableInUse, QStringLiteral("in use")), WriteKind::DuesEstimate),
              QStringLiteral("The database is in use by another program, so the monthly dues could not be estimated.\r\n"
                             "Estimate them again in a moment."));
    EXPECT_EQ(WriteFailureMessage(kDiskFull, WriteKind::YearItems),
              QStringLiteral("The disk that holds the database is full, so the expense items of the study year could not "
                             "be made and none are shown.\r\nFree some space on it and show the Expense Items tab again."));
}

TEST(WriteFailureMessage, AFaultOfTheProgramHasNoWords)
{
    // An empty string means the function has no words for the error, whatever was being written.
    // Five kinds times three errors make fifteen checks; a kind added to WriteKind must be added
    // to this list by hand to be covered.
    for (WriteKind kind : {WriteKind::Save, WriteKind::Delete, WriteKind::ReportData, WriteKind::DuesEstimate,
                           WriteKind::YearItems}) {
        EXPECT_TRUE(WriteFailureMessage(vb::VBError(db::errNoValueGiven, QStringLiteral("no column")), kind).isEmpty());
        EXPECT_TRUE(WriteFailureMessage(vb::VBError(db::errInputTableNotFound, QStringLiteral("no table")), kind).isEmpty());
        // A plain runtime error number, not one of the db constants, must come back empty too.
        EXPECT_TRUE(WriteFailureMessage(vb::VBError(5, QStringLiteral("Invalid procedure call")), kind).isEmpty());
    }
}

} // namespace
