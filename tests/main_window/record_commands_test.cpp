// New, Modify, Cancel and Delete on the main window's data tabs, the refused saves, and the record commands'
// menu items and shortcuts.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Control.h"
#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace main_window_test;

namespace {

// Drives the window by toolbar keys, menu slots and shortcuts, then checks the outcome in three
// places: the text in the widgets, the globals gintRecordMode and gblnChangesPending, and the rows
// read back by SQL. gintRecordMode is indexed by tab: 0 is the Reserve Summary, 1 the components,
// 2 the expense items. Tests that need other tables or rows change the database before
// loadAndShow, so that the window loads the changed data. The answer to a question has to be
// scripted before the key that raises it.
class RecordCommandsTest : public MainWindowTest {
protected:
    // Sets the text and then refreshes the toolbar with changes pending for the tab in
    // gintTabNumber. The field's tab must therefore be on show first, or the refresh would go to
    // another tab.
    void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }
    // The key must be one that the toolbar has, because the button found is used without a null
    // check.
    bool enabled(const char* key) { return window->Toolbar1->button(QString::fromLatin1(key))->isEnabled(); }
    // Gives an empty string when nothing was shown, so a failing expectation can print it without
    // calling last() on an empty list.
    QString lastMessage() { return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt; }
    int count(const QString& sql) { return scalar(sql).toInt(); }
    QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
};

TEST_F(RecordCommandsTest, NewOnReserveDetailOpensEmptyFieldsForTheStudyYear)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("new"));

    EXPECT_EQ(gintRecordMode[1], RecordModeAdd);
    EXPECT_TRUE(w.txtComponent->text().isEmpty());
    EXPECT_TRUE(w.txtEstReplacementCost->text().isEmpty());
    // The study year is filled in by New itself, taken from the summary on show (12/31/2011),
    // while the fields the user has to enter start empty.
    EXPECT_EQ(w.txtReserveYear->text(), QStringLiteral("2011"));
    EXPECT_FALSE(w.txtComponent->isReadOnly());
    EXPECT_EQ(w.focusWidget(), w.txtSequence);
    // While a row is being added the association cannot be switched and the dues cannot be
    // calculated. Both are given back when the edit ends, as the cancel test checks for Modify.
    EXPECT_TRUE(vb::Control::of(w.cboAssociations).locked());
    EXPECT_FALSE(w.cmdCalculateDues->isEnabled());
    EXPECT_TRUE(enabled("cancel"));
    EXPECT_FALSE(enabled("save"));  // until a field changes
    EXPECT_FALSE(enabled("new"));
    EXPECT_FALSE(enabled("delete"));
    // The pending flag that this helper passes is what turns Save on. Until then the mode is Add,
    // but there is nothing to store.
    type(w.txtComponent, QStringLiteral("Gate"));
    EXPECT_TRUE(enabled("save"));
}

TEST_F(RecordCommandsTest, CancelOfANewRowOnAnEmptyTabEmptiesItAgain)
{
    MainMenu& w = loadAndShow();
    pickAssociation(40000);  // a Reserve Summary of 2011 and no expense items
    w.SSTab1->setCurrentIndex(2);
    ASSERT_EQ(gintRecordMode[2], RecordModeEmpty);
    pressToolbarKey(QStringLiteral("new"));
    EXPECT_EQ(gintRecordMode[2], RecordModeAdd);
    // The year and the unit list that New writes are nothing typed: Cancel has nothing to ask about.
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    // The mode goes back to Empty and not to Browse, since the association has no expense row to
    // return to. That is why New is offered again while Modify and Delete stay off.
    EXPECT_EQ(gintRecordMode[2], RecordModeEmpty);
    EXPECT_TRUE(enabled("new"));
    EXPECT_FALSE(enabled("modify"));
    EXPECT_FALSE(enabled("delete"));
    EXPECT_TRUE(w.txtExpenseItem->isReadOnly());
}

TEST_F(RecordCommandsTest, NewWithoutTypingLeavesTheTabUnchangedAndAnotherTabOpens)
{
    MainMenu& w = loadAndShow();
    // Both tabs hold rows for association 7, so ending the Add leads to Browse here, unlike on an
    // empty tab. Each pass leaves through tab 0, which gives the next one the same starting point.
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        w.SSTab1->setCurrentIndex(tab);
        // The window can refuse a change of tab, so the test stops here if the switch did not
        // happen. Otherwise New would act on the wrong tab and the checks below would mislead.
        ASSERT_EQ(gintTabNumber, tab);
        pressToolbarKey(QStringLiteral("new"));
        ASSERT_EQ(gintRecordMode[tab], RecordModeAdd);
        EXPECT_FALSE(gblnChangesPending);
        EXPECT_FALSE(enabled("save"));
        // Leaving the tab is what ends the Add. With no changes pending it happens without a
        // question, and the mode of the tab left behind falls back to Browse.
        w.SSTab1->setCurrentIndex(0);
        EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
        EXPECT_EQ(gintTabNumber, 0);
        EXPECT_EQ(gintRecordMode[tab], RecordModeBrowse);
    }
    // Typing still marks the new row.
    w.SSTab1->setCurrentIndex(2);
    pressToolbarKey(QStringLiteral("new"));
    // The text is set directly and not through type(), because type() would report the change
    // itself. This way the pending flag can come only from the window's own handling of the edited
    // field.
    w.txtExpenseItem->setText(QStringLiteral("Snow"));
    EXPECT_TRUE(gblnChangesPending);
    EXPECT_TRUE(enabled("save"));
}

TEST_F(RecordCommandsTest, CancelAsksOnlyWhenSomethingChanged)
{
    MainMenu& w = loadAndShow();
    // Modify followed at once by Cancel leaves nothing pending, so no question appears and no
    // answer is scripted.
    pressToolbarKey(QStringLiteral("modify"));
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);

    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtReserveBalance, QStringLiteral("$99.00"));
    // Answering No must leave everything as it was: still in Modify, with the typed $99.00 in the
    // box. The second Cancel below therefore meets the same pending change and asks again.
    services.messages.script({vb::vbNo});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Do you want to abandon the changes")));
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("$99.00"));

    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    // The stored balance of -1250 is shown again in place of the typed amount; negative currency
    // appears in parentheses.
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("($1,250.00)"));
    EXPECT_FALSE(vb::Control::of(w.cboAssociations).locked());
    EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
}

TEST_F(RecordCommandsTest, ModifyOffersTheCalculatedAnnualContribution)
{
    MainMenu& w = loadAndShow();
    struct Case {
        const char* calculated;
        int answer;
        bool asked;
        const char* provisionAfter;
    };
    // The stored provision is $24,000.00. The question comes when the calculated amount is neither
    // empty nor zero and differs from it: $1,200.00 is asked about, while $24,000.00, an empty
    // text and $0.00 are passed over. Yes copies the calculated amount, and No keeps $24,000.00.
    const Case cases[] = {
        {"$1,200.00", vb::vbYes, true, "$1,200.00"},
        {"$1,200.00", vb::vbNo, true, "$24,000.00"},
        {"$24,000.00", vb::vbYes, false, "$24,000.00"},
        {"", vb::vbYes, false, "$24,000.00"},
        {"$0.00", vb::vbYes, false, "$24,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calculated);
        services.messages.shown.clear();
        // Two answers are queued because the first case needs both: one for the question that
        // Modify asks, then Yes for Cancel's question about the copied value. In the other cases
        // nothing has changed by then, so Cancel does not ask.
        services.messages.script({c.answer, vb::vbYes});
        // The calculated contribution is written straight into its field, so each case can choose
        // the amount without running the dues calculation.
        w.txtReserveContribution->setText(QString::fromLatin1(c.calculated));
        pressToolbarKey(QStringLiteral("modify"));
        ASSERT_EQ(services.messages.shown.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(lastMessage(), QStringLiteral("The entered Annual Reserve Contribution ($24,000.00) is different from the "
                                                    "calculated Annual Reserve Contribution ($1,200.00).  Would you like to "
                                                    "update the value with the calculated value?"));
        }
        EXPECT_EQ(w.txtAnnualProvision->text(), QString::fromLatin1(c.provisionAfter));
        // Taking over the calculated value counts as a change and turns Save on without any
        // typing. Declining it, or not being asked, leaves Save off.
        EXPECT_EQ(enabled("save"), c.answer == vb::vbYes && c.asked);
        pressToolbarKey(QStringLiteral("cancel"));
        // Cancel must have put the stored $24,000.00 back before the next case compares against
        // it.
        ASSERT_EQ(gintRecordMode[0], RecordModeBrowse);
    }
}

TEST_F(RecordCommandsTest, DeletingAReserveSummaryRemovesTheAssociationsRowsOfThatYear)
{
    // The income table is made here with a row for association 7 and one for association 0. The
    // delete has to take the first and leave the second, which shows that it filters by
    // association and does not drop the table.
    exec(QStringLiteral("CREATE TABLE [2011IncomeItems] (AssociationID INTEGER, AccountNumber DOUBLE, IncomeItem TEXT(255), "
                        "IncomeAmount CURRENCY, Unit INTEGER2, LastUpdate DATETIME)"));
    exec(QStringLiteral("INSERT INTO [2011IncomeItems] (AssociationID, IncomeItem) VALUES (7, 'Laundry')"));
    exec(QStringLiteral("INSERT INTO [2011IncomeItems] (AssociationID, IncomeItem) VALUES (0, 'Rent')"));
    // A component of the same association in 2010 shows that the delete keeps to the tables of the
    // year on show.
    exec(QStringLiteral("CREATE TABLE [2010ReserveStudy] (AssociationID INTEGER, Sequence INTEGER2, Component TEXT(255), ID LONG)"));
    exec(QStringLiteral("INSERT INTO [2010ReserveStudy] (AssociationID, Sequence, Component, ID) VALUES (7, 1, 'Roof', 1)"));
    MainMenu& w = loadAndShow();

    services.messages.script({vb::vbNo});
    pressToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Are you sure that you want to delete the Reserve Study Summary for '2011' "
                                            "and all supporting data?"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    // Association 7 has summaries for 2009, 2010 and 2011. Answering No leaves all three, and the
    // Yes below brings the count to 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")), 3);

    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")), 2);
    for (const char* table : {"2011ReserveStudy", "2011ExpenseItems", "2011IncomeItems"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE AssociationID = 7").arg(QLatin1String(table))), 0) << table;
    // Other associations and other years keep their rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011IncomeItems] WHERE AssociationID = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2010ReserveStudy]")), 1);
    // The deleted record was the last of three, so the window moves to the one before it, which is
    // now record 2 of 2.
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 2 of 2"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
}

TEST_F(RecordCommandsTest, TheRowOnShowIsTheOneChangedAfterTheDataDatabaseWasReopened)
{
    MainMenu& w = loadAndShow();
    // The start-up reopens the data database once the window is loaded: every association's rows, on the first.
    grsReserveParameters = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM ReserveParameters"));
    // The global recordset now covers every association and stands on its first row, while the
    // window still shows Harbor Point's 2011. Activation has to bring the two together again,
    // because a delete acting on the recordset's own position could take a different row from the
    // one named in the question.
    ActivateMainMenu();
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("delete"));
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("for '2011'"))) << lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")), 2);
    // The table starts with five summaries, so four left, two of them association 7's, means that
    // exactly one row went and that it was one of this association's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters")), 4);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
}

TEST_F(RecordCommandsTest, DeletingTheOnlyComponentEmptiesTheTab)
{
    // The new row makes Pool the one component of association 40000. Association 0 has a component
    // of the same name, so a delete that went by name alone would be noticed in the final count.
    exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, Component, ID) VALUES (40000, 1, 'Pool', 9)"));
    MainMenu& w = loadAndShow();
    pickAssociation(40000);
    w.SSTab1->setCurrentIndex(1);
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("delete"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Are you sure that you want to delete the Reserve Component 'Pool'?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 40000")), 0);
    EXPECT_EQ(gintRecordMode[1], RecordModeEmpty);
    EXPECT_TRUE(enabled("new"));
    EXPECT_FALSE(enabled("delete"));
    EXPECT_FALSE(enabled("modify"));

    // Nothing is offered for deletion on an empty tab, even when the command is reached.
    services.messages.shown.clear();
    // The slot is called directly because the disabled toolbar button would not pass the command
    // on. The mode Empty has to stop it before any question is asked.
    w.mnuDelete_Click();
    EXPECT_TRUE(services.messages.shown.isEmpty());
    // The three rows left are Roof and Paint of association 7 and the Pool of association 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy]")), 3);
}

TEST_F(RecordCommandsTest, RefusedTextsKeepTheEditOpenAndStoreNothing)
{
    // The field is given as a function because the cases are built before the window exists; it is
    // looked up once the window has been loaded.
    struct Case {
        int tab;
        std::function<QLineEdit*(MainMenu&)> field;
        const char* text;
        const char* message;
    };
    // The stored summary has 2.00% for dues against an inflation rate of 3.50%, so it already
    // breaks the rule about the two rates. A bad Units or Tax Rate still gets its own message,
    // which means that these checks run before the two rates are compared. The same 40,000 is out
    // of range for the units but too large for the sort sequence, each with its own wording.
    const Case cases[] = {
        {0, [](MainMenu& w) { return w.txtReserveBalance; }, "1.2.3",
         "The value entered for 'Current Reserve Balance' (1.2.3) is not a number."},
        {0, [](MainMenu& w) { return w.txtAnnualProvision; }, "999999999999999999",
         "The value entered for 'Current Annual Provision Contribution' (999999999999999999) is too large for this field."},
        {0, [](MainMenu& w) { return w.txtAnnualProvision; }, "1e308",
         "The value entered for 'Current Annual Provision Contribution' (1e308) is too large for this field."},
        {0, [](MainMenu& w) { return w.txtInflationDues; }, "2.5",
         "The Inflation Rate for Dues must be greater than or equal to the specified Inflation Rate."},
        // What the projection refuses is refused here, naming the range.
        {0, [](MainMenu& w) { return w.txtUnits; }, "-5",
         "The value entered for 'Number of Units in Complex' (-5) must be a whole number from 1 to 32,767."},
        {0, [](MainMenu& w) { return w.txtUnits; }, "0",
         "The value entered for 'Number of Units in Complex' (0) must be a whole number from 1 to 32,767."},
        {0, [](MainMenu& w) { return w.txtUnits; }, "12.5",
         "The value entered for 'Number of Units in Complex' (12.5) must be a whole number from 1 to 32,767."},
        {0, [](MainMenu& w) { return w.txtUnits; }, "40,000",
         "The value entered for 'Number of Units in Complex' (40,000) must be a whole number from 1 to 32,767."},
        {0, [](MainMenu& w) { return w.txtInterestRate; }, "1308.00%",
         "The value entered for 'Estimated Interest Rate' (1308.00%) must be a rate from 0.00% to 100.00%."},
        {0, [](MainMenu& w) { return w.txtTaxRate; }, "100.01%",
         "The value entered for 'Tax Rate on Accrued Interest' (100.01%) must be a rate from 0.00% to 100.00%."},
        {1, [](MainMenu& w) { return w.txtYearNew; }, "abcd",
         "The value entered for 'Year Item was New' (abcd) is not a year."},
        {1, [](MainMenu& w) { return w.txtYearNew; }, "2/30",
         "The value entered for 'Year Item was New' (2/30) is not a year."},
        {1, [](MainMenu& w) { return w.txtEstReplacementCost; }, "12a",
         "The value entered for 'Estimated Replacement Cost' (12a) is not a number."},
        {1, [](MainMenu& w) { return w.txtSequence; }, "40,000",
         "The value entered for 'Sort Sequence' (40,000) is too large for this field."},
        {1, [](MainMenu& w) { return w.txtEstUsefulYears; }, "0",
         "The number of Estimated Useful Years must be set to a value of 1 or more.\r\nPlease enter a value greater than 0."},
        {1, [](MainMenu& w) { return w.txtEstUsefulYears; }, "-3",
         "The number of Estimated Useful Years must be set to a value of 1 or more.\r\nPlease enter a value greater than 0."},
        {2, [](MainMenu& w) { return w.txtExpenseAmount; }, "$1,2a0",
         "The value entered for 'Expense Amount' ($1,2a0) is not a number."},
        {2, [](MainMenu& w) { return w.txtAccountNumberExpense; }, "50-10",
         "The value entered for 'Account Number' (50-10) is not a number."},
    };
    MainMenu& w = loadAndShow();
    const int summaries = count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE Units = 1200"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.SSTab1->setCurrentIndex(c.tab);
        ASSERT_EQ(gintTabNumber, c.tab);
        pressToolbarKey(QStringLiteral("modify"));
        QLineEdit* field = c.field(w);
        type(field, QString::fromLatin1(c.text));
        // The list is emptied after Modify and the typing, so the count of one below covers the
        // save alone and proves that the first refusal ends it.
        services.messages.shown.clear();
        pressToolbarKey(QStringLiteral("save"));
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_TRUE(lastMessage().startsWith(QString::fromLatin1(c.message))) << lastMessage().toStdString();
        EXPECT_EQ(gintRecordMode[c.tab], RecordModeModify);
        // The refused text stays exactly as typed and its field gets the focus, so the user can
        // correct it on the spot.
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(w.focusWidget(), field);
        // The refused text is still a pending change, so Cancel asks before dropping it. Yes
        // restores the stored row for the next case.
        services.messages.script({vb::vbYes});
        pressToolbarKey(QStringLiteral("cancel"));
        ASSERT_EQ(gintRecordMode[c.tab], RecordModeBrowse);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE Units = 1200")), summaries);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE EstUsefulYears < 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ExpenseItems] WHERE ExpenseAmount = 1500")), 1);
}

TEST_F(RecordCommandsTest, AFiscalYearEndThatIsNoDateIsRefused)
{
    MainMenu& w = loadAndShow();
    // New is pressed once for both texts. A refused save leaves the mode at Add, so the second
    // pass types over the same unsaved record.
    pressToolbarKey(QStringLiteral("new"));
    for (const char* text : {"13/45/2012", "next year"}) {
        SCOPED_TRACE(text);
        type(w.txtFYEndingDate, QString::fromLatin1(text));
        // The other fields get acceptable values, with both inflation rates at 3% so that the dues
        // rate is not below the other. The date is then the one thing left to refuse.
        type(w.txtInflationRate, QStringLiteral("3%"));
        type(w.txtInflationDues, QStringLiteral("3%"));
        type(w.txtInterestRate, QStringLiteral("1%"));
        type(w.txtTaxRate, QStringLiteral("1%"));
        type(w.txtReserveBalance, QStringLiteral("1"));
        type(w.txtUnits, QStringLiteral("1"));
        type(w.txtAnnualProvision, QStringLiteral("1"));
        services.messages.shown.clear();
        pressToolbarKey(QStringLiteral("save"));
        EXPECT_EQ(lastMessage(), QStringLiteral("The Fiscal Year Ending Date entered (") + QString::fromLatin1(text) +
                                     QStringLiteral(") is not a valid date.\r\nPlease enter the date as MM/DD/YYYY."));
        EXPECT_EQ(gintRecordMode[0], RecordModeAdd);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters")), 5);
    // The refused date must not reach the study year, which still belongs to the record that was
    // open before New.
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2011"));
}

TEST_F(RecordCommandsTest, AComponentCanBeAddedToAYearWhoseTableIsMissing)
{
    // The table is dropped before the load, so the tab opens as Empty rather than failing, and New
    // is still available on it.
    exec(QStringLiteral("DROP TABLE [2011ReserveStudy]"));
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(gintRecordMode[1], RecordModeEmpty);
    pressToolbarKey(QStringLiteral("new"));
    type(w.txtComponent, QStringLiteral("Gate"));
    type(w.txtEstReplacementCost, QStringLiteral("100"));
    type(w.txtYearNew, QStringLiteral("2010"));
    type(w.txtEstUsefulYears, QStringLiteral("10"));
    pressToolbarKey(QStringLiteral("save"));
    // The query succeeds because the table exists again by the time the save is done. The first
    // component in it gets ID 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 7 AND ID = 1")), 1);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 1"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Gate"));
}

TEST_F(RecordCommandsTest, MenuShortcutsActOnTheTabOnShow)
{
    MainMenu& w = loadAndShow();
    // Qt matches a window's shortcuts against the active window, so the key presses below need
    // this one to be active.
    QApplication::setActiveWindow(&w);
    w.SSTab1->setCurrentIndex(2);
    ASSERT_EQ(gintTabNumber, 2);
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(gintRecordMode[2], RecordModeAdd);
    // Ctrl+Z in a text box is Cancel Changes, not the box's own undo.
    type(w.txtExpenseItem, QStringLiteral("Snow"));
    services.messages.script({vb::vbYes});
    // The key goes to the text box itself, since a QLineEdit would normally claim Ctrl+Z for its
    // undo. The row returning to Insurance in Browse mode shows that the window's command won.
    QTest::keyClick(w.txtExpenseItem, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gintRecordMode[2], RecordModeBrowse);
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));

    QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(gintRecordMode[2], RecordModeModify);
    type(w.txtExpenseAmount, QStringLiteral("$13,000.00"));
    // Ctrl+S works from inside the box being edited, and the formatted $13,000.00 is stored as the
    // plain number 13000.
    QTest::keyClick(w.txtExpenseAmount, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(gintRecordMode[2], RecordModeBrowse);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [2011ExpenseItems] WHERE ExpenseAmount = 13000")), 1);
    EXPECT_TRUE(w.mnuDelete->isVisible());
}

} // namespace
