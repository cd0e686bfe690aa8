// The main window's field handlers: the display formats a field gets when the user leaves it, marking a tab
// as changed, the focus hints, and the captions assistive tools read.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "main_window/FieldFormats.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include "platform/forms/Control.h"
#include "platform/forms/Toolbar.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

using namespace main_window_test;
using main_window::FieldFormat;
using main_window::FormatFieldText;

namespace {

struct FormatCase {
    FieldFormat format;
    const char* typed;
    const char* shown;
};

TEST(FieldFormatTest, TypedTextsAndWhatTheFieldShowsAfterwards)
{
    const FormatCase cases[] = {
        // Dates: month first, a two-digit year in 1930 to 2029; a text that is no date stays for the user to
        // mend (the save refuses it), blanks empty the field.
        {FieldFormat::Date, "12/31/10", "12/31/2010"},
        {FieldFormat::Date, "12/31/2010", "12/31/2010"},
        {FieldFormat::Date, "1-5-2011", "01/05/2011"},
        {FieldFormat::Date, "Dec 31, 2010", "12/31/2010"},
        {FieldFormat::Date, "6/30/29", "06/30/2029"},
        {FieldFormat::Date, "6/30/30", "06/30/1930"},
        {FieldFormat::Date, "13/1/2011", "13/1/2011"},
        {FieldFormat::Date, "2/30/2011", "2/30/2011"},
        {FieldFormat::Date, "Dec 31", "Dec 31"},
        {FieldFormat::Date, "   ", ""},
        // Rates are typed as percentages.
        {FieldFormat::Percent, "5", "5.00%"},
        {FieldFormat::Percent, "5.00%", "5.00%"},
        {FieldFormat::Percent, "12.345", "12.35%"},
        {FieldFormat::Percent, "", "0.00%"},
        {FieldFormat::Percent, "1.2.3", "1.2.3"},
        {FieldFormat::Percent, "abc", "abc"},
        {FieldFormat::Percent, "100 percent", "100 percent"},
        // Money keeps an amount already shown as money; other text stays for the user to mend.
        {FieldFormat::Money, "1234.5", "$1,234.50"},
        {FieldFormat::Money, "$1,234.50", "$1,234.50"},
        {FieldFormat::Money, "(5)", "($5.00)"},
        {FieldFormat::Money, "12abc", "12abc"},
        {FieldFormat::Money, "249999999999.99", "$249,999,999,999.99"},
        // Beyond the amounts a money field takes: kept for the save to refuse.
        {FieldFormat::Money, "99999999999999.99", "99999999999999.99"},
        {FieldFormat::Money, "1e308", "1e308"},
        {FieldFormat::Money, "", ""},
        // The calculator's dues and expenses show as money what the save reads as an amount; other text stays as
        // typed for the save to refuse by the field's name.
        {FieldFormat::CleanedMoney, "150", "$150.00"},
        {FieldFormat::CleanedMoney, "$2,500.00", "$2,500.00"},
        {FieldFormat::CleanedMoney, "US$ 12", "US$ 12"},
        {FieldFormat::CleanedMoney, "0%", "0%"},
        {FieldFormat::CleanedMoney, "", "$0.00"},
        {FieldFormat::CleanedMoney, "none", "none"},
        {FieldFormat::CleanedMoney, "1.2.3", "1.2.3"},
        {FieldFormat::Count, "1200", "1,200"},
        {FieldFormat::Count, "1,200", "1,200"},
        {FieldFormat::Count, "12 units", "12 units"},
        // A number is shown in the field's form; what only begins with one stays as typed.
        {FieldFormat::Whole, "7b", "7b"},
        {FieldFormat::Whole, " 12 ", "12"},
        {FieldFormat::Whole, "12.5", "12.5"},
        {FieldFormat::Whole, "", "0"},
        {FieldFormat::PlainNumber, "", "0"},
        {FieldFormat::PlainNumber, "0042", "42"},
        {FieldFormat::PlainNumber, "12-40", "12-40"},
        {FieldFormat::PlainNumber, "7.5", "7.5"},
        {FieldFormat::PlainNumberOrEmpty, "", ""},
        {FieldFormat::PlainNumberOrEmpty, "0", ""},
        {FieldFormat::PlainNumberOrEmpty, "5010 Landscaping", "5010 Landscaping"},
        {FieldFormat::PlainNumberOrEmpty, "5010", "5010"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatFieldText(c.format, QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown))
            << int(c.format) << " '" << c.typed << "'";
}

class FieldHandlersTest : public MainWindowTest {
protected:
    MainMenu& showActive()
    {
        MainMenu& w = loadAndShow();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Puts the tab on show into modify mode, its fields unlocked, as the Modify command does.
    void modify(MainMenu& w)
    {
        gintRecordMode[gintTabNumber] = RecordModeModify;
        EnableDisableFormFields(w, true, gintTabNumber, false);
        RefreshToolbar(w, false, gintTabNumber);
    }
    // Enters the field and leaves it again for the next one.
    void enterAndLeave(QLineEdit* field)
    {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        window->txtLastUpdate0->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

TEST_F(FieldHandlersTest, LeavingAFieldInBrowseModeFormatsItWithoutEnablingSave)
{
    MainMenu& w = showActive();
    w.txtInflationRate->setText(QStringLiteral("5"));
    enterAndLeave(w.txtInflationRate);
    EXPECT_EQ(w.txtInflationRate->text(), QStringLiteral("5.00%"));
    w.txtUnits->setText(QStringLiteral("1300"));
    enterAndLeave(w.txtUnits);
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("1,300"));
    EXPECT_FALSE(gblnChangesPending);
    EXPECT_FALSE(w.Toolbar1->button(QStringLiteral("save"))->isEnabled());

    // No separator: kept for the user to mend, with the hint on the status bar.
    w.txtFYEndingDate->setText(QStringLiteral("Dec 31"));
    enterAndLeave(w.txtFYEndingDate);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("Dec 31"));
    // The status bar keeps one of the two blanks, and logs what it shows.
    EXPECT_TRUE(logText().contains(QStringLiteral("Invalid Date Entered. Please try again.")));
}

TEST_F(FieldHandlersTest, NumbersShownInTheirFormatAreNeverCutByTheFieldLength)
{
    MainMenu& w = showActive();
    pressToolbarKey(QStringLiteral("modify"));
    ASSERT_EQ(vb::Control::of(w.txtAnnualProvision).maxLength(), 25);
    w.txtAnnualProvision->setText(QStringLiteral("249999999999.99"));
    enterAndLeave(w.txtAnnualProvision);
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$249,999,999,999.99"));
    w.txtUnits->setText(QStringLiteral("999999999"));
    enterAndLeave(w.txtUnits);
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("999,999,999"));
    // Loading the field rules again (every activation does) keeps the whole text.
    vb::Control::of(w.txtUnits).setMaxLength(9);
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("999,999,999"));
    // What the user types is not cut either: the save refuses a text longer than the field takes.
    w.txtUnits->clear();
    QTest::keyClicks(w.txtUnits, QStringLiteral("12345678901"));
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("12345678901"));

    w.txtUnits->setText(QStringLiteral("1,200"));
    w.txtInflationDues->setText(QStringLiteral("10.00%"));
    pressToolbarKey(QStringLiteral("save"));
    ASSERT_EQ(gintRecordMode[0], RecordModeBrowse) << (services.messages.shown.isEmpty() ? "" : services.messages.shown.last().prompt.toStdString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(AnnualProvision) FROM ReserveParameters WHERE AssociationID = 7")).toDouble(),
              249999999999.99);
    // Shown again whole, not as out of range.
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$249,999,999,999.99"));
}

TEST_F(FieldHandlersTest, InModifyModeTypingMarksTheTabAndOnSomeFieldsAClickAlready)
{
    MainMenu& w = showActive();
    modify(w);
    QTest::mouseClick(w.txtInflationRate, Qt::LeftButton);
    EXPECT_FALSE(gblnChangesPending);
    QTest::mouseClick(w.txtInflationDues, Qt::LeftButton);
    EXPECT_TRUE(gblnChangesPending);
    EXPECT_TRUE(w.Toolbar1->button(QStringLiteral("save"))->isEnabled());

    RefreshToolbar(w, false, 0);
    w.txtInflationRate->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(w.txtInflationRate, QStringLiteral("4"));
    EXPECT_TRUE(gblnChangesPending);
    // Enter moves on like Tab, and the rate is shown as a percentage.
    w.txtInflationRate->selectAll();
    QTest::keyClicks(w.txtInflationRate, QStringLiteral("4.5"));
    QTest::keyClick(w.txtInflationRate, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(w.txtInflationRate->hasFocus());
    EXPECT_EQ(w.txtInflationRate->text(), QStringLiteral("4.50%"));
}

TEST_F(FieldHandlersTest, NothingIsMarkedBeforeTheWindowIsShown)
{
    MainMenu& w = load();
    gintRecordMode[0] = RecordModeModify;
    w.txtUnits->setText(QStringLiteral("12"));
    EXPECT_FALSE(gblnChangesPending);
}

TEST_F(FieldHandlersTest, EnteringAFieldShowsItsHintAndSelectsWhereTheFieldDoes)
{
    MainMenu& w = showActive();
    w.txtReserveBalance->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(statusText(), QStringLiteral("Please enter the Current Reserve Balance"));
    EXPECT_EQ(w.txtReserveBalance->selectedText(), w.txtReserveBalance->text());

    w.SSTab1->setCurrentIndex(2);
    w.txtExpenseItem->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(statusText(), QStringLiteral("Expense Description"));
    EXPECT_TRUE(w.txtExpenseItem->selectedText().isEmpty());
}

TEST_F(FieldHandlersTest, EveryFieldOfTheTabsIsNamedByItsCaption)
{
    MainMenu& w = load();
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    int fields = 0;
    for (int tab = 0; tab < w.SSTab1->count(); ++tab) {
        for (QWidget* field : w.SSTab1->widget(tab)->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field) && !qobject_cast<QProgressBar*>(field))
                continue;
            ++fields;
            QString caption;
            for (QLabel* label : w.findChildren<QLabel*>())
                if (label->buddy() == field) caption = label->text();
            if (field == w.cboUnits) {
                // A list on this desktop reports its entry as its accessible name; its own name is the hint's.
                EXPECT_EQ(field->accessibleName(), QStringLiteral("Frequency of Payment"));
                continue;
            }
            EXPECT_FALSE(caption.isEmpty()) << field->objectName().toStdString();
            EXPECT_EQ(nameOf(field), caption) << field->objectName().toStdString();
        }
    }
    EXPECT_EQ(fields, 35);
    EXPECT_EQ(nameOf(w.txtMinReserveBalance), QStringLiteral("Minimum Recommended Reserve Balance:"));
    EXPECT_EQ(nameOf(w.txtEstMoDues), QStringLiteral("Estimated Monthly Dues:"));
    EXPECT_EQ(nameOf(w.txtSequence), QStringLiteral("Sort Sequence:"));
    EXPECT_EQ(nameOf(w.txtExpenseAmount), QStringLiteral("Expense Amount:"));
}

} // namespace
