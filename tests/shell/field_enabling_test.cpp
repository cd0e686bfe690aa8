// Fields made editable, read-only or highlighted by their DisableOn code and the slot's record mode; single
// fields put into a state; a tab's fields emptied.
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using testing_support::FieldForm;
using testing_support::SetFieldTable;

namespace {

// Checks how a table of field names, tab numbers and codes, together with a slot's entry in
// gintRecordMode, decides the lock, colour and tab stop of a window's controls. A test builds a
// FieldForm, fills the table with SetFieldTable and, where the result depends on it, sets the mode
// before it calls EnableDisableFormFields or ClearFormFields and reads the controls back.
// rtnEnableDisableField is tested apart, because it takes the wanted state as an argument and
// needs no table. Table and modes are globals shared between tests, so SetUp calls ResetSlots
// first.
constexpr vb::OleColor kWhite = 0xFFFFFF, kBlueGrey = 0xE6D8C1, kYellow = 0xC0FFFF;
// None of the rules assigns this colour, so a control that still has it after a call was not
// painted.
constexpr vb::OleColor kUntouched = 0x123456;

class FieldEnabling : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ResetSlots(); }
    testing_support::ServiceScope services;
};

// 'R' read-only (locked, blue-grey), 'E' editable (unlocked, white), 'H' editable highlighted (light yellow).
struct Expect {
    bool locked;
    vb::OleColor colour;
};
Expect expectFor(char c)
{
    switch (c) {
    case 'E': return {false, kWhite};
    case 'H': return {false, kYellow};
    // Any letter other than E and H ends here, so a mistyped letter in byMode is taken as
    // read-only.
    default: return {true, kBlueGrey};
    }
}

} // namespace

TEST_F(FieldEnabling, EachCodeFollowsTheRecordModeOfItsOwnTab)
{
    struct Case {
        std::int16_t code;
        bool enable;
        const char* byMode;  // browse, modify, add, empty
    };
    // Letters are matched to modes[] by position, so both must keep the same order. Code 0 with
    // "REER" is editable at m = 1 (modify) and m = 2 (add) and read-only in browse and empty.
    // Codes 5 and 6 open in the same modes as 1 and 2, but yellow instead of white, and 12 relates
    // to 8 in the same way. Code 4 is listed twice because the enable argument decides it.
    const Case cases[] = {
        {0, false, "REER"}, {1, false, "RERR"}, {2, false, "RRER"}, {3, false, "RRRR"}, {4, false, "RRRR"},
        {4, true, "HHHH"},  {5, false, "RHRR"}, {6, false, "RRHR"}, {8, false, "EEEE"}, {12, false, "HHHH"},
    };
    const std::int16_t modes[] = {RecordModeBrowse, RecordModeModify, RecordModeAdd, RecordModeEmpty};
    for (const Case& c : cases) {
        for (int m = 0; m < 4; ++m) {
            // A new window for each combination keeps a lock or colour left by the previous one
            // from passing as this one's result.
            FieldForm w;
            auto* page = w.page("Zero");
            vb::Control field = vb::Control::of(w.add(page, new QLineEdit, "txtField"));
            vb::Control list = vb::Control::of(w.add(page, new QComboBox, "cboField"));
            SetFieldTable({{"txtField", 0, c.code}, {"cboField", 0, c.code}});
            // The index here, the tab number in both rows and the third argument of the call must
            // agree, or the rows would belong to another tab.
            gintRecordMode[0] = modes[m];
            EnableDisableFormFields(w.form, c.enable, 0, false);
            const Expect e = expectFor(c.byMode[m]);
            for (const vb::Control& f : {field, list}) {
                EXPECT_EQ(f.locked(), e.locked) << f.name().toStdString() << " code " << c.code << " mode " << modes[m];
                EXPECT_EQ(f.backColor(), e.colour) << f.name().toStdString() << " code " << c.code << " mode " << modes[m];
                EXPECT_TRUE(f.tabStop()) << "read-only text boxes and lists stay in the Tab order";
                EXPECT_TRUE(f.enabled()) << "locked fields stay enabled";
            }
        }
    }
}

TEST_F(FieldEnabling, RowsOfOtherTabsOfEveryTabAndWithoutRow)
{
    FieldForm w;
    auto* page = w.page("Zero");
    vb::Control allTabs = vb::Control::of(w.add(page, new QLineEdit, "txtAllTabs"));
    vb::Control allTabsLater = vb::Control::of(w.add(page, new QLineEdit, "txtAllTabsLater"));
    vb::Control otherTab = vb::Control::of(w.add(page, new QLineEdit, "txtOtherTab"));
    vb::Control noRow = vb::Control::of(w.add(page, new QLineEdit, "txtNoRow"));
    vb::Control caseDiffers = vb::Control::of(w.add(page, new QLineEdit, "TXTCASE"));
    vb::Control reachable = vb::Control::of(w.add(page, new QLineEdit, "txtReachable"));
    vb::Control check = vb::Control::of(w.add(page, new QCheckBox("Flag"), "chkFlag"));
    vb::Control frame = vb::Control::of(w.add(page, new QGroupBox("Frame"), "fraGroup"));
    // The loop variable is a copy, but it refers to the same widget, so the colour set here is
    // read back through the named variables below.
    for (vb::Control c : {allTabs, allTabsLater, otherTab, noRow, caseDiffers, reachable, check}) c.setBackColor(kUntouched);
    // These three start unlocked with a tab stop, so a lock found afterwards was set by the call
    // and the tab stop was left alone by it.
    for (vb::Control c : {otherTab, noRow, caseDiffers}) {
        c.setLocked(false);
        c.setTabStop(true);
    }
    SetFieldTable({{"txtAllTabs", -1, 0},
                   {"txtAllTabsLater", -1, 1},
                   {"txtOtherTab", 1, 8},
                   {"txtOtherTab", 0, 8},
                   {"txtcase", 0, 8},
                   {"txtReachable", 0, 32},
                   {"chkFlag", 0, 8},
                   {"fraGroup", 0, 3}});

    // Modify mode tells the two rows with tab -1 apart: code 0 would be editable here on its own
    // tab but is read-only on -1, while code 1 opens as it does on its own tab.
    gintRecordMode[0] = RecordModeModify;
    // Raised beforehand so that the last check can show that the call lowered it.
    gblnChangesPending = true;
    EnableDisableFormFields(w.form, true, 0, false);

    EXPECT_TRUE(allTabs.locked()) << "code 0 on every tab is read-only in every mode";
    EXPECT_EQ(allTabs.backColor(), kBlueGrey);
    EXPECT_FALSE(allTabsLater.locked()) << "code 1 does not look at the tab";
    // The first row of a name decides: it belongs to tab 1, so the field is only locked.
    EXPECT_TRUE(otherTab.locked());
    EXPECT_EQ(otherTab.backColor(), kUntouched);
    EXPECT_TRUE(otherTab.tabStop()) << "a field without a decided rule keeps its tab stop";
    EXPECT_TRUE(noRow.locked());
    EXPECT_EQ(noRow.backColor(), kUntouched);
    EXPECT_TRUE(caseDiffers.locked()) << "names are compared with case";
    EXPECT_TRUE(reachable.locked());
    EXPECT_TRUE(reachable.tabStop()) << "code 32 is locked but reached with Tab";
    EXPECT_EQ(reachable.backColor(), kUntouched);
    EXPECT_TRUE(check.enabled());
    EXPECT_EQ(check.backColor(), kUntouched) << "check boxes keep their own colour";
    EXPECT_FALSE(frame.enabled()) << "frames are switched by Enabled";
    EXPECT_FALSE(gblnChangesPending) << "the toolbar refresh at the end clears the flag";
}

TEST_F(FieldEnabling, ColoursArePaintedExactly)
{
    FieldForm w;
    auto* page = w.page("Zero");
    auto* readOnly = w.add(page, new QLineEdit, "txtReadOnly");
    auto* highlighted = w.add(page, new QLineEdit, "txtHighlighted");
    // Codes 3 and 12 give the same result in the four record modes, so this test sets none.
    SetFieldTable({{"txtReadOnly", 0, 3}, {"txtHighlighted", 0, 12}});
    EnableDisableFormFields(w.form, false, 0, false);
    w.showActive();
    const QImage grey = readOnly->grab().toImage();
    const QImage yellow = highlighted->grab().toImage();
    // An OleColor holds blue in its high byte and red in its low byte: 0xE6D8C1 is red 0xC1 = 193,
    // green 0xD8 = 216, blue 0xE6 = 230. The sample point is 8 pixels in from the right edge at
    // mid height, clear of the border.
    EXPECT_EQ(grey.pixelColor(grey.width() - 8, grey.height() / 2), QColor(193, 216, 230));
    EXPECT_EQ(yellow.pixelColor(yellow.width() - 8, yellow.height() / 2), QColor(255, 255, 192));
}

TEST_F(FieldEnabling, SingleFieldStates)
{
    struct Case {
        std::int16_t mode;
        bool locked, visible, tabStop;
        vb::OleColor colour;
    };
    // State 1 locks the list and takes it out of the Tab order but leaves its colour, whereas
    // state 3 paints it and keeps the tab stop. State 16 is the one that hides.
    const Case cases[] = {
        {0, false, true, true, kWhite},    {3, true, true, true, kBlueGrey}, {4, false, true, true, kYellow},
        {16, true, false, false, kBlueGrey}, {1, true, true, false, kUntouched},
    };
    for (const Case& c : cases) {
        FieldForm w;
        vb::Control list = vb::Control::of(w.add(w.page("Zero"), new QComboBox, "cboAssociations"));
        list.setBackColor(kUntouched);
        // The list starts hidden for state 0, which must show it, and visible for the others, so
        // that the hiding by state 16 is a real change.
        list.setVisible(c.mode != 0);
        rtnEnableDisableField(w.form, list, c.mode);
        EXPECT_EQ(list.locked(), c.locked) << c.mode;
        EXPECT_EQ(list.visible(), c.visible) << c.mode;
        EXPECT_EQ(list.tabStop(), c.tabStop) << c.mode;
        EXPECT_EQ(list.backColor(), c.colour) << c.mode;
    }
}

TEST_F(FieldEnabling, ClearingEmptiesOnlyTheTabsOwnFieldsAndKeepsTheMode)
{
    FieldForm w;
    auto* page = w.page("Two");
    auto* text = w.add(page, new QLineEdit("Roof"), "txtItem");
    auto* everyTab = w.add(page, new QLineEdit("kept"), "txtEveryTab");
    auto* otherTab = w.add(page, new QLineEdit("kept"), "txtOtherTab");
    auto* combo = w.add(page, new QComboBox, "cboUnits");
    auto* check = w.add(page, new QCheckBox("Flag"), "chkFlag");
    auto* list = w.add(page, new QListWidget, "lstItems");
    combo->addItems({"Day", "Month"});
    combo->setCurrentIndex(1);
    check->setChecked(true);
    list->addItems({"a", "b"});
    list->setCurrentRow(1);
    // Clearing takes rows whose tab equals the slot. A row with tab -1 is passed over here,
    // although EnableDisableFormFields does apply such rows.
    SetFieldTable({{"txtItem", 2, 0}, {"txtEveryTab", -1, 0}, {"txtOtherTab", 1, 0}, {"cboUnits", 2, 0},
                   {"chkFlag", 2, 8}, {"lstItems", 2, 0}});

    gintRecordMode[2] = RecordModeAdd;
    QList<std::int16_t> modesSeen;
    // Connected after the text is filled in, so the list records just the changes made by
    // clearing. One entry is expected: "Roof" becomes empty in a single step, while the slot is
    // temporarily in browse mode.
    QObject::connect(text, &QLineEdit::textChanged, text, [&] { modesSeen << gintRecordMode[2]; });
    ClearFormFields(w.form, 2);

    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(everyTab->text(), "kept");
    EXPECT_EQ(otherTab->text(), "kept");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(modesSeen, QList<std::int16_t>{RecordModeBrowse}) << "change handlers see browse mode";
    EXPECT_EQ(gintRecordMode[2], RecordModeAdd);
}
