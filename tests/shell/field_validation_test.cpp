// Required-field validation from the control database's rows: which fields are required by mode, code,
// colour and visibility, the messages, and where the focus is left.
#include "ControlDbFixture.h"
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using testing_support::ControlDb;
using testing_support::FieldForm;

namespace {

// Runs ValidFields against rows in a test control database and checks its result, the messages and
// beeps recorded by the test services, and the control that has the focus afterwards. ValidFields
// reads the rows itself, but it also looks at the controls' present colour, lock and visibility
// and at the slot's record mode. A test therefore adds rows, builds the window, sets the mode and
// prepares the controls, through enable or by hand, before it validates. SetUp sets the message
// title and creates the table that the rows go into.
class FieldValidation : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ResetSlots();
        gstrMsgTitle = QStringLiteral("Main Menu");
        control.createFieldTable();
    }

    // The last message shown, or "" when none.
    QString shown() const { return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt; }

    testing_support::ServiceScope services;
    ControlDb control;
};

// The window is shown and activated in the constructor, because a control in a hidden window
// cannot receive the focus the tests check. The list starts without a selection, which counts as
// not filled in.
struct ValidationForm : FieldForm {
    QLineEdit* component = nullptr;
    QLineEdit* account = nullptr;
    QComboBox* units = nullptr;
    QLabel* caption = nullptr;
    ValidationForm()
    {
        auto* layout = page("Detail");
        component = add(layout, new QLineEdit, "txtComponent");
        account = add(layout, new QLineEdit, "txtAccountNumber");
        units = add(layout, new QComboBox, "cboUnits");
        caption = add(layout, new QLabel("Caption"), "lblCaption");
        units->addItems({"Day", "Month"});
        units->setCurrentIndex(-1);
        showActive();
    }
    // Field colours and locks as the window would have them after New or Modify.
    void enable(std::int16_t slot)
    {
        // Loading comes first because enabling works from the field table it fills. The slot's
        // record mode must be set before this method is called, since the colours follow from it.
        LoadFieldsDisabled(form);
        EnableDisableFormFields(form, true, slot, false);
    }
};

} // namespace

TEST_F(FieldValidation, RequiredTextByModeWithMessageBeepAndFocus)
{
    control.addRow("frmFixture", "txtComponent", 1, 2, 12, 10, "Component Description");
    // Code 3 is read-only in every mode, so this field stays empty throughout the test without
    // being reported.
    control.addRow("frmFixture", "txtAccountNumber", 1, 3, 5, 20, "Account Number");
    ValidationForm w;
    // The focus starts on the other field, so finding it on txtComponent later shows that
    // validation moved it.
    w.account->setFocus();

    gintRecordMode[1] = RecordModeAdd;
    w.enable(1);
    EXPECT_FALSE(ValidFields(w.form, 1));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(shown(), "Component Description is a required field");
    EXPECT_EQ(services.messages.shown.last().style, vb::vbOKOnly | vb::vbExclamation);
    EXPECT_EQ(services.messages.shown.last().title, "Main Menu");
    EXPECT_EQ(services.desktop.beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), w.component);

    w.component->setText("   ");
    EXPECT_FALSE(ValidFields(w.form, 1)) << "blanks only count as empty";
    w.component->setText("Roof");
    EXPECT_TRUE(ValidFields(w.form, 1));

    // In modify mode code 2 is not required; only the length counts, trailing blanks aside. The texts are put
    // in by code past the field's maximum length.
    w.component->setMaxLength(32767);
    struct Case {
        std::int16_t mode;
        const char* text;
        const char* message;  // nullptr: passes
    };
    // The limit is 12. The second text has 15 characters, but 12 once its trailing blanks are
    // dropped, and passes; the 13 digits fail. Browse mode does not ask for a value either, yet
    // still checks the length.
    const Case cases[] = {
        {RecordModeModify, "", nullptr},
        {RecordModeModify, "123456789012   ", nullptr},
        {RecordModeModify, "1234567890123", "Component Description must be 12 characters or less"},
        {RecordModeBrowse, "", nullptr},
        {RecordModeBrowse, "1234567890123", "Component Description must be 12 characters or less"},
        {RecordModeEmpty, "", nullptr},
    };
    // enable is not called again, so the field keeps the white, unlocked state from add mode. An
    // empty text passes here because of the mode, not because of a colour.
    for (const Case& c : cases) {
        services.messages.shown.clear();
        gintRecordMode[1] = c.mode;
        w.component->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(ValidFields(w.form, 1), c.message == nullptr) << c.mode << " '" << c.text << "'";
        EXPECT_EQ(shown(), c.message ? QString::fromLatin1(c.message) : QString()) << c.mode << " '" << c.text << "'";
    }
}

TEST_F(FieldValidation, ListsWithoutSelectionNameTheFieldWithItsArticle)
{
    struct Case {
        const char* description;
        const char* message;
    };
    // The article follows the first letter, not the sound, hence "an unit". An empty description
    // still gives a message, which then ends in a blank.
    const Case cases[] = {{"Expense Frequency", "Please select an Expense Frequency"},
                          {"unit", "Please select an unit"},
                          {"Frequency of Payment", "Please select a Frequency of Payment"},
                          {"", "Please select a "}};
    for (const Case& c : cases) {
        // Removes the row of the previous case, which would otherwise be validated as well.
        gdbControl.Execute("DELETE FROM FormFieldsDisabled");
        control.addRow("frmFixture", "cboUnits", 2, 0, 10, 10, QString::fromLatin1(c.description));
        ValidationForm w;
        gintRecordMode[2] = RecordModeAdd;
        w.enable(2);
        EXPECT_FALSE(ValidFields(w.form, 2));
        EXPECT_EQ(shown(), c.message);
        EXPECT_EQ(QApplication::focusWidget(), w.units);
        w.units->setCurrentIndex(1);
        EXPECT_TRUE(ValidFields(w.form, 2));
    }
}

TEST_F(FieldValidation, FieldsThatAreHighlightedReadOnlyHiddenOrLockedAreNotRequired)
{
    struct Case {
        const char* why;
        QVariant tab;
        std::function<void(ValidationForm&)> prepare;
        bool required;
    };
    // With a tab number, the two rule colours and hiding exempt a field, while an unknown colour
    // such as green does not. With a Null tab, the lock decides.
    const Case cases[] = {
        {"white", 1, [](ValidationForm&) {}, true},
        {"highlight colour", 1, [](ValidationForm& w) { vb::Control::of(w.component).setBackColor(0xC0FFFF); }, false},
        {"disabled colour", 1, [](ValidationForm& w) { vb::Control::of(w.component).setBackColor(0xE6D8C1); }, false},
        {"uncoloured", 1, [](ValidationForm& w) { vb::Control::of(w.component).setBackColor(0x00FF00); }, true},
        {"hidden", 1, [](ValidationForm& w) { w.component->hide(); }, false},
        {"every tab, unlocked", QVariant(), [](ValidationForm&) {}, true},
        {"every tab, locked", QVariant(), [](ValidationForm& w) { w.component->setReadOnly(true); }, false},
    };
    for (const Case& c : cases) {
        gdbControl.Execute("DELETE FROM FormFieldsDisabled");
        control.addRow("frmFixture", "txtComponent", c.tab, 0, 12, 10, "Component Description");
        ValidationForm w;
        gintRecordMode[1] = RecordModeAdd;
        vb::Control field = vb::Control::of(w.component);
        // enable is not used here; each case starts from an unlocked white field and prepare then
        // changes at most one property.
        field.setLocked(false);
        field.setBackColor(0xFFFFFF);
        c.prepare(w);
        services.messages.shown.clear();
        EXPECT_EQ(ValidFields(w.form, 1), !c.required) << c.why;
    }
}

TEST_F(FieldValidation, OrderSkippedRowsAndFieldsThatCannotBeValidated)
{
    const QString f = "frmFixture";
    // Added first but with the highest sequence, 30, so it must be reported after txtComponent at
    // 20.
    control.addRow(f, "txtAccountNumber", 1, 0, 5, 30, "Account Number");
    control.addRow(f, "lblCaption", 1, 3, 5, 5, "Caption");
    control.addRow(f, "txtComponent", 1, 0, QVariant(), 1, "Not checked");
    control.addRow(f, "txtComponent", 1, 0, 12, 20, "Component Description");
    // Validation does not take -1 as its own tab: at sequence 2 this row would otherwise have been
    // reported first. The Null tab is what stands for every tab here.
    control.addRow(f, "txtComponent", -1, 0, 1, 2, "Every tab");
    control.addRow(f, "txtComponent", 1, 0, 1, 3, QVariant());
    ValidationForm w;
    gintRecordMode[1] = RecordModeAdd;
    w.enable(1);

    EXPECT_FALSE(ValidFields(w.form, 1));
    // The label at sequence 5 gives the first message, with its control name instead of its
    // description, and validation goes on to the row at 20.
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[0].prompt, "Unable to Validate Data for lblCaption");
    EXPECT_EQ(services.messages.shown[1].prompt, "Component Description is a required field")
        << "the lower FieldSequence is reported, the label does not stop validation";
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_TRUE(control.log().contains("ValidFields: frmFixture row for txtComponent skipped"));

    // A field that cannot take the focus is still reported.
    w.component->setText("Roof");
    // A disabled control refuses the focus, so the focus has to stay on txtComponent, where the
    // next line puts it.
    w.account->setEnabled(false);
    w.component->setFocus();
    services.messages.shown.clear();
    EXPECT_FALSE(ValidFields(w.form, 1));
    // The label's message comes first again on this run, so the last one is compared.
    EXPECT_EQ(services.messages.shown.last().prompt, "Account Number is a required field");
    EXPECT_EQ(QApplication::focusWidget(), w.component);
}
