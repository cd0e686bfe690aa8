// Values where they enter the main window: a field the user did not change keeps its stored value exactly
// (on a SQLite file and on the MariaDB test server); typed text is never cut to a field's length nor read as
// another value; years, useful years and amounts beyond what a study can mean or the projection can carry are
// refused with a message naming the field; a study whose figures outgrow the projection stops it with a
// message, not the end of the program.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/forms/Control.h"
#include "platform/forms/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace main_window_test;

namespace {

enum class Backend { Sqlite, MariaDb };

class EntryLimits : public MainWindowTest {
protected:
    void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }
    void enterAndLeave(QLineEdit* field)
    {
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        window->txtLastUpdate0->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QString lastMessage() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt;
    }
    // Saves the tab on show; the message of a refusal, or empty when it was saved.
    QString save()
    {
        services.messages.shown.clear();
        pressToolbarKey(QStringLiteral("save"));
        expectNothingEnded();
        return gintRecordMode[gintTabNumber] == RecordModeBrowse ? QString() : lastMessage();
    }
    // Harbor Point's Roof on the Reserve Detail tab, in modify mode.
    MainMenu& modifyRoof()
    {
        MainMenu& w = loadAndShow();
        w.SSTab1->setCurrentIndex(1);
        pressToolbarKey(QStringLiteral("modify"));
        EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
        return w;
    }
};

class KeptValues : public EntryLimits, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        onMariaDb = GetParam() == Backend::MariaDb;
        MainWindowTest::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, KeptValues, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "MariaDb"; });

TEST_P(KeptValues, FieldsTheUserDidNotChangeKeepTheirStoredValuesExactly)
{
    const QString study = QStringLiteral(" WHERE AssociationID = 7 AND Units = 1200");
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationRate = 0.03125, InflationDues = 0.04, "
                        "InterestRate = 0.0123456, ReserveBalance = 1234.5678") + study);
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET AccountNumber = ?, EstReplacementCost = 25000.1234 WHERE ID = 1"),
         {1.0 / 3.0});
    MainMenu& w = loadAndShow();
    ASSERT_EQ(w.txtInflationRate->text(), QStringLiteral("3.13%"));
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtUnits, QStringLiteral("1,300"));
    ASSERT_EQ(save(), QString());
    db::Recordset rs = data.OpenRecordset(QStringLiteral("SELECT * FROM ReserveParameters WHERE AssociationID = 7 AND Units = 1300"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("InflationRate")).toDouble(), 0.03125);
    EXPECT_EQ(rs.value(QStringLiteral("InterestRate")).toDouble(), 0.0123456);
    EXPECT_EQ(rs.currency(QStringLiteral("ReserveBalance")).toDouble(), 1234.5678);
    // A field the user changed is read as typed.
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtInflationRate, QStringLiteral("3.5"));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT InflationRate FROM ReserveParameters WHERE Units = 1300")).toDouble(), 0.035);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReserveBalance FROM ReserveParameters WHERE Units = 1300")).toDouble(), 1234.5678);

    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtComponent, QStringLiteral("Roof and gutters"));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT AccountNumber FROM [2011ReserveStudy] WHERE ID = 1")).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EstReplacementCost FROM [2011ReserveStudy] WHERE ID = 1")).toDouble(), 25000.1234);

    // A new record has no stored values: the same text typed there is read as typed.
    w.SSTab1->setCurrentIndex(2);
    pressToolbarKey(QStringLiteral("new"));
    type(w.txtExpenseItem, QStringLiteral("Gardening"));
    type(w.txtExpenseAmount, QStringLiteral("$1,500.00"));
    w.cboUnits->setCurrentIndex(w.cboUnits->findData(1));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ExpenseAmount FROM [2011ExpenseItems] WHERE ExpenseItem = 'Gardening'")).toDouble(),
              1500.0);
}

// The largest amount a money field takes is stored and read back exactly on either back end; one beyond is
// refused by the field's name, whether the money type could hold it or not.
TEST_P(KeptValues, AmountsAreTakenUpToWhatTheStorageKeepsExactlyAndRefusedBeyond)
{
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationDues = 0.05 WHERE AssociationID = 7"));
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("modify"));
    for (const char* beyond : {"$922,337,203,685,477.58", "$922,337,203,685,477.57", "900000000000.01", "250000000000.01",
                               "-250000000000.0001"}) {
        type(w.txtReserveBalance, QString::fromLatin1(beyond));
        const QString refusal = save();
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("The value entered for 'Current Reserve Balance' (") +
                                       QString::fromLatin1(beyond) + QStringLiteral(")")))
            << beyond << ": " << refusal.toStdString();
    }
    type(w.txtReserveBalance, QStringLiteral("$249,999,999,999.99"));
    type(w.txtAnnualProvision, QStringLiteral("($250,000,000,000.00)"));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(w.txtReserveBalance->text(), QStringLiteral("$249,999,999,999.99"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReserveBalance FROM ReserveParameters WHERE AssociationID = 7 AND Units = 1200")).toDouble(),
              249999999999.99);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AnnualProvision FROM ReserveParameters WHERE AssociationID = 7 AND Units = 1200")).toDouble(),
              -250000000000.0);
}

TEST_F(EntryLimits, YearsAndUsefulYearsNoStudyCanMeanAreRefusedByName)
{
    MainMenu& w = modifyRoof();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* refusal;  // empty: saved
    };
    const Case cases[] = {
        {w.txtYearNew, "9999", "The value entered for 'Year Item was New' (9999) must be a year from 1800 to 2016"},
        {w.txtYearNew, "1799", "The value entered for 'Year Item was New' (1799) must be a year from 1800 to 2016"},
        {w.txtYearNew, "2015", "The value entered for 'Year Item was New' (2015)"},  // 2015 + 25 useful: fine
        {w.txtYearNew, "20x5", "The value entered for 'Year Item was New' (20x5) is not a year."},
        {w.txtEstUsefulYears, "1,000", "The value entered for 'Estimated Useful Years' (1,000) must be a whole number of years from 1 to 999."},
        {w.txtEstUsefulYears, "12.5", "The value entered for 'Estimated Useful Years' (12.5) is not a whole number."},
        {w.txtSequence, "10.5", "The value entered for 'Sort Sequence' (10.5) is not a whole number."},
    };
    for (const Case& c : cases) {
        const QString before = c.box->text();
        type(c.box, QString::fromLatin1(c.typed));
        const QString refusal = save();
        if (QByteArray(c.typed) == "2015") {
            EXPECT_EQ(refusal, QString()) << c.typed;
            pressToolbarKey(QStringLiteral("modify"));
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << c.typed << ": " << refusal.toStdString();
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.typed)) << "the typed text stays";
        type(c.box, before);
    }
    // A component planned for next year is a real one.
    type(w.txtYearNew, QStringLiteral("2012"));
    type(w.txtEstUsefulYears, QStringLiteral("999"));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT YearNew FROM [2011ReserveStudy] WHERE ID = 1")).toInt(), 2012);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EstRemainYears FROM [2011ReserveStudy] WHERE ID = 1")).toInt(), 1000);
}

TEST_F(EntryLimits, AReplacementCostThatThirtyYearsOfInflationWouldOutgrowIsRefusedByName)
{
    // With 100% inflation a year, thirty years multiply a cost by more than a billion: $232 grows to the
    // largest figure.
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationRate = 1, InflationDues = 1 WHERE AssociationID = 7"));
    MainMenu& w = modifyRoof();
    for (const char* cost : {"$500,000,000,000,000", "$1,000,000", "$233"}) {
        type(w.txtEstReplacementCost, QString::fromLatin1(cost));
        const QString refusal = save();
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("The value entered for 'Estimated Replacement Cost' (") +
                                       QString::fromLatin1(cost) + QStringLiteral(") must be an amount from")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("grows beyond what the thirty years of the projection can carry")))
            << refusal.toStdString();
    }
    type(w.txtEstReplacementCost, QStringLiteral("$232"));
    EXPECT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT EstReplacementCost FROM [2011ReserveStudy] WHERE ID = 1")).toDouble(), 232.0);
}

// Stored values that today's ranges refuse (stored by an older release or another program): a save that leaves
// them as they are is refused by the field's name as a typed one would be, one field after the other, and stores
// nothing until each is mended.
TEST_F(EntryLimits, AStoredValueOutsideTheFieldsRangeIsRefusedAtASaveThatLeftItAsItWas)
{
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationRate = 1, InflationDues = 1 WHERE AssociationID = 7"));
    exec(QStringLiteral("UPDATE ReserveParameters SET InterestRate = 1.5, Units = 0 WHERE AssociationID = 7 AND Units = 1200"));
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstReplacementCost = 800000000000, YearNew = 1750 WHERE ID = 1"));
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtMonthlyDues, QStringLiteral("$190.00"));
    const struct {
        QLineEdit* box;
        const char* shown;     // the stored value as the field shows it
        const char* refusal;   // how the save's message begins
        const char* mended;    // typed before the next save
    } cases[] = {
        {w.txtInterestRate, "150.00%", "The value entered for 'Estimated Interest Rate' (150.00%) must be a rate from 0.00% to 100.00%.", "1.50%"},
        {w.txtUnits, "0", "The value entered for 'Number of Units in Complex' (0) must be a whole number from 1 to 32,767.", "40"},
        {w.txtEstReplacementCost, "$800,000,000,000.00",
         "The value entered for 'Estimated Replacement Cost' ($800,000,000,000.00) must be an amount from", "$200.00"},
        {w.txtYearNew, "1750", "The value entered for 'Year Item was New' (1750) must be a year from 1800 to 2016", "1995"},
    };
    for (const auto& c : cases) {
        if (c.box == w.txtEstReplacementCost) {
            // The Reserve Summary is stored once its last refused value was mended; then the component.
            ASSERT_EQ(save(), QString());
            EXPECT_EQ(scalar(QStringLiteral("SELECT MonthlyDues FROM ReserveParameters WHERE AssociationID = 7 AND Units = 40")).toDouble(),
                      190.0);
            w.SSTab1->setCurrentIndex(1);
            pressToolbarKey(QStringLiteral("modify"));
            ASSERT_EQ(gintRecordMode[1], RecordModeModify);
            type(w.txtComponent, QStringLiteral("Roof and gutters"));
        }
        ASSERT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.shown;
        const QString refusal = save();
        EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(c.refusal))) << c.shown << ": " << refusal.toStdString();
        type(c.box, QString::fromLatin1(c.mended));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT Component FROM [2011ReserveStudy] WHERE ID = 1")).toString(), QStringLiteral("Roof"));
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Component FROM [2011ReserveStudy] WHERE ID = 1")).toString(),
              QStringLiteral("Roof and gutters"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT YearNew FROM [2011ReserveStudy] WHERE ID = 1")).toInt(), 1995);
}

// Figures that outgrow money over the thirty years (stored by another program, or grown by a later change of a
// rate) stop the projection with a message: no report data, no estimate, nothing ended.
TEST_F(EntryLimits, AStudyWhoseFiguresOutgrowTheProjectionStopsItWithAMessage)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstReplacementCost = 800000000000, EstRemainYears = 29, "
                        "EstUsefulYears = 30 WHERE ID = 1"));
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationRate = 1, InflationDues = 1 WHERE AssociationID = 7"));
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
    gintInterestPeriods = 12;
    MainMenu& w = loadAndShow();
    EXPECT_FALSE(rtnGenerate(w.txtFYEndingDate->text(), nullptr, false, false));
    expectNothingEnded();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The figures of this study grow beyond what the projection can carry")))
        << lastMessage().toStdString();
    EXPECT_EQ(gcnData.TransactionLevel(), 0);

    w.SSTab1->setCurrentIndex(3);
    w.txtMinReserveBalance->setText(QStringLiteral("$10,000.00"));
    services.messages.shown.clear();
    w.cmdCalculateDues_Click();
    expectNothingEnded();
    EXPECT_FALSE(services.messages.shown.isEmpty());
}

TEST_F(EntryLimits, TheDuesEstimateRefusesAMinimumThatIsNoAmountOfMoney)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
    gintInterestPeriods = 12;
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(3);
    for (const char* minimum : {"lots", "$99,999,999,999,999,999.00"}) {
        w.txtMinReserveBalance->setText(QString::fromLatin1(minimum));
        services.messages.shown.clear();
        w.cmdCalculateDues_Click();
        expectNothingEnded();
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Minimum Recommended Reserve Balance: '") + QString::fromLatin1(minimum)))
            << lastMessage().toStdString();
    }
}

// What is typed is never cut to the field's length nor read as another value: a date written out is read whole
// and shown in the field's form, blanks around a year do not count, a text that is no date stays for the user
// to mend and is refused at the save by the field's name, and so is a text longer than the field takes.
TEST_F(EntryLimits, TypedTextIsNeitherCutNorTurnedIntoAnotherValue)
{
    MainMenu& w = showActive();
    pressToolbarKey(QStringLiteral("new"));
    ASSERT_EQ(gintRecordMode[0], RecordModeAdd);
    ASSERT_EQ(vb::Control::of(w.txtFYEndingDate).maxLength(), 10);
    w.txtFYEndingDate->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.txtFYEndingDate, QStringLiteral("Dec 31, 2024"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("Dec 31, 2024"));
    enterAndLeave(w.txtFYEndingDate);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2024"));

    w.txtFYEndingDate->clear();
    w.txtFYEndingDate->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.txtFYEndingDate, QStringLiteral("31/12/2025"));
    enterAndLeave(w.txtFYEndingDate);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("31/12/2025"));
    type(w.txtInflationRate, QStringLiteral("3%"));
    type(w.txtInflationDues, QStringLiteral("3%"));
    type(w.txtUnits, QStringLiteral("10"));
    EXPECT_TRUE(save().startsWith(QStringLiteral("The Fiscal Year Ending Date entered (31/12/2025) is not a valid date.")));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("31/12/2025"));
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    ASSERT_EQ(gintRecordMode[0], RecordModeBrowse);

    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("modify"));
    w.txtYearNew->setFocus(Qt::TabFocusReason);
    w.txtYearNew->selectAll();
    QTest::keyClicks(w.txtYearNew, QStringLiteral("  2015 "));
    EXPECT_EQ(w.txtYearNew->text(), QStringLiteral("  2015 "));
    RefreshToolbar(*window, true, 1);
    ASSERT_EQ(save(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT YearNew FROM [2011ReserveStudy] WHERE ID = 1")).toInt(), 2015);

    pressToolbarKey(QStringLiteral("modify"));
    const QString longName = QString(61, u'x');
    w.txtComponent->setFocus(Qt::TabFocusReason);
    w.txtComponent->selectAll();
    QTest::keyClicks(w.txtComponent, longName);
    EXPECT_EQ(w.txtComponent->text(), longName);
    EXPECT_EQ(save(), QStringLiteral("Component Description must be 60 characters or less"));
    EXPECT_EQ(w.txtComponent->text(), longName);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Component FROM [2011ReserveStudy] WHERE ID = 1")).toString(), QStringLiteral("Roof"));
}

} // namespace
