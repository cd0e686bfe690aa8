// The main window's calculators: the annual provision calculator with its copy offer, the remaining-years
// calculator with the year-new rule, and the Dues Calculator compared with the engine's own search.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "core/CommonRoutines.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include "platform/forms/Services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>

using namespace main_window_test;

namespace {

class CalculatorsTest : public MainWindowTest {
protected:
    MainMenu& showActive()
    {
        // Every component of the study has its years remaining, as the projection needs them.
        exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 3 WHERE EstRemainYears IS NULL"));
        gintInterestPeriods = 12; // as start-up sets it
        MainMenu& w = loadAndShow();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    void modify(MainMenu& w)
    {
        gintRecordMode[gintTabNumber] = RecordModeModify;
        EnableDisableFormFields(w, true, gintTabNumber, false);
        RefreshToolbar(w, false, gintTabNumber);
    }
    void leave(QLineEdit* field, QLineEdit* next)
    {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        next->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QStringList prompts() const
    {
        QStringList texts;
        for (const auto& m : services.messages.shown) texts << m.prompt;
        return texts;
    }
};

TEST_F(CalculatorsTest, AnnualProvisionFromDuesUnitsAndExpenses)
{
    MainMenu& w = showActive();
    struct Case {
        const char *dues, *units, *expenses, *monthly, *annual;
    } cases[] = {
        {"$150.00", "40", "$2,500.00", "$3,500.00", "$42,000.00"},
        {"$50.00", "40", "$2,200.00", "($200.00)", "($2,400.00)"},
        {"$10.00", "1,200", "$0.00", "$12,000.00", "$144,000.00"},
        // Money keeps four places: the monthly figure is 100.005, shown rounded.
        {"33.335", "3", "", "$100.01", "$1,200.06"},
    };
    for (const Case& c : cases) {
        w.txtMonthlyDues->setText(QString::fromLatin1(c.dues));
        w.txtUnits->setText(QString::fromLatin1(c.units));
        w.txtMonthlyExpenses->setText(QString::fromLatin1(c.expenses));
        w.cmdCalculate->click();
        EXPECT_EQ(w.txtMOReserveContribution->text(), QString::fromLatin1(c.monthly)) << c.dues;
        EXPECT_EQ(w.txtReserveContribution->text(), QString::fromLatin1(c.annual)) << c.dues;
    }
    // Browse mode: no offer to copy the figure.
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$24,000.00"));
}

TEST_F(CalculatorsTest, NoUnitsOrATextThatIsNoNumberIsRefusedAndTheResultsStay)
{
    MainMenu& w = showActive();
    w.txtMOReserveContribution->setText(QStringLiteral("$1.00"));
    w.txtReserveContribution->setText(QStringLiteral("$12.00"));
    for (const char* units : {"", "0"}) {
        w.txtUnits->setText(QString::fromLatin1(units));
        w.cmdCalculate->click();
        QApplication::processEvents();
        EXPECT_TRUE(w.txtUnits->hasFocus());
    }
    const QStringList noUnits(2, QStringLiteral("The number of Units in the complex must be entered before this "
                                                "calculation can be performed"));
    EXPECT_EQ(prompts(), noUnits);
    // Leaving the dues while the record is only browsed: nothing is being entered, so nothing is said, and the
    // focus goes where the user moved it (an association without units is no loop of fields).
    w.txtUnits->setText(QString());
    leave(w.txtMonthlyDues, w.txtMonthlyExpenses);
    w.txtUnits->setText(QStringLiteral("40"));
    w.txtMonthlyDues->setText(QStringLiteral("1.2.3"));
    leave(w.txtMonthlyDues, w.txtUnits);
    EXPECT_EQ(prompts(), noUnits);
    // While the record is entered, leaving the dues with two points names the field and the form expected; the
    // focus stays where the user moved it.
    gintRecordMode[0] = RecordModeModify;
    leave(w.txtMonthlyDues, w.txtUnits);
    gintRecordMode[0] = RecordModeBrowse;
    EXPECT_EQ(prompts(), noUnits + QStringList{QStringLiteral("Monthly Dues/Unit: '1.2.3' is not a number.  The calculation "
                                                              "was not performed.  Please enter a number, for example "
                                                              "1250.00.")});
    EXPECT_TRUE(w.txtUnits->hasFocus());
    EXPECT_EQ(services.messages.shown.last().style, vb::vbExclamation | vb::vbOKOnly);
    EXPECT_EQ(w.txtMonthlyDues->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(w.txtMOReserveContribution->text(), QStringLiteral("$1.00"));
    EXPECT_EQ(w.txtReserveContribution->text(), QStringLiteral("$12.00"));
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(CalculatorsTest, ANewReserveSummaryIsCalculatedWithTheExpensesOfItsOwnYear)
{
    MainMenu& w = showActive();
    const QString shownExpenses = w.txtMonthlyExpenses->text();
    ASSERT_NE(UnformatNumber(shownExpenses, false).toString(), QStringLiteral("0.00"));
    pressToolbarKey(QStringLiteral("new"));
    ASSERT_EQ(gintRecordMode[0], RecordModeAdd);
    ASSERT_TRUE(w.txtMonthlyExpenses->text().isEmpty());
    w.txtMonthlyDues->setText(QStringLiteral("$150.00"));
    w.txtUnits->setText(QStringLiteral("40"));

    // A year without expense items yet: no contribution is offered without them.
    for (const char* date : {"12/31/2012", ""}) {
        SCOPED_TRACE(date);
        services.messages.shown.clear();
        w.txtFYEndingDate->setText(QString::fromLatin1(date));
        w.cmdCalculate->click();
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_TRUE(services.messages.shown[0].prompt.contains(*date ? QStringLiteral("The study year 2012 has no expense items yet")
                                                                     : QStringLiteral("Fiscal Year Ending Date first")))
            << services.messages.shown[0].prompt.toStdString();
        EXPECT_TRUE(w.txtReserveContribution->text().isEmpty());
        EXPECT_TRUE(w.txtMOReserveContribution->text().isEmpty());
    }
    // Leaving the dues asks nothing; the results stay empty.
    services.messages.shown.clear();
    leave(w.txtMonthlyDues, w.txtUnits);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(w.txtReserveContribution->text().isEmpty());

    // A year whose expense items are there: those are the ones used.
    w.txtFYEndingDate->setText(QStringLiteral("12/31/2011"));
    services.messages.script({vb::vbNo});  // the offer to copy the figure
    w.cmdCalculate->click();
    EXPECT_EQ(w.txtMonthlyExpenses->text(), shownExpenses);
    const double monthly = 150.0 * 40 - UnformatNumber(shownExpenses, false).toDouble();
    EXPECT_DOUBLE_EQ(UnformatNumber(w.txtMOReserveContribution->text(), false).toDouble(), std::abs(monthly));
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
}

TEST_F(CalculatorsTest, InModifyModeTheCalculatedFigureIsOfferedForTheProvision)
{
    MainMenu& w = showActive();
    modify(w);
    w.txtMonthlyDues->setText(QStringLiteral("$150.00"));
    w.txtUnits->setText(QStringLiteral("40"));
    w.txtMonthlyExpenses->setText(QStringLiteral("$2,500.00"));
    RefreshToolbar(w, false, 0);

    w.txtAnnualProvision->setText(QStringLiteral("$40,000.00"));
    RefreshToolbar(w, false, 0);
    services.messages.script({vb::vbNo});
    w.cmdCalculate->click();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("The entered Annual Reserve Contribution ($40,000.00) is different from the calculated "
                             "Annual Reserve Contribution ($42,000.00).  Would you like to update the value with the "
                             "calculated value?"));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbQuestion | vb::vbYesNo);
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$40,000.00"));
    EXPECT_FALSE(gblnChangesPending);

    // Another figure against an empty provision, taken with Yes (the default).
    w.txtAnnualProvision->clear();
    w.txtMonthlyDues->setText(QStringLiteral("$160.00"));
    RefreshToolbar(w, false, 0);
    w.cmdCalculate->click();
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[1].prompt.startsWith(QStringLiteral("The entered Annual Reserve Contribution () ")));
    EXPECT_EQ(w.txtAnnualProvision->text(), QStringLiteral("$46,800.00"));
    EXPECT_TRUE(gblnChangesPending);
}

TEST_F(CalculatorsTest, YearNewAndUsefulYearsGiveTheYearsRemaining)
{
    MainMenu& w = showActive();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.txtReserveYear->text(), QStringLiteral("2011"));
    struct Case {
        const char *yearNew, *useful, *yearShown, *remaining;
    } cases[] = {
        {"5", "20", "1996", "5"},       // a small number is the years remaining
        {"", "20", "1991", "0"},        // empty counts as 0 years remaining
        {"1995", "25", "1995", "9"},
        {"1980", "15", "1980", "0"},    // replaced before the study year: never below 0
        {"5", "", "2016", "keep"},      // no useful years: the years remaining keep their text
        {"100", "20", "2091", "100"},   // up to 100 inclusive is the years remaining
        {"101", "20", "101", "0"},      // above it, a year
        {"abcd", "20", "abcd", "keep"}, // no year: kept as typed for the save to refuse, nothing worked out
        {"2/30", "20", "2/30", "keep"},
    };
    for (const Case& c : cases) {
        w.txtYearNew->setText(QString::fromLatin1(c.yearNew));
        w.txtEstUsefulYears->setText(QString::fromLatin1(c.useful));
        w.txtEstRemainYears->setText(QStringLiteral("keep"));
        leave(w.txtYearNew, w.txtComponent);
        EXPECT_EQ(w.txtYearNew->text(), QString::fromLatin1(c.yearShown)) << c.yearNew << "+" << c.useful;
        EXPECT_EQ(w.txtEstRemainYears->text(), QString::fromLatin1(c.remaining)) << c.yearNew << "+" << c.useful;
    }
    // Leaving the useful years runs the calculator alone.
    w.txtYearNew->setText(QStringLiteral("2001"));
    w.txtEstUsefulYears->setText(QStringLiteral("30"));
    leave(w.txtEstUsefulYears, w.txtComponent);
    EXPECT_EQ(w.txtEstRemainYears->text(), QStringLiteral("20"));

    // Years remaining typed while the fiscal-year ending date is no date: named, and the fields keep their text.
    w.txtFYEndingDate->setText(QStringLiteral("13/1/2011"));
    w.txtYearNew->setText(QStringLiteral("5"));
    leave(w.txtYearNew, w.txtComponent);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Fiscal Year Ending Date: '13/1/2011' is not a date, so the Year Item was New cannot be "
                             "worked out."));
    EXPECT_EQ(w.txtYearNew->text(), QStringLiteral("5"));
    EXPECT_EQ(w.txtEstRemainYears->text(), QStringLiteral("20"));
    EXPECT_EQ(services.desktop.ends, 0);
}

// The engine on the window's own texts, for comparison: the same study, fields and search, no window.
class PlainFields : public EngineWindow {
public:
    QString fieldText(MainWindowField field) const override { return fields.value(field); }
    void setFieldText(MainWindowField field, const QString& text) override { fields[field] = text; }
    void setDuesProgress(int) override {}
    std::int32_t associationID() const override { return glngAssociationID; }
    void replaceReserveStudy(db::Recordset) override {}
    QMap<MainWindowField, QString> fields;
};

TEST_F(CalculatorsTest, DuesCalculatorShowsTheEnginesEstimateWithABlueProgressBar)
{
    MainMenu& w = showActive();
    w.SSTab1->setCurrentIndex(3);
    w.txtMinReserveBalance->setText(QStringLiteral("10000"));
    PlainFields plain;
    plain.fields = {{MainWindowField::FYEndingDate, w.txtFYEndingDate->text()},
                    {MainWindowField::Units, w.txtUnits->text()},
                    {MainWindowField::MonthlyDues, w.txtMonthlyDues->text()},
                    {MainWindowField::MinReserveBalance, w.txtMinReserveBalance->text()}};

    bool sawRun = false;
    services.messages.onShow = [&](const testing_support::ShownMessage&) {
        sawRun = true;
        EXPECT_FALSE(w.cmdCalculateDues->isEnabled());
        EXPECT_TRUE(w.ProgressBar1->isVisible());
        EXPECT_TRUE(w.lblProgress->isVisible());
        EXPECT_EQ(w.ProgressBar1->maximum(), 30);
        EXPECT_GE(w.ProgressBar1->value(), 1);
        EXPECT_EQ(w.ProgressBar1->palette().color(QPalette::Highlight), QColor(0, 0, 205));
        // A click reaching the window while the search runs starts nothing.
        w.cmdCalculateDues_Click();
    };
    QTest::mouseClick(w.cmdCalculateDues, Qt::LeftButton);
    services.messages.onShow = nullptr;
    ASSERT_TRUE(sawRun);
    ASSERT_EQ(services.messages.shown.size(), 1);
    const testing_support::ShownMessage advice = services.messages.shown[0];
    EXPECT_TRUE(advice.prompt.startsWith(
        QStringLiteral("Based on Reserve Funding Requirements and Monthly Expenses, monthly dues of $")));
    EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_FALSE(w.lblProgress->isVisible());
    EXPECT_TRUE(gblnRegenerate);

    // The engine's own search on the same study and texts.
    SetEngineWindow(&plain);
    services.messages.shown.clear();
    CalculateEstimatedMonthlyDues();
    SetEngineWindow(nullptr);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(advice.prompt, services.messages.shown[0].prompt);
    const std::pair<MainWindowField, QLineEdit*> boxes[] = {
        {MainWindowField::BeginningBalance, w.txtBeginningBalance}, {MainWindowField::MinReserveBalance, w.txtMinReserveBalance},
        {MainWindowField::ReserveBalanceLow, w.txtReserveBalanceLow}, {MainWindowField::ReserveBalanceHigh, w.txtReserveBalanceHigh},
        {MainWindowField::AvgExpenses, w.txtAvgExpenses},           {MainWindowField::EstMoDues, w.txtEstMoDues}};
    for (const auto& [field, box] : boxes) {
        EXPECT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_EQ(box->text(), plain.fields.value(field)) << box->objectName().toStdString();
    }
    EXPECT_EQ(w.txtMinReserveBalance->text(), QStringLiteral("$10,000.00"));
}

TEST_F(CalculatorsTest, ARefusedEstimateShowsTheEnginesMessageAndLeavesTheBoxes)
{
    MainMenu& w = showActive();
    w.SSTab1->setCurrentIndex(3);
    const std::array<QLineEdit*, 6> boxes = {w.txtBeginningBalance, w.txtMinReserveBalance, w.txtReserveBalanceLow,
                                             w.txtReserveBalanceHigh, w.txtAvgExpenses, w.txtEstMoDues};
    for (QLineEdit* box : boxes) box->setText(QStringLiteral("$1.00"));
    w.txtMinReserveBalance->setText(QStringLiteral("5000"));

    // The starting dues of the search are the calculator's: two points are no number.
    w.txtMonthlyDues->setText(QStringLiteral("1.2.3"));
    w.cmdCalculateDues->click();
    // No units: the projection refuses, and the search says it stopped.
    w.txtMonthlyDues->setText(QStringLiteral("$185.50"));
    w.txtUnits->setText(QStringLiteral("0"));
    w.cmdCalculateDues->click();

    ASSERT_EQ(services.messages.shown.size(), 3);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("Monthly Dues/Unit: '1.2.3' is not a number.")));
    EXPECT_TRUE(services.messages.shown[1].prompt.contains(QStringLiteral("Number of Units in Complex: '0'")));
    EXPECT_TRUE(services.messages.shown[2].prompt.startsWith(QStringLiteral("The Reserve Study data could not be generated.")));
    for (QLineEdit* box : boxes)
        EXPECT_EQ(box->text(), box == w.txtMinReserveBalance ? QStringLiteral("5000") : QStringLiteral("$1.00"))
            << box->objectName().toStdString();
    EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_EQ(services.desktop.ends, 0);
}

// What the user left in the units or the minimum box stops the estimate with a message naming the box, whatever
// it is: a text without a number, or a number no conversion can carry.
TEST_F(CalculatorsTest, AnEstimateFromBoxesThatHoldNoUsableNumberIsRefusedByName)
{
    MainMenu& w = showActive();
    w.SSTab1->setCurrentIndex(3);
    const struct {
        QLineEdit* box;
        const char* text;
        const char* message;
    } cases[] = {
        {w.txtMinReserveBalance, "a\\b", "Minimum Recommended Reserve Balance: 'a\\b' is not an amount of money."},
        {w.txtMinReserveBalance, "99999999999999999999", "Minimum Recommended Reserve Balance: '99999999999999999999' is not an amount of money."},
        {w.txtUnits, "abc", "Number of Units in Complex: 'abc' must be a whole number from 1 to 32,767."},
        {w.txtUnits, "99999", "Number of Units in Complex: '99999' must be a whole number from 1 to 32,767."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString units = w.txtUnits->text(), minimum = w.txtMinReserveBalance->text();
        c.box->setText(QString::fromLatin1(c.text));
        services.messages.shown.clear();
        w.cmdCalculateDues->click();
        ASSERT_FALSE(services.messages.shown.isEmpty());
        EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QString::fromLatin1(c.message))) << services.messages.shown[0].prompt.toStdString();
        EXPECT_EQ(services.desktop.ends, 0);
        EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
        w.txtUnits->setText(units);
        w.txtMinReserveBalance->setText(minimum);
    }
}

} // namespace
