// Loading and showing the tabs' records, the association selector and record navigation on the main window.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/forms/Control.h"
#include "platform/forms/Toolbar.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace main_window_test;

namespace {

using RecordsTest = MainWindowTest;

// Loads the window on the fixture's database, moves about in it by toolbar keys, tab changes and
// picks, and compares the fields, the status text and the shared globals with the stored rows.
// Association 7, Harbor Point, is the one stored as picked last and has summaries for 2009 to
// 2011; the year of the summary on show decides which component and expense tables the other tabs
// read. Tests that need different data change it before the load, or after it when the point is
// that the window does not read it again. load leaves the window hidden, while loadAndShow is
// needed wherever toolbar keys are meant to work.
TEST_F(RecordsTest, LoadOpensTheLatestYearOfTheAssociationPickedLast)
{
    MainMenu& w = load();
    EXPECT_EQ(glngAssociationID, 7);
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Harbor Point"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 3 of 3"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    EXPECT_EQ(w.txtInflationRate->text(), QStringLiteral("3.50%"));
    EXPECT_EQ(w.txtInflationDues->text(), QStringLiteral("2.00%"));
    EXPECT_EQ(w.txtInterestRate->text(), QStringLiteral("1.50%"));
    EXPECT_EQ(w.txtTaxRate->text(), QStringLiteral("28.00%"));
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("($1,250.00)"));
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$24,000.00"));
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("1,200"));
    EXPECT_EQ(w.txtLastUpdate0->text(), QStringLiteral("11/02/2011"));
    EXPECT_EQ(w.txtMonthlyDues->text(), QStringLiteral("$185.50"));
    // 1,500 a month and 12,000 a year.
    EXPECT_EQ(w.txtMonthlyExpenses->text(), QStringLiteral("$2,500.00"));
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2011"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(RecordsTest, PriorMovesBackAndBeepsOnceAtTheFirstRecord)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 2 of 3"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2010"));
    // This step reaches the first record and is still a real move, so it makes no sound. The beep
    // comes with the next press, which has nowhere to go and leaves the record as it is.
    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 3"));
    EXPECT_EQ(services.desktop.beeps, 0);

    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(services.desktop.beeps, 1);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 3"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2009"));

    pressToolbarKey(QStringLiteral("movelast"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 3 of 3"));
    pressToolbarKey(QStringLiteral("movefirst"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2009"));
    pressToolbarKey(QStringLiteral("movenext"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 2 of 3"));
    // The count is still 1 after the moves to the last, first and next records, because each of
    // them found a record to show.
    EXPECT_EQ(services.desktop.beeps, 1);
}

TEST_F(RecordsTest, ToolbarKeysDoNothingWhileTheWindowIsHidden)
{
    // The window is loaded but not shown. The key is therefore ignored, and the status stays at
    // the third record instead of going to the second.
    load();
    pressToolbarKey(QStringLiteral("moveprior"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 3 of 3"));
}

TEST_F(RecordsTest, PickingAnAssociationStoresItAndOpensItsLatestYear)
{
    MainMenu& w = loadAndShow();
    pickAssociation(0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastAssociationID FROM INIFile")).toInt(), 0);
    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(gstrAssociationName, QStringLiteral("Sample Data"));
    // A real change of association raises this flag. Picking the one already open leaves it down,
    // as the next test checks.
    EXPECT_TRUE(gblnRegenerate);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 1"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Opening 0 - Sample Data")));
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Sample Data"));
}

TEST_F(RecordsTest, PickingTheCurrentAssociationChangesNothing)
{
    load();
    // The value 99 serves as a marker and is written after the load so that it does not affect
    // which association opens. If picking 7 again stored anything, the marker would be
    // overwritten.
    exec(QStringLiteral("UPDATE INIFile SET LastAssociationID = 99"));
    window->show();
    pickAssociation(7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastAssociationID FROM INIFile")).toInt(), 99);
    EXPECT_FALSE(gblnRegenerate);
    EXPECT_FALSE(logText().contains(QStringLiteral("Opening 7")));
}

TEST_F(RecordsTest, AssociationKeysAboveSixteenBitsArePickedAndStored)
{
    MainMenu& w = loadAndShow();
    // 40000 is above 32,767, the largest signed 16-bit number, so the key must stay wider all the
    // way through the selector, the global and the stored column.
    pickAssociation(40000);
    EXPECT_EQ(glngAssociationID, 40000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastAssociationID FROM INIFile")).toInt(), 40000);
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("12"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Opening 40000 - Cedar Ridge")));
}

TEST_F(RecordsTest, AnAssociationWithoutReserveSummaryShowsTheNoRecordsMessage)
{
    MainMenu& w = loadAndShow();
    // Messages from the load are cleared so that the count below covers the pick alone.
    services.messages.shown.clear();
    pickAssociation(9);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("There are no matching records in the Database")));
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("Begin by adding new records")));
    EXPECT_EQ(gintRecordMode[0], RecordModeEmpty);
    EXPECT_EQ(glngRecordCount[0], 0);
    EXPECT_TRUE(w.txtFYEndingDate->text().isEmpty());
    EXPECT_TRUE(w.txtUnits->text().isEmpty());

    // The other tabs cannot be opened without a Reserve Summary.
    w.SSTab1->setCurrentIndex(1);
    // The request for tab 1 is turned back: both the tab widget and gintTabNumber are at 0 again,
    // and the user is told to enter a Reserve Summary first.
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(gintTabNumber, 0);
    EXPECT_TRUE(services.messages.shown.last().prompt.startsWith(QStringLiteral("Please enter Reserve Study Information")));
}

TEST_F(RecordsTest, TheStoredAssociationIsReadOnceAtTheLoad)
{
    MainMenu& w = loadAndShow();
    // Another copy sharing the database picks association 0.
    exec(QStringLiteral("UPDATE INIFile SET LastAssociationID = 0"));
    // Moving to 2010 first makes two mistakes visible. Following the stored value would switch to
    // association 0, and a plain reload would jump back to 2011.
    pressToolbarKey(QStringLiteral("moveprior"));
    ActivateMainMenu();
    EXPECT_EQ(glngAssociationID, 7);
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Harbor Point"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
}

TEST_F(RecordsTest, ReserveDetailShowsTheStudyYearsComponentsOfTheAssociation)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(gintTabNumber, 1);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 2"));
    EXPECT_EQ(w.txtReserveYear->text(), QStringLiteral("2011"));
    EXPECT_EQ(w.txtSequence->text(), QStringLiteral("10"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$25,000.00"));
    EXPECT_EQ(w.txtEstRemainYears->text(), QStringLiteral("9"));
    // The hint spans every association's rows of the year.
    EXPECT_EQ(w.lblLastSequence->text(), QStringLiteral("Last Sequence Number Used: 45"));

    pressToolbarKey(QStringLiteral("movenext"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Paint"));
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$8,000.50"));
    EXPECT_TRUE(w.txtEstRemainYears->text().isEmpty());
    EXPECT_EQ(w.txtLastUpdate1->text(), QStringLiteral("03/02/2011"));
}

TEST_F(RecordsTest, ComponentsWithoutIdAreNumberedInSequenceOrderForTheAssociationOnly)
{
    // One component has no ID and the other has one far out of order. The missing ID causes all of
    // the association's components to be numbered again from 1 by sequence, so Roof goes from 77
    // to 1 and Paint gets 2.
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET ID = NULL WHERE Component = 'Paint'"));
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET ID = 77 WHERE Component = 'Roof'"));
    // The numbering is part of the load and does not wait for the component tab to be opened.
    load();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM [2011ReserveStudy] WHERE Component = 'Roof'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM [2011ReserveStudy] WHERE Component = 'Paint'")).toInt(), 2);
    // Pool belongs to another association and keeps its ID of 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM [2011ReserveStudy] WHERE Component = 'Pool'")).toInt(), 3);
}

TEST_F(RecordsTest, ExpenseItemsShowTheirUnitAndTheUnitListIsOrderedByName)
{
    MainMenu& w = loadAndShow();
    QStringList names;
    QList<int> ids;
    for (int i = 0; i < w.cboUnits->count(); ++i) {
        names << w.cboUnits->itemText(i);
        ids << w.cboUnits->itemData(i).toInt();
    }
    EXPECT_EQ(names, (QStringList{"Day", "Month", "Week", "Year"}));
    // The list is sorted by name, so a position is not a unit's key: Month is at index 1 but has
    // key 2, and Week the reverse. The key has to be read from the item data.
    EXPECT_EQ(ids, (QList<int>{0, 2, 1, 3}));

    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 2"));
    EXPECT_EQ(w.txtExpenseYear->text(), QStringLiteral("2011"));
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));
    EXPECT_EQ(w.txtExpenseAmount->text(), QStringLiteral("$12,000.00"));
    // The row stores the unit's key, and the selector shows the matching name: key 3 is Year here,
    // and key 2 is Month for the next row.
    EXPECT_EQ(w.cboUnits->currentText(), QStringLiteral("Year"));
    pressToolbarKey(QStringLiteral("movenext"));
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Landscaping"));
    EXPECT_EQ(w.cboUnits->currentText(), QStringLiteral("Month"));
}

TEST_F(RecordsTest, AMissingExpenseTableIsCreatedFromThePriorYear)
{
    // The 2011 rows are copied to 2010 before their own table is dropped, which leaves the prior
    // year as the source for making the missing one.
    exec(QStringLiteral("SELECT * INTO [2010ExpenseItems] FROM [2011ExpenseItems]"));
    exec(QStringLiteral("DROP TABLE [2011ExpenseItems]"));
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 2"));
    // Raised by the 2010 inflation rate (3.2 %) and kept in whole units.
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));
    // 12,000 raised by 3.2 % is 12,000 × 1.032 = 12,384.
    EXPECT_EQ(w.txtExpenseAmount->text(), QStringLiteral("$12,384.00"));
}

TEST_F(RecordsTest, AnExpenseTableThatCannotBeCreatedLeavesTheTabEmpty)
{
    // Neither the year's table nor a prior year's or the template: the creation copies nothing.
    exec(QStringLiteral("DROP TABLE [2011ExpenseItems]"));
    // ExpenseItems is the template that would otherwise be the last source for a new table.
    exec(QStringLiteral("DROP TABLE ExpenseItems"));
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(gintTabNumber, 2);
    EXPECT_EQ(gintRecordMode[2], RecordModeEmpty);
    EXPECT_EQ(glngRecordCount[2], 0);
    EXPECT_TRUE(w.txtExpenseItem->text().isEmpty());
    // The failed creation leaves an empty tab, and the program is not ended over it.
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(RecordsTest, DuesCalculatorRepeatsTheFiscalYearAndLocksTheSelector)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(3);
    EXPECT_EQ(w.lblFYEndingDate->text(), QStringLiteral("Fiscal Year Ending Date: 12/31/2011"));
    EXPECT_EQ(gintRecordMode[3], RecordModeBrowse);
    EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
    // On this tab the selector is locked although the mode is Browse, so the lock depends on the
    // tab as well as on an open edit. Going back to tab 0 releases it.
    EXPECT_TRUE(vb::Control::of(w.cboAssociations).locked());
    w.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(vb::Control::of(w.cboAssociations).locked());
}

TEST_F(RecordsTest, ReturningToTheWindowKeepsAnEditWithPendingChanges)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    // The mode and the pending flag are set by hand in place of pressing Modify, since the test is
    // about what activation does with them.
    gintRecordMode[1] = RecordModeModify;
    RefreshToolbar(w, true, 1);
    w.txtComponent->setText(QStringLiteral("Roof and gutters"));

    ActivateMainMenu();
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_TRUE(gblnChangesPending);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof and gutters"));

    // Without typed changes the edit ends there, as a re-selection of the tab.
    RefreshToolbar(w, false, 1);
    // The flag has been cleared although the box still holds the longer text. Activation goes by
    // the flag and not by comparing texts, so it reads the row again and Roof comes back.
    ActivateMainMenu();
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
}

} // namespace

TEST_F(RecordsTest, AnEmptyReserveSummaryStaysEmptyWhenTheWindowIsActivated)
{
    MainMenu& w = loadAndShow();
    pickAssociation(9);
    ASSERT_EQ(gintRecordMode[0], RecordModeEmpty);
    // Activation must not turn Empty into Browse, or Modify, Delete and Print would be offered
    // with no record behind them.
    ActivateMainMenu();
    EXPECT_EQ(gintRecordMode[0], RecordModeEmpty);
    for (const char* key : {"modify", "delete", "print"}) {
        SCOPED_TRACE(key);
        QAction* button = w.Toolbar1->button(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_FALSE(w.mnuModify->isEnabled());
    EXPECT_FALSE(w.mnuDelete->isEnabled());
}

TEST_F(RecordsTest, ALockedSelectorRefusesAssistiveTechnologyAndItsClick)
{
    MainMenu& w = loadAndShow();
    // Opening the component tab is enough to lock the selector; no edit has been started.
    w.SSTab1->setCurrentIndex(1);
    ASSERT_TRUE(vb::Control::of(w.cboAssociations).locked());

    // The accessibility action that opens the list.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w.cboAssociations);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    // Pending events are processed first, so that a list whose opening was merely queued would be
    // visible by the time of the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.cboAssociations->view()->isVisible());

    // A pick that reaches the selector all the same changes nothing.
    w.cboAssociations->setCurrentIndex(w.cboAssociations->findText(QStringLiteral("Sample Data")));
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand. The window has to refuse the pick and also put the selector's
    // text back to the association that is open.
    emit w.cboAssociations->activated(w.cboAssociations->currentIndex());
    EXPECT_EQ(glngAssociationID, 7);
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Harbor Point"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
}
