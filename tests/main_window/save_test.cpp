// Saving records of the main window and the study-year rollover, on a SQLite file and on the MariaDB test
// server: the values stored from the texts typed, the positions shown afterwards, refused saves, and a new
// fiscal year made from the prior year's rows or from the templates.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Services.h"
#include "platform/vb/Currency.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace main_window_test;

namespace {

// The database a test runs on. SaveTest takes it as its parameter, so every test here runs once
// per value, and the same checks on stored rows, record modes, shown texts and messages must hold
// on both.
enum class Backend { Sqlite, MariaDb };

// The tests drive the window as a user would: type() changes a field and marks its tab as changed,
// a toolbar key saves or cancels, and rows() or scalar() then read what reached the tables. Record
// mode, status text and messages are checked beside the stored values, because a refused save must
// also keep the typed texts on the screen.
class SaveTest : public MainWindowTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the choice of database already stands when the
        // fixture prepares its data.
        onMariaDb = GetParam() == Backend::MariaDb;
        MainWindowTest::SetUp();
    }

    // Typing into a field: its text changes and the tab has unsaved changes.
    void type(QLineEdit* box, const QString& text)
    {
        // QLineEdit::setText emits textChanged but not textEdited, which real keystrokes do emit.
        // The change is therefore reported by hand in the next step, for the tab that is current.
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }
    // Fills a summary that passes the rate check, since the dues rate equals the inflation rate.
    // Monthly dues are left alone. The 3.00% belongs to the new year and is not the rate that
    // raises the costs in a rollover; that one comes from the prior year's summary.
    void fillReserveSummary(const QString& fiscalYearEnd)
    {
        type(window->txtFYEndingDate, fiscalYearEnd);
        type(window->txtInflationRate, QStringLiteral("3.00%"));
        type(window->txtInflationDues, QStringLiteral("3.00%"));
        type(window->txtInterestRate, QStringLiteral("1.00%"));
        type(window->txtTaxRate, QStringLiteral("20.00%"));
        type(window->txtReserveBalance, QStringLiteral("$10,000.00"));
        type(window->txtUnits, QStringLiteral("40"));
        type(window->txtAnnualProvision, QStringLiteral("$5,000.00"));
    }
    // Takes a query with its parameters or, as the template test does, just the name of a table.
    // The result is a recordset of its own, so reading it does not move the window's position.
    db::Recordset rows(const QString& sql, const QVariantList& params = {})
    {
        return data.OpenRecordset(sql, params);
    }
    // Reads the column as currency and turns it into a double. The amounts expected through it are
    // whole or end in .5, .25 or .75, which a double holds exactly, so EXPECT_EQ needs no
    // tolerance.
    double money(const db::Recordset& rs, const char* column) { return rs.currency(QString::fromLatin1(column)).toDouble(); }
    bool hasTable(const QString& name) { return db::Catalog(data).hasTable(name); }
    // Midnight of the day, the form in which a fiscal year end is passed as a query parameter.
    QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Empty when nothing was shown, so it can also serve as the failure text of a check that
    // expects silence.
    QString lastMessage() { return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt; }
};

// The generator names the runs Sqlite and MariaDb; without it the test names would end in the bare
// indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Backends, SaveTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "MariaDb"; });

// Follows each way of writing a number from the field to its column. A percentage is stored as a
// fraction with or without its sign: "3.00%" gives 0.03 and "1.25" gives 0.0125. Parentheses make
// an amount negative, so "($1,250.75)" gives -1250.75, and thousands separators are dropped, so
// "1,250" gives 1250.
TEST_P(SaveTest, ModifiedReserveSummaryStoresTheNumbersItsFieldsShow)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("modify"));
    ASSERT_EQ(gintRecordMode[0], RecordModeModify);
    type(w.txtInflationRate, QStringLiteral("3.00%"));
    type(w.txtInflationDues, QStringLiteral("10"));
    type(w.txtInterestRate, QStringLiteral("1.25"));
    type(w.txtReserveBalance, QStringLiteral("($1,250.75)"));
    type(w.txtUnits, QStringLiteral("1,250"));
    type(w.txtAnnualProvision, QStringLiteral("$24,500.50"));
    // A blank amount must not stop the save; it reads back as 0 further down.
    type(w.txtMonthlyDues, QString());
    // Another copy on the same database picks another association before this one saves.
    reopenData().Execute(QStringLiteral("UPDATE INIFile SET LastAssociationID = 9"));
    pressToolbarKey(QStringLiteral("save"));

    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    // Saving a modified summary keeps the position: the year 2011 is the last of the association's
    // three.
    EXPECT_EQ(statusText(), QStringLiteral("Record 3 of 3"));
    EXPECT_TRUE(gblnRegenerate);
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("($1,250.75)"));
    // The field was typed as "10" and is shown again in the percent format after the save.
    EXPECT_EQ(w.txtInflationDues->text(), QStringLiteral("10.00%"));
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // The row is looked up under association 7, the one on the screen, although the last
    // association stored in INIFile is now 9. A save that took its association from that setting
    // would miss this row.
    db::Recordset rs = rows(QStringLiteral("SELECT * FROM ReserveParameters WHERE AssociationID = 7 AND FYEndingDate = ?"),
                            {day(2011, 12, 31)});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("InflationRate")).toDouble(), 0.03);
    // The dues and tax rates are compared as floats: a single-precision 0.10 widened to double is
    // not equal to the double 0.10. The tax rate was not typed, so it must still be the 0.28
    // stored before.
    EXPECT_FLOAT_EQ(rs.value(QStringLiteral("InflationDues")).toFloat(), 0.10f);
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("InterestRate")).toDouble(), 0.0125);
    EXPECT_FLOAT_EQ(rs.value(QStringLiteral("TaxRate")).toFloat(), 0.28f);
    EXPECT_EQ(money(rs, "ReserveBalance"), -1250.75);
    EXPECT_EQ(money(rs, "AnnualProvision"), 24500.5);
    EXPECT_EQ(money(rs, "MonthlyDues"), 0.0);
    EXPECT_EQ(rs.value(QStringLiteral("Units")).toInt(), 1250);
    // A fixed day, so the save has to take the date from the test's clock and not from the
    // machine's.
    EXPECT_EQ(rs.value(QStringLiteral("LastUpdate")).toDateTime().date(), QDate(2012, 12, 15));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 9")).toInt(), 0);
}

// The dues may rise as fast as inflation: equal rates are accepted however the fields store them (the dues
// rate is single precision, the inflation rate double), and only a lower dues rate is refused.
TEST_P(SaveTest, DuesRisingAsFastAsInflationAreAccepted)
{
    MainMenu& w = loadAndShow();
    // Single precision rounds some rates down and others up. 0.03 becomes about 0.0299999993, so a
    // plain comparison with the double 0.03 would find the dues rate lower and refuse it, while
    // 0.001 becomes slightly more than 0.001. Several rates are tried because one alone could pass
    // by luck.
    for (const char* rate : {"3.00%", "3.10%", "0.10%", "12.34%", "7.77%"}) {
        SCOPED_TRACE(rate);
        services.messages.shown.clear();
        // Each accepted save returns the tab to browsing, so every rate needs a new Modify.
        pressToolbarKey(QStringLiteral("modify"));
        ASSERT_EQ(gintRecordMode[0], RecordModeModify);
        type(w.txtInflationRate, QString::fromLatin1(rate));
        type(w.txtInflationDues, QString::fromLatin1(rate));
        pressToolbarKey(QStringLiteral("save"));
        EXPECT_EQ(gintRecordMode[0], RecordModeBrowse) << lastMessage().toStdString();
        EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    }
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtInflationRate, QStringLiteral("3.00%"));
    // One hundredth of a percent lower, the smallest difference the two-decimal format can show.
    // Whatever tolerance lets equal rates pass must still catch it.
    type(w.txtInflationDues, QStringLiteral("2.99%"));
    pressToolbarKey(QStringLiteral("save"));
    // A refused save leaves the tab in Modify mode, so the user can correct the rate.
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_EQ(lastMessage(), QStringLiteral("The Inflation Rate for Dues must be greater than or equal to the specified "
                                            "Inflation Rate."));
}

// The first half adds a component with only some fields filled, the second modifies the same row.
// Years remaining are computed from the study year, the year new and the useful life, and are not
// typed.
TEST_P(SaveTest, ComponentsAreAddedWithTheNextIDAndModifiedInPlace)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("new"));
    EXPECT_EQ(w.txtReserveYear->text(), QStringLiteral("2011"));
    type(w.txtComponent, QStringLiteral("Gate"));
    type(w.txtEstReplacementCost, QStringLiteral("$1,250.50"));
    type(w.txtYearNew, QStringLiteral("2005"));
    type(w.txtEstUsefulYears, QStringLiteral("20"));
    pressToolbarKey(QStringLiteral("save"));

    db::Recordset rs = rows(QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE Component = 'Gate'"));
    ASSERT_EQ(rs.RecordCount(), 1);
    // Numbers left blank are stored as NULL here, not as 0. That also decides the place in the
    // list, since both databases sort NULL before any number in ascending order.
    EXPECT_TRUE(rs.isNull(QStringLiteral("Sequence")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("AccountNumber")));
    EXPECT_EQ(money(rs, "EstReplacementCost"), 1250.5);
    EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 14);  // 20 - (2011 - 2005)
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 4);                // one above every association's highest
    EXPECT_EQ(rs.value(QStringLiteral("AssociationID")).toInt(), 7);
    // The reloaded list shows its first row: the component without a sequence sorts first.
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 3"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Gate"));

    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtSequence, QStringLiteral("30"));
    // The separator is accepted in an account number too, and the stored value is 5010.
    type(w.txtAccountNumber, QStringLiteral("5,010"));
    type(w.txtYearNew, QStringLiteral("1990"));
    type(w.txtEstUsefulYears, QStringLiteral("15"));
    pressToolbarKey(QStringLiteral("save"));
    rs = rows(QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE Component = 'Gate'"));
    EXPECT_EQ(rs.value(QStringLiteral("Sequence")).toInt(), 30);
    EXPECT_EQ(rs.value(QStringLiteral("AccountNumber")).toDouble(), 5010.0);
    EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 0);  // 15 - 21 is below 0
    // The row is changed in place: it keeps the ID given when it was added.
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 4);
    // With sequence 30 the component would now sort after those with 10 and 20, yet it stays
    // first. A modified row keeps its place on the screen, whereas adding one reloads the list.
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Gate"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 3"));
}

// An expense item can be added under any name, but a later Modify stores the other fields and
// leaves the name as it was.
TEST_P(SaveTest, ExpenseItemsKeepTheirNameWhenModified)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(2);
    pressToolbarKey(QStringLiteral("new"));
    EXPECT_EQ(w.txtExpenseYear->text(), QStringLiteral("2011"));
    type(w.txtAccountNumberExpense, QStringLiteral("6010"));
    type(w.txtExpenseItem, QStringLiteral("Snow Removal"));
    type(w.txtExpenseAmount, QStringLiteral("$1,075.25"));
    // Chosen by the value the entry carries, which is what the Unit column receives, and not by
    // its position in the list.
    w.cboUnits->setCurrentIndex(w.cboUnits->findData(1));
    pressToolbarKey(QStringLiteral("save"));

    db::Recordset rs = rows(QStringLiteral("SELECT * FROM [2011ExpenseItems] WHERE ExpenseItem = 'Snow Removal'"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("AccountNumber")).toDouble(), 6010.0);
    EXPECT_EQ(money(rs, "ExpenseAmount"), 1075.25);
    EXPECT_EQ(rs.value(QStringLiteral("Unit")).toInt(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("AssociationID")).toInt(), 7);
    // After the add the reloaded list stands on its first row, Insurance, and not on the new item.
    // The Modify that follows therefore changes Insurance.
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 3"));
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));

    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtExpenseItem, QStringLiteral("Renamed"));
    type(w.txtExpenseAmount, QStringLiteral("12,500"));
    pressToolbarKey(QStringLiteral("save"));
    // The typed name must reach no row, while the amount typed beside it is stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2011ExpenseItems] WHERE ExpenseItem = 'Renamed'")).toInt(), 0);
    rs = rows(QStringLiteral("SELECT * FROM [2011ExpenseItems] WHERE ExpenseItem = 'Insurance'"));
    EXPECT_EQ(money(rs, "ExpenseAmount"), 12500.0);
    // The field shows the stored name again, so the screen does not keep a text that was not
    // saved.
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));
}

// An association deleted after it was shown here (by the association window, another copy, or the last one of
// the list): no Reserve Summary, component or expense item is stored for it, and the user is told.
TEST_P(SaveTest, NothingIsSavedForAnAssociationThatIsGone)
{
    // The window is loaded first and the association deleted afterwards through another
    // connection, so the window still shows an association the table no longer has.
    MainMenu& w = loadAndShow();
    reopenData().Execute(QStringLiteral("DELETE FROM Associations WHERE AssociationID = 7"));
    pressToolbarKey(QStringLiteral("new"));
    fillReserveSummary(QStringLiteral("12/31/2012"));
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The association 'Harbor Point' is no longer in the list of "
                                                        "associations"))) << lastMessage().toStdString();
    // The refusal keeps Add mode and the typed texts, and it comes before the rollover: no table
    // for 2012 exists.
    EXPECT_EQ(gintRecordMode[0], RecordModeAdd);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2012"));
    EXPECT_FALSE(hasTable(QStringLiteral("2012ReserveStudy")));
    // Cancelling with unsaved changes asks first; this is the answer.
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    ASSERT_EQ(gintRecordMode[0], RecordModeBrowse);

    // A component of the association shown, modified: refused the same way, the edit kept.
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(gintTabNumber, 1);
    ASSERT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    pressToolbarKey(QStringLiteral("modify"));
    ASSERT_EQ(gintRecordMode[1], RecordModeModify);
    type(w.txtComponent, QStringLiteral("Roof and gutters"));
    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("save"));
    // Exactly one message, so the refusal is not followed by a second error from the save itself.
    ASSERT_EQ(services.messages.shown.size(), 1);
    // The selector, read again by the Cancel, no longer lists the association either.
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The association shown is no longer in the list of associations")))
        << lastMessage().toStdString();
    expectNothingEnded();
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof and gutters"));
    // Only the row in Associations was deleted. Its three summaries and its components are still
    // there, so these checks show that the refused saves neither added nor changed any of them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Component FROM [2011ReserveStudy] WHERE ID = 1")).toString(), QStringLiteral("Roof"));
}

// Association 7 already has a summary for 2011. The refusal has to come before any row is copied,
// as the rollover would otherwise add the year's components a second time.
TEST_P(SaveTest, ADuplicateFiscalYearIsRefusedAndNothingIsRolledOver)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    fillReserveSummary(QStringLiteral("12/31/2011"));
    pressToolbarKey(QStringLiteral("save"));

    EXPECT_EQ(lastMessage(), QStringLiteral("This record already exists in the database.\r\nEither use another "
                                            "'Fiscal Year Ending Date' for your entry -or-\r\nCancel this ADD And modify "
                                            "The original record using the EDIT function."));
    EXPECT_EQ(gintRecordMode[0], RecordModeAdd);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("$10,000.00"));
    // The study year still belongs to the record shown before the Add.
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2011"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 3);
    // The year's components were not copied again, and no table was made for it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 7 AND ID IS NOT NULL")).toInt(), 2);
    // The test data has no income table for 2011, and a rollover makes one, so its absence shows
    // that none was started.
    EXPECT_FALSE(hasTable(QStringLiteral("2011IncomeItems")));
}

TEST_P(SaveTest, ANewYearIsRolledOverFromThePriorYear)
{
    // The prior year's rate is made different from the 3.00% typed for the new year, so the
    // results tell which was used: 25,000.00 becomes 25,625 at 2.5 % but would be 25,750 at 3 %.
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationRate = 0.025 WHERE AssociationID = 7 AND FYEndingDate = ?"),
         {day(2011, 12, 31)});
    exec(QStringLiteral("UPDATE [2011ExpenseItems] SET ExpenseAmount = 1234.56 WHERE ExpenseItem = 'Landscaping'"));
    exec(QStringLiteral("UPDATE [2011ExpenseItems] SET ExpenseAmount = 1000 WHERE ExpenseItem = 'Insurance'"));
    // A row of association 0, which the rollover for association 7 must not carry along: the new
    // expense table is expected to hold two rows, not three.
    exec(QStringLiteral("INSERT INTO [2011ExpenseItems] (AssociationID, ExpenseItem, ExpenseAmount) VALUES (0, 'Other', 50)"));
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    fillReserveSummary(QStringLiteral("12/31/2012"));
    pressToolbarKey(QStringLiteral("save"));

    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2012"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2012"));
    EXPECT_EQ(statusText(), QStringLiteral("Record 4 of 4"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);

    // Costs raised by 2.5 % in whole units, years remaining counted from 2012, the IDs kept.
    db::Recordset rs = rows(QStringLiteral("SELECT * FROM [2012ReserveStudy] ORDER BY Sequence"));
    // The 2011 table also holds a component of another association; only the two of association 7
    // are carried over.
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(money(rs, "EstReplacementCost"), 25625.0);  // 25,000.00 x 1.025
    EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 8);  // 25 - (2012 - 1995)
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("LastUpdate")).toDateTime().date(), QDate(2012, 12, 15));
    rs.MoveNext();
    // Together with the expense of 1,265 below, this shows rounding to the nearest whole unit:
    // 8,200.51 goes up and 1,265.42 goes down.
    EXPECT_EQ(money(rs, "EstReplacementCost"), 8201.0);   // 8,000.50 x 1.025 = 8,200.51
    EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 1);  // 8 - (2012 - 2005)
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 2);

    rs = rows(QStringLiteral("SELECT * FROM [2012ExpenseItems] ORDER BY ExpenseItem"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("ExpenseItem")).toString(), QStringLiteral("Insurance"));
    EXPECT_EQ(money(rs, "ExpenseAmount"), 1025.0);
    rs.MoveNext();
    EXPECT_EQ(money(rs, "ExpenseAmount"), 1265.0);        // 1,234.56 x 1.025 = 1,265.42
    // Made although the prior year has no income table to copy from.
    EXPECT_TRUE(hasTable(QStringLiteral("2012IncomeItems")));
    // The prior year is left as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ExpenseAmount) FROM [2011ExpenseItems]")).toDouble(), 2284.56);
}

// A rollover cut off after it made the year's tables (a server commits each CREATE TABLE at once) leaves them
// without rows and without the year's Reserve Summary: saving that year again fills them as a rollover into
// new tables does, the components keeping their ids.
TEST_P(SaveTest, YearTablesLeftEmptyByACutOffRolloverAreFilledByTheNextSave)
{
    // All three tables exist but are empty, so a save that took an existing table as proof of a
    // finished rollover would leave the year without rows.
    for (YearTable kind : {YearTable::ReserveStudy, YearTable::ExpenseItems, YearTable::IncomeItems})
        CreateEmptyYearTable(2012, kind);
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    fillReserveSummary(QStringLiteral("12/31/2012"));
    pressToolbarKey(QStringLiteral("save"));

    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(w.mstrReserveYear, QStringLiteral("2012"));
    db::Recordset rs = rows(QStringLiteral("SELECT * FROM [2012ReserveStudy] ORDER BY Sequence"));
    ASSERT_EQ(rs.RecordCount(), 2);
    // The IDs come over from the prior year here as well; they are not left blank to be numbered
    // later.
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 1);
    // The prior year's rate is not changed in this test, so the 3.5 % of the test data applies and
    // not the 3.00% typed.
    EXPECT_EQ(money(rs, "EstReplacementCost"), 25875.0);  // 25,000.00 x 1.035
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2012ExpenseItems] WHERE AssociationID = 7")).toInt(), 2);
}

// Association 9 has no summary at all, so its first year is filled from the tables without a year
// in their name. Costs are rounded but not raised, expenses are copied as they are, and the user
// is told that there is no prior year.
TEST_P(SaveTest, AFirstYearComesFromTheTemplatesWithANotice)
{
    const QString component = QStringLiteral(
        "INSERT INTO ReserveStudy (AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, YearNew, "
        "EstUsefulYears) VALUES (?, ?, ?, ?, ?, ?, ?)");
    exec(component, {9, 5, 700, QStringLiteral("Fence"), 1250.50, 2000, 20});
    exec(component, {9, 6, 710, QStringLiteral("Sign"), 400, 1980, 20});
    // A template of another association, which must not turn up among the rows of association 9.
    exec(component, {7, 1, 100, QStringLiteral("Not Theirs"), 10, 2000, 20});
    exec(QStringLiteral("INSERT INTO ExpenseItems (AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, Unit) "
                        "VALUES (9, 6010, 'Water', 300.40, 2)"));
    MainMenu& w = loadAndShow();
    pickAssociation(9);
    ASSERT_EQ(gintRecordMode[0], RecordModeEmpty);
    services.messages.shown.clear();

    // Into a year no association has yet, and into one that others have rolled into already.
    const std::pair<QString, int> years[] = {{QStringLiteral("06/30/2015"), 2015}, {QStringLiteral("12/31/2011"), 2011}};
    // 2015 is saved first. When 2011 follows, its prior year is 2010, which association 9 still
    // lacks, so the same notice is due even though the association now has a summary.
    for (const auto& [date, year] : years) {
        SCOPED_TRACE(year);
        pressToolbarKey(QStringLiteral("new"));
        fillReserveSummary(date);
        pressToolbarKey(QStringLiteral("save"));
        EXPECT_EQ(lastMessage(), QStringLiteral("A Reserve Study for the prior year (") + QString::number(year - 1) +
                                     QStringLiteral(") does not exist.  \r\nBegin by entering 'Reserve Detail' on the next tab."));
        const QString table = QString::number(year) + QStringLiteral("ReserveStudy");
        db::Recordset rs = rows(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE AssociationID = 9 ORDER BY Sequence"));
        ASSERT_EQ(rs.RecordCount(), 2);
        // 1,250.50 becomes 1,251: the half goes up, where rounding to the even number would give
        // 1,250.
        EXPECT_EQ(money(rs, "EstReplacementCost"), 1251.0);  // only rounded: no prior year's rate
        // Fence is new in 2000 and lasts 20 years, which leaves 5 in 2015 and 9 in 2011. Sign,
        // from 1980, is past its life in both years and stops at 0.
        EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 20 - (year - 2000));
        rs.MoveNext();
        EXPECT_EQ(money(rs, "EstReplacementCost"), 400.0);
        EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 0);
        rs = rows(QString::number(year) + QStringLiteral("ExpenseItems"));
        // 2011 already holds the two expenses of association 7, and 2015 is a new table with just
        // the copied one.
        ASSERT_EQ(rs.RecordCount(), year == 2011 ? 3 : 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT ExpenseAmount FROM [") + QString::number(year) +
                         QStringLiteral("ExpenseItems] WHERE AssociationID = 9")).toDouble(), 300.40);  // unchanged
    }
    // The other associations' rows of 2011 stay as they were; the new ones are numbered when shown.
    db::Recordset rs = rows(QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE AssociationID <> 9 ORDER BY ID"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(money(rs, "EstReplacementCost"), 25000.0);
    EXPECT_EQ(rs.value(QStringLiteral("EstRemainYears")).toInt(), 9);
    // Summaries are ordered by fiscal year, so the first is 2011 although it was saved after 2015.
    pressToolbarKey(QStringLiteral("movefirst"));
    ASSERT_EQ(w.mstrReserveYear, QStringLiteral("2011"));
    // Opening the component tab is what numbers the rows, so it has to come before the count of
    // rows without an ID.
    w.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 9 AND ID IS NULL")).toInt(), 0);
    EXPECT_EQ(statusText(), QStringLiteral("Record 1 of 2"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Fence"));
}

// The rollover is made to fail late, when earlier steps have already created tables and copied
// rows, so that there is something to undo.
TEST_P(SaveTest, ARolloverThatFailsHalfWayLeavesTheDatabaseAsBefore)
{
    // The prior year's income table lacks its amount: the copy fails after the components and expenses.
    exec(QStringLiteral("CREATE TABLE [2011IncomeItems] (AssociationID INTEGER, AccountNumber DOUBLE, "
                        "IncomeItem TEXT(255), Unit INTEGER2, LastUpdate DATETIME)"));
    // Gives the copy a row of association 7 to carry over.
    exec(QStringLiteral("INSERT INTO [2011IncomeItems] (AssociationID, IncomeItem) VALUES (7, 'Laundry')"));
    loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    fillReserveSummary(QStringLiteral("12/31/2012"));
    // An unexpected error ends the program, which the tests see as this exception. The message
    // checked next names the step that failed.
    EXPECT_THROW(pressToolbarKey(QStringLiteral("save")), vb::ProgramEnded);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Unexpected Error in MainMenu:CreateIncomeItems"))) << lastMessage().toStdString();

    // The checks read through a new connection, so they see what is really stored and not the
    // state of the session that failed.
    data = reopenData();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 3);
    // On MariaDB CREATE TABLE commits at once and a rollback does not take it back, so the new
    // tables have to be dropped explicitly there. On SQLite they belong to the transaction.
    for (const char* table : {"2012ReserveStudy", "2012ExpenseItems", "2012IncomeItems"})
        EXPECT_FALSE(hasTable(QString::fromLatin1(table))) << table;
}

} // namespace
