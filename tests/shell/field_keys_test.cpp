// Key presses of the data-entry fields, keyed drop-down lists and their type-ahead search.
#include "FieldFormFixture.h"
#include "support/TestServices.h"

#include "platform/forms/KeyPress.h"
#include "platform/os/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::FieldForm;

namespace {

// Drives the key handlers and the keyed drop-down list functions, partly by direct calls and
// partly through real key events routed by vb::OnKeyPress. A handler gets the key by reference and
// sets it to 0 to keep it from the control. The type-ahead search carries state from one key to
// the next and compares it with the test clock and the stored key press time, so the order of keys
// and clock advances matters. SetUp replaces the store of that time with two lambdas over the
// fixture's own members, which lets tests set the value and count writes.
class FieldKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ResetSlots();
        SetKeyPressTimeStore({[this]() -> std::optional<QString> { return stored; },
                              [this](const QString& text) { stored = text; ++writes; return true; }});
    }
    // The lambdas hold this fixture's address, so they must be removed before it is destroyed.
    void TearDown() override { SetKeyPressTimeStore({}); }

    testing_support::ServiceScope services;
    // The type-ahead tests run with this value, a limit of two seconds.
    std::optional<QString> stored = QStringLiteral("2");
    int writes = 0;
};

// A window with a text box, a keyed list of units and a second list.
struct KeyForm : FieldForm {
    QLineEdit* item = nullptr;
    QComboBox* units = nullptr;
    QComboBox* other = nullptr;
    QLineEdit* amount = nullptr;
    KeyForm()
    {
        auto* layout = page("Expense Items");
        item = add(layout, new QLineEdit, "txtExpenseItem");
        units = add(layout, new QComboBox, "cboUnits");
        other = add(layout, new QComboBox, "cboOther");
        amount = add(layout, new QLineEdit, "txtExpenseAmount");
        vb::Control list = vb::Control::of(units);
        const QStringList names{"Annual", "Apple", "Banana", "Month", "Monthly"};
        for (int i = 0; i < names.size(); ++i) {
            list.addItem(names[i]);
            // newIndex gives the position of the entry just added, which ties the key to the right
            // name. The keys run from 10 for Annual at index 0 to 50 for Monthly at index 4, so a
            // key cannot be mistaken for an index.
            list.setItemData(list.newIndex(), (i + 1) * 10);
        }
        other->addItems({"Bravo", "Papa"});
        // Qt selects the first entry added to an empty list, so the selection is removed to start
        // from none.
        units->setCurrentIndex(-1);
    }
};

} // namespace

TEST_F(FieldKeys, EnterMovesOnAndBackspaceIsAnOrdinaryKey)
{
    KeyForm w;
    w.showActive();
    vb::OnKeyPress(w.item, [&](int& key) { HandleFieldKeyPress(key, vb::Control::of(w.item)); });
    w.item->setFocus();
    QTest::keyClicks(w.item, "Roof repair");
    // Position 5 with length 6 covers "repair" and leaves "Roof " with its trailing blank.
    w.item->setSelection(5, 6);
    QTest::keyClick(w.item, Qt::Key_Backspace);
    EXPECT_EQ(w.item->text(), "Roof ") << "Backspace deletes the selection, not one character";
    QTest::keyClick(w.item, Qt::Key_Return);
    EXPECT_EQ(w.item->text(), "Roof ") << "Enter is not delivered to the field";
    EXPECT_EQ(QApplication::focusWidget(), w.units);

    // A direct call shows that an ordinary character leaves the handler unchanged, so the field
    // receives it.
    int key = 'x';
    HandleFieldKeyPress(key, vb::Control::of(w.item));
    EXPECT_EQ(key, 'x');
}

TEST_F(FieldKeys, SelectFieldTextSelectsTheActiveControlsText)
{
    KeyForm w;
    w.showActive();
    w.amount->setText("$1,250.00");
    w.amount->setFocus();
    w.amount->setCursorPosition(3);
    SelectFieldText();
    EXPECT_EQ(w.amount->selectedText(), "$1,250.00");
    w.form.hide();
    // The earlier selection is removed first, otherwise it would still be there whether or not the
    // second call did anything.
    w.amount->deselect();
    SelectFieldText();
    EXPECT_EQ(w.amount->selectedText(), "") << "nothing happens while the window is not on show";
}

TEST_F(FieldKeys, SetComboElementSelectsByKeyWithoutMarkingChanges)
{
    KeyForm w;
    vb::Control list = vb::Control::of(w.units);
    QList<std::int16_t> modesSeen;
    QObject::connect(w.units, &QComboBox::currentIndexChanged, w.units, [&] { modesSeen << gintRecordMode[2]; });
    gintRecordMode[2] = RecordModeModify;

    struct Case {
        QVariant value;
        int result;
        int selected;
    };
    // The cases share one list and depend on their order. Key 20 selects index 1, which the
    // unknown key 99 then leaves in place with result -1. Text that is no number also gives -1 but
    // clears the selection, and an empty value clears it with result 0.
    const Case cases[] = {
        {40, 0, 3},
        {QStringLiteral("20"), 0, 1},
        {99, -1, 1},  // no entry carries it: the selection stays
        {QStringLiteral("abc"), -1, -1},
        {50, 0, 4},
        {QVariant(), 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetComboElement(list, c.value, 2), QVariant(c.result)) << c.value.toString().toStdString();
        EXPECT_EQ(w.units->currentIndex(), c.selected) << c.value.toString().toStdString();
    }
    // Without this check the loop below would pass even if no change had been signalled.
    EXPECT_FALSE(modesSeen.isEmpty());
    for (std::int16_t m : modesSeen) EXPECT_EQ(m, RecordModeBrowse);
    EXPECT_EQ(gintRecordMode[2], RecordModeModify);

    EXPECT_FALSE(GetComboValue(list).isValid()) << "no selection reads empty, not 0";
    list.setListIndex(2);
    EXPECT_EQ(GetComboValue(list), QVariant(30));
}

TEST_F(FieldKeys, TypeAheadSearchesWithinTheTimeInTheSameList)
{
    KeyForm w;
    w.showActive();
    vb::Control units = vb::Control::of(w.units);
    vb::Control other = vb::Control::of(w.other);
    auto type = [&](vb::Control list, char c) {
        int key = c;
        HandleComboKeyPress(list, key);
        EXPECT_EQ(key, 0) << "the list's own one-letter search does not run";
        return list.listIndex();
    };

    EXPECT_EQ(type(units, 'm'), 3);
    services.clock.advanceMs(1500);
    EXPECT_EQ(type(units, 'o'), 3);
    // The letters extend "mo" step by step. "month" still fits Month at index 3, and the added L
    // leaves Monthly at index 4 as the first match.
    for (char c : {'n', 't', 'h', 'L'}) type(units, c);
    EXPECT_EQ(units.listIndex(), 4) << "\"monthl\" finds Monthly, letter case ignored";
    // Exactly the limit of two seconds already counts as expired.
    services.clock.advanceMs(2000);
    EXPECT_EQ(type(units, 'a'), 0) << "after the type-ahead time the search starts again";
    // The search is now "ap", which finds Apple. A new search for "p" would match nothing and
    // leave Annual selected.
    EXPECT_EQ(type(units, 'p'), 1);
    EXPECT_EQ(type(other, 'b'), 0) << "another list starts its own search";
    EXPECT_EQ(type(units, 'z'), 1) << "back in the first list the search is 'z' alone, found nowhere";

    // The wall clock passing midnight does not cut the search short.
    services.clock.current = QDateTime(QDate(2012, 12, 15), QTime(23, 59, 59, 900));
    services.clock.advanceMs(3000);
    type(units, 'b');
    services.clock.current = services.clock.current.addMSecs(300);
    services.clock.advanceMs(300);
    // "ba" keeps Banana at index 2. Had midnight ended the search, "a" alone would have selected
    // Annual at index 0.
    EXPECT_EQ(type(units, 'a'), 2);

    // Real keys reach the handler through the KeyPress event; Enter moves on.
    vb::OnKeyPress(w.units, [&](int& key) { HandleComboKeyPress(units, key); });
    // Lets the "ba" search expire, so that the typed "mon" does not extend it.
    services.clock.advanceMs(5000);
    w.units->setFocus();
    QTest::keyClicks(w.units, "mon");
    EXPECT_EQ(w.units->currentIndex(), 3);
    QTest::keyClick(w.units, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.other);
}

TEST_F(FieldKeys, KeyPressTimeIsStoredWhenMissingAndKeptWithinOneToSixtySeconds)
{
    struct Case {
        std::optional<QString> stored;
        std::int16_t seconds;
        bool writes;
    };
    // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4. Values outside the range
    // are limited on reading but not written back; a missing value is the one case that writes.
    const Case cases[] = {
        {QStringLiteral("2"), 2, false},  {QStringLiteral("2.5"), 2, false}, {QStringLiteral("3.5"), 4, false},
        {QStringLiteral("0"), 1, false},  {QStringLiteral("-4"), 1, false},  {QStringLiteral("90000"), 60, false},
        {QStringLiteral("abc"), 1, false}, {std::nullopt, 1, true},
    };
    for (const Case& c : cases) {
        stored = c.stored;
        writes = 0;
        EXPECT_EQ(GetKeyPressTime(0), c.seconds) << c.stored.value_or("(missing)").toStdString();
        EXPECT_EQ(writes, c.writes ? 1 : 0);
    }
    // The last case found nothing stored and wrote the default. A non-zero argument, as in the
    // next call, is stored and returned instead.
    EXPECT_EQ(stored, QStringLiteral("1"));
    EXPECT_EQ(GetKeyPressTime(5), 5);
    EXPECT_EQ(stored, QStringLiteral("5"));
}

TEST_F(FieldKeys, KeyPressTimeLivesUnderTheProgramsRegistryKey)
{
    // Empty functions bring back the registry store, and the temporary folder set below gives it a
    // place with no value yet, so the first read must create one.
    SetKeyPressTimeStore({});
    QTemporaryDir config;
    os::SetConfigFolder(config.path());
    gstrVendorKey = QStringLiteral("Orvix");
    gstrExeName = QStringLiteral("ReserveStudy");
    gstrVersion = QStringLiteral("1.00.0000");

    EXPECT_EQ(GetKeyPressTime(0), 1);
    QString text;
    ASSERT_TRUE(ReadRegistryValue(os::HKEY_LOCAL_MACHINE, ProgramRegistryKeyPath(), "Key Press Time", text));
    EXPECT_EQ(text, "1");
    QVariant seven = QStringLiteral("7");
    ASSERT_TRUE(WriteRegistryValue(os::HKEY_LOCAL_MACHINE, ProgramRegistryKeyPath(), "Key Press Time", seven,
                                   os::REG_SZ));
    EXPECT_EQ(GetKeyPressTime(0), 7);
    // The folder setting is global and would otherwise still name the temporary folder, which is
    // deleted when config goes out of scope.
    os::SetConfigFolder({});
}
