// Loading a window's field rules from the control database: the field table, help-context ids, tool tips
// and maximum lengths, optional columns, and rows that cannot be used.
#include "ControlDbFixture.h"
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using testing_support::ControlDb;
using testing_support::FieldForm;

namespace {

// Loads rows written to a test control database through LoadFieldsDisabled and checks both of its
// results. One is the global field table, the arrays gstrFieldNames, gintFieldTabNumber and
// gintFieldDisableOn with their count in gintFieldCount. The other is what reaches the controls
// themselves: help ids, tool tips and maximum lengths. The rows must be in the database before the
// call, and the window must already have its controls, since the rows are matched to them by name.
class FieldRules : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ResetSlots(); }
    testing_support::ServiceScope services;
    ControlDb control;
};

// The controls start with values that reveal a change: a tip that must survive loading and a
// length of 7 that unusable sizes must leave alone.
struct RulesForm : FieldForm {
    QLineEdit* name = nullptr;
    QLineEdit* tipped = nullptr;
    QLineEdit* sized[3] = {};
    QComboBox* units = nullptr;
    QLabel* captions[3] = {};
    RulesForm()
    {
        auto* layout = page("Zero");
        name = add(layout, new QLineEdit, "txtName");
        tipped = add(layout, new QLineEdit, "txtTipped");
        tipped->setToolTip("Designed tip");
        for (int i = 0; i < 3; ++i) {
            sized[i] = add(layout, new QLineEdit, QStringLiteral("txtSized%1").arg(i));
            sized[i]->setMaxLength(7);
        }
        units = add(layout, new QComboBox, "cboUnits");
        // The labels share one name and differ by index, so a single row names the whole group.
        for (int i = 0; i < 3; ++i) captions[i] = add(layout, new QLabel, "lblCaption", i);
    }
};

QStringList fieldTable()
{
    QStringList entries;
    // The arrays are read from index 1 up to the count, in the form name:tab:code, so
    // "txtName:0:2" is tab 0 with code 2.
    for (int i = 1; i <= gintFieldCount; ++i)
        entries << QStringLiteral("%1:%2:%3").arg(gstrFieldNames[i]).arg(gintFieldTabNumber[i]).arg(gintFieldDisableOn[i]);
    return entries;
}

} // namespace

TEST_F(FieldRules, LoadsTheWindowsRowsAndAppliesHelpTipsAndLengths)
{
    control.createFieldTable();
    const QString f = "frmFixture";
    // After the window and control names come tab, code, maximum length, sequence, description,
    // help id and tool tip; arguments left out or empty make up an incomplete row on purpose.
    control.addRow(f, "txtName", 0, 2, 12, 1, "Name", 101, "Who it is");
    control.addRow(f, "txtTipped", 0, 0, QVariant(), 2, {}, {}, "Shipped tip");
    control.addRow(f, "txtSized0", 0, 0, QVariant());
    control.addRow(f, "txtSized1", 0, 0, 0);
    control.addRow(f, "txtSized2", -1, 0, -3);
    control.addRow(f, "cboUnits", 2, 0, 10, 3, "Frequency", 0, "How often");
    control.addRow(f, "lblCaption", 1, 3, {}, {}, {}, {}, "Caption tip");
    control.addRow(f, "<form>", -1, 3, {}, {}, {}, -5);
    // This row still gets its own table entry, but its length of 3 must not replace the 12 of
    // txtName. The row after it belongs to another window and must not appear at all.
    control.addRow(f, "TXTNAME", 0, 8, 3);
    control.addRow("frmOther", "txtName", 0, 8, 1);
    RulesForm w;

    LoadFieldsDisabled(w.form);

    EXPECT_EQ(fieldTable(), (QStringList{"txtName:0:2", "txtTipped:0:0", "txtSized0:0:0", "txtSized1:0:0",
                                         "txtSized2:-1:0", "cboUnits:2:0", "lblCaption:1:3", "<form>:-1:3",
                                         "TXTNAME:0:8"}));
    EXPECT_EQ(vb::Control::of(w.name).maxLength(), 12) << "a row that differs only in case does not reach the control";
    EXPECT_EQ(w.name->maxLength(), 32767) << "the length is checked, typing is not cut to it";
    for (QLineEdit* kept : w.sized) EXPECT_EQ(kept->maxLength(), 7) << "Null, 0 and negative sizes set nothing";
    EXPECT_EQ(vb::Control::of(w.name).helpContextID(), 101);
    EXPECT_EQ(vb::Control::of(w.units).helpContextID(), 0) << "a help id of 0 on a control's row is ignored";
    EXPECT_EQ(w.form.helpContextID(), -5) << "the window's own id is set whatever its value";
    EXPECT_EQ(w.name->toolTip(), "Who it is");
    EXPECT_EQ(w.tipped->toolTip(), "Designed tip") << "a designed tip stays";
    EXPECT_EQ(w.units->toolTip(), "How often");
    EXPECT_EQ(w.captions[0]->toolTip(), "Caption tip");
    // A load that finds rows pauses for half a second in total, taken from the test service rather
    // than real time.
    EXPECT_EQ(services.pauses.totalSleptMs, 500);
    EXPECT_GE(services.pauses.yields, 1);
}

TEST_F(FieldRules, WorksWithoutTheOptionalColumnsAndWithoutRows)
{
    control.createFieldTable(false);
    control.addRowWithoutOptional("frmFixture", "txtName", 0, 2, 12);
    RulesForm w;
    w.name->setToolTip(QString());
    LoadFieldsDisabled(w.form);
    EXPECT_EQ(fieldTable(), QStringList{"txtName:0:2"});
    EXPECT_EQ(vb::Control::of(w.name).maxLength(), 12);

    // A window without rows: the count becomes 0, entries above it keep their names, and no pause is made.
    vb::Form other(QStringLiteral("frmNoRows"));
    // Cleared because the first load already added its pause, which would hide whether the second
    // one paused.
    services.pauses.totalSleptMs = 0;
    LoadFieldsDisabled(other);
    EXPECT_EQ(gintFieldCount, 0);
    // Old names remain beyond the count, so code that reads the arrays must stop at
    // gintFieldCount.
    EXPECT_EQ(gstrFieldNames[1], "txtName");
    EXPECT_EQ(services.pauses.totalSleptMs, 0);
}

TEST_F(FieldRules, UnusableRowsAreLoggedAndSkippedInsteadOfEndingTheProgram)
{
    control.createFieldTable();
    const QString f = "frmFixture";
    control.addRow(f, "txtName", 0, 2, 12);
    // The next three rows each lack one required value: the name, the code and the tab. They get
    // no table entry, so later rows move up.
    control.addRow(f, QVariant(), 0, 0, 5);
    control.addRow(f, "txtSized0", 0, QVariant(), 5);
    control.addRow(f, "txtSized1", QVariant(), 0, 5);
    // A help id of 40000 is above the 16-bit maximum of 32767. That costs the row its help id but
    // not its rule or its length of 5.
    control.addRow(f, "txtSized2", 0, 0, 5, {}, {}, 40000);
    control.addRow(f, "lblCaption", 0, 3, {}, {}, {}, 12);
    gdbControl.BeginTrans();
    for (int i = 0; i < 502; ++i) control.addRow(f, QStringLiteral("txtMany%1").arg(i), 1, 3);
    gdbControl.CommitTrans();
    RulesForm w;

    LoadFieldsDisabled(w.form);

    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_EQ(gintFieldCount, 500);
    EXPECT_EQ(gstrFieldNames[1], "txtName");
    EXPECT_EQ(gstrFieldNames[2], "txtSized2") << "a row with a bad help id keeps its rule";
    // txtName, txtSized2 and lblCaption take entries 1 to 3, which leaves 497 for the series,
    // txtMany0 to txtMany496. The remaining 5 of its 502 rows are logged instead of stored.
    EXPECT_EQ(gstrFieldNames[500], "txtMany496");
    EXPECT_EQ(vb::Control::of(w.sized[2]).maxLength(), 5);
    EXPECT_EQ(vb::Control::of(w.sized[2]).helpContextID(), 0);
    const QString log = control.log();
    EXPECT_EQ(log.count("LoadFieldsDisabled: frmFixture row"), 9) << "3 incomplete, 1 help id, 5 beyond 500";
    EXPECT_TRUE(log.contains("SetHelpContextID: frmFixture.lblCaption has no help context"));
}
