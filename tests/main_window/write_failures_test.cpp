// Saves that fail for a reason outside the program keep the edit: another copy of the program (a process of
// its own) changed the component first, the disk filled up during a rollover, or the server went away and
// came back. The user is told, nothing ends, and the edit is saved on a later try or cancelled.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/shell.h"
#include "support/DbScratch.h"
#include "support/OtherCopy.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"

#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <tuple>

#include <array>
#include <functional>

using namespace main_window_test;

namespace {

enum class Backend { Sqlite, MariaDb };

class WriteFailureTest : public MainWindowTest {
protected:
    void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }
    QString lastMessage() { return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt; }
    // The Dues Calculator's boxes: what the estimate reads and what it writes.
    static std::array<QLineEdit*, 7> duesBoxes(MainMenu& w)
    {
        return {w.txtMonthlyDues, w.txtBeginningBalance, w.txtMinReserveBalance, w.txtReserveBalanceLow,
                w.txtReserveBalanceHigh, w.txtAvgExpenses, w.txtEstMoDues};
    }
    static QStringList texts(const std::array<QLineEdit*, 7>& boxes)
    {
        QStringList t;
        for (QLineEdit* box : boxes) t << box->text();
        return t;
    }
    // Harbor Point's study on the Dues Calculator tab, every component with its remaining years (which the
    // projection needs), and a minimum to aim at.
    MainMenu& showDuesCalculator()
    {
        exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
        gintInterestPeriods = 12; // as start-up sets it
        MainMenu& w = loadAndShow();
        w.SSTab1->setCurrentIndex(3);
        w.txtMinReserveBalance->setText(QStringLiteral("$10,000.00"));
        return w;
    }
    // An estimate that a cause outside the program stopped: told in one message, the boxes as they were, the
    // button usable again, nothing ended, no transaction left open.
    void expectEstimateStopped(MainMenu& w, const QString& message, const QStringList& before)
    {
        EXPECT_EQ(lastMessage(), message);
        EXPECT_EQ(texts(duesBoxes(w)), before);
        EXPECT_TRUE(w.cmdCalculateDues->isEnabled());
        EXPECT_FALSE(w.ProgressBar1->isVisible());
        EXPECT_EQ(services.desktop.ends, 0);
        EXPECT_EQ(gcnData.TransactionLevel(), 0);
        EXPECT_TRUE(gblnRegenerate);
    }
    static bool suggested(const QString& message)
    {
        return message.startsWith(QStringLiteral("Based on Reserve Funding Requirements and Monthly Expenses, monthly dues of "));
    }
    // The Roof component of Harbor Point's 2011 study, as stored.
    QVariant roof(const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM [2011ReserveStudy] WHERE ID = 1").arg(QLatin1String(column)));
    }
};

class TwoCopies : public WriteFailureTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        onMariaDb = GetParam() == Backend::MariaDb;
        MainWindowTest::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, TwoCopies, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "MariaDb"; });

TEST_P(TwoCopies, TheSecondCopyToSaveAComponentIsToldAndTheFirstCopysCostStays)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtComponent, QStringLiteral("Roof and gutters"));

    // The other copy saves a new cost of the same component first.
    QString error;
    ASSERT_EQ(testing_support::RunOtherCopy(gstrConnectionString,
                                            {QStringLiteral("update"), QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE ID = 1"),
                                             QStringLiteral("EstReplacementCost"), QStringLiteral("31000")},
                                            &error),
              0)
        << error.toStdString();

    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Another user changed or deleted this record"))) << lastMessage().toStdString();
    EXPECT_EQ(roof("EstReplacementCost").toDouble(), 31000.0);
    EXPECT_EQ(roof("Component").toString(), QStringLiteral("Roof"));
    // The edit stays as typed; saving again is refused again, as the row has not been read again.
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof and gutters"));
    EXPECT_TRUE(w.mnuSave->isEnabled());
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(roof("EstReplacementCost").toDouble(), 31000.0);

    // Cancel shows the component as the other copy stored it; a new edit then saves over it.
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$31,000.00"));
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtComponent, QStringLiteral("Roof and gutters"));
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(roof("Component").toString(), QStringLiteral("Roof and gutters"));
    EXPECT_EQ(roof("EstReplacementCost").toDouble(), 31000.0);
}

TEST_P(TwoCopies, DeletingAComponentThatTheOtherCopyChangedDeletesNothingAndShowsItAsStored)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(testing_support::RunOtherCopy(gstrConnectionString,
                                            {QStringLiteral("update"), QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE ID = 1"),
                                             QStringLiteral("Component"), QStringLiteral("Roof (new shingles)")}),
              0);
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("delete"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Another user changed or deleted this record"))) << lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE AssociationID = 7")).toInt(), 2);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof (new shingles)"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
}

// SQLite's own limit on the size of the file stands in for a full disk: its writes fail as they would there.
TEST_F(WriteFailureTest, AFullDiskDuringARolloverKeepsTheTypedReserveSummary)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    type(w.txtFYEndingDate, QStringLiteral("12/31/2012"));
    type(w.txtInflationRate, QStringLiteral("3.00%"));
    type(w.txtInflationDues, QStringLiteral("3.50%"));
    type(w.txtInterestRate, QStringLiteral("1.00%"));
    type(w.txtTaxRate, QStringLiteral("20.00%"));
    type(w.txtReserveBalance, QStringLiteral("$10,000.00"));
    type(w.txtUnits, QStringLiteral("40"));
    type(w.txtAnnualProvision, QStringLiteral("$5,000.00"));
    const qint64 pages = gcnData.ExecuteScalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));

    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The disk that holds the database is full"))) << lastMessage().toStdString();
    EXPECT_EQ(gintRecordMode[0], RecordModeAdd);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2012"));
    EXPECT_EQ(w.txtInflationDues->text(), QStringLiteral("3.50%"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 3);
    EXPECT_FALSE(db::Catalog(data).hasTable(QStringLiteral("2012ReserveStudy")));

    // Space again: the same edit is saved, with its year's tables.
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 4);
    EXPECT_TRUE(db::Catalog(data).hasTable(QStringLiteral("2012ReserveStudy")));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2012"));
}

TEST_F(WriteFailureTest, CancellingARolloverThatFoundTheDiskFullShowsTheYearShownBefore)
{
    MainMenu& w = loadAndShow();
    const QString shown = w.txtFYEndingDate->text();
    pressToolbarKey(QStringLiteral("new"));
    type(w.txtFYEndingDate, QStringLiteral("12/31/2012"));
    type(w.txtInflationRate, QStringLiteral("3.00%"));
    type(w.txtInflationDues, QStringLiteral("3.00%"));
    const qint64 pages = gcnData.ExecuteScalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    pressToolbarKey(QStringLiteral("save"));
    ASSERT_EQ(gintRecordMode[0], RecordModeAdd);
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(w.txtFYEndingDate->text(), shown);
    EXPECT_EQ(glngRecordCount[0], 3);
}

// Harbor Point's 2009 has a Reserve Summary but no expense table, which showing the year makes. With the disk
// full that making is told as the write it is, the tab shows no items and nothing ends; with room again the next
// showing makes them.
TEST_F(WriteFailureTest, AFullDiskWhileAStudyYearsExpenseItemsAreMadeIsToldAndTheTabShowsNone)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("movefirst"));
    ASSERT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2009"));
    const qint64 pages = gcnData.ExecuteScalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    services.messages.shown.clear();

    EXPECT_NO_THROW(w.SSTab1->setCurrentIndex(2));
    expectNothingEnded();
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("The disk that holds the database is full, so the expense items of the "
                                            "study year could not be made and none are shown.\r\nFree some space on "
                                            "it and show the Expense Items tab again."));
    EXPECT_EQ(gintTabNumber, 2);
    EXPECT_EQ(gintRecordMode[2], RecordModeEmpty);
    EXPECT_EQ(glngRecordCount[2], 0);
    EXPECT_FALSE(db::Catalog(data).hasTable(QStringLiteral("2009ExpenseItems")));
    EXPECT_TRUE(logText().contains(QStringLiteral("The tables of the study year 2009 were not made: "))) << logText().toStdString();

    gcnData.ExecuteScalar(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    services.messages.shown.clear();
    w.SSTab1->setCurrentIndex(0);
    w.SSTab1->setCurrentIndex(2);
    expectNothingEnded();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_TRUE(db::Catalog(data).hasTable(QStringLiteral("2009ExpenseItems")));
    EXPECT_EQ(w.txtExpenseYear->text(), QStringLiteral("2009"));
}

// The estimate writes the projection of the fiscal year first. SQLite keeps that table, private to the
// connection, in the connection's temporary database, whose size limit stands in for a full disk here: its
// writes fail as they would on one. Told, the boxes stay as they were, and the estimate is made once there is
// room again.
TEST_F(WriteFailureTest, AFullDiskDuringTheDuesEstimateIsToldAndLeavesTheBoxes)
{
    MainMenu& w = showDuesCalculator();
    const QStringList before = texts(duesBoxes(w));
    const qint64 pages = gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.page_count")).toLongLong();
    gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.max_page_count = %1").arg(std::max<qint64>(pages, 1)));

    w.cmdCalculateDues->click();
    ASSERT_EQ(services.messages.shown.size(), 1) << lastMessage().toStdString();
    expectEstimateStopped(w,
                          QStringLiteral("The disk that holds the database is full, so the monthly dues could not be "
                                         "estimated.\r\nFree some space on it and estimate them again."),
                          before);

    gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.max_page_count = 1073741823"));
    w.cmdCalculateDues->click();
    EXPECT_TRUE(suggested(lastMessage())) << lastMessage().toStdString();
    EXPECT_NE(w.txtEstMoDues->text(), before.last());
    EXPECT_EQ(w.txtMonthlyDues->text(), before.first());
    EXPECT_EQ(services.desktop.ends, 0);
}

// The last guard of a changed row: the projection, which report preparation runs, replaces the components'
// recordset and reads it to its end. A save then finds no row to write the changes to: it is refused, the
// edit stays, and Cancel shows the component as stored; nothing is written elsewhere and nothing ends.
TEST_F(WriteFailureTest, AChangedRowTheWindowNoLongerStandsOnIsNotWritten)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
    gintInterestPeriods = 12;
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtEstReplacementCost, QStringLiteral("$27,500.00"));
    ASSERT_TRUE(rtnGenerate(w.txtFYEndingDate->text(), nullptr, false, false));
    ASSERT_TRUE(grsReserveStudy.eof());

    pressToolbarKey(QStringLiteral("save"));
    expectNothingEnded();
    EXPECT_EQ(lastMessage(), QStringLiteral("The record being changed could not be read again, so your changes were not "
                                            "saved.\r\nCancel shows the record as it is stored now; then make your "
                                            "changes again."));
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$27,500.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE EstReplacementCost = 27500")).toInt(), 0);

    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$25,000.00"));
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtEstReplacementCost, QStringLiteral("$27,500.00"));
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(roof("EstReplacementCost").toDouble(), 27500.0);
}

// A MariaDB server of the test's own, stopped and started again while a component is being edited.
using LostServer = OnOwnMariaDbServer<WriteFailureTest>;

TEST_F(LostServer, AnEditIsSavedOnTheNextTryAfterTheServerCameBack)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtEstReplacementCost, QStringLiteral("$27,500.00"));

    ASSERT_TRUE(own->halt());
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost"))) << lastMessage().toStdString();
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$27,500.00"));

    // Still away: told again.
    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost"))) << lastMessage().toStdString();
    EXPECT_EQ(gintRecordMode[1], RecordModeModify);

    ASSERT_TRUE(own->resume());
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT EstReplacementCost FROM [2011ReserveStudy] WHERE ID = 1")).toDouble(),
              27500.0);
    EXPECT_EQ(w.txtEstReplacementCost->text(), QStringLiteral("$27,500.00"));
}

// What the Reserve Detail held when its rows could not be read (the server had gone away as the tab was shown)
// was not the component on show any more: the dues estimate's projection had read the list to its end, or
// another association had been picked since. Once the server is back, Modify reads the tab again and edits the
// component it then shows; the save stores that component and no other.
enum class Between { DuesEstimate, OtherAssociation };

class LostServerBetween : public LostServer, public ::testing::WithParamInterface<Between> {
protected:
    // Each component of the 2011 table: its association and cost.
    QMap<int, QPair<int, double>> components()
    {
        QMap<int, QPair<int, double>> all;
        db::Recordset rs = reopenData().OpenRecordset(QStringLiteral("SELECT * FROM [2011ReserveStudy]"));
        for (; !rs.eof(); rs.MoveNext())
            all.insert(rs.value(QStringLiteral("ID")).toInt(),
                       {rs.value(QStringLiteral("AssociationID")).toInt(), rs.value(QStringLiteral("EstReplacementCost")).toDouble()});
        return all;
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, LostServerBetween, ::testing::Values(Between::DuesEstimate, Between::OtherAssociation),
                         [](const auto& info) {
                             return info.param == Between::DuesEstimate ? "TheDuesEstimateReadTheComponents"
                                                                        : "AnotherAssociationWasPicked";
                         });

TEST_P(LostServerBetween, AModifyOnATabThatCouldNotBeReadReadsItAgainFirst)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET EstRemainYears = 2 WHERE EstRemainYears IS NULL"));
    gintInterestPeriods = 12; // as start-up sets it
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    // The first component of the association on show when the tab is read again: Roof (1) of Harbor Point, or
    // Pool (3) of Sample Data.
    int id = 1;
    QString component = QStringLiteral("Roof");
    if (GetParam() == Between::DuesEstimate) {
        w.SSTab1->setCurrentIndex(3);
        w.txtMinReserveBalance->setText(QStringLiteral("$10,000.00"));
        w.cmdCalculateDues->click();
        ASSERT_TRUE(suggested(lastMessage())) << lastMessage().toStdString();
    } else {
        w.SSTab1->setCurrentIndex(0);
        pickAssociation(0);
        id = 3;
        component = QStringLiteral("Pool");
    }
    QMap<int, QPair<int, double>> expected = components();
    expected[id].second = 16500.0;

    ASSERT_TRUE(own->halt());
    services.messages.shown.clear();
    w.SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost"))) << lastMessage().toStdString();
    ASSERT_TRUE(own->resume());

    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("modify"));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    ASSERT_EQ(gintRecordMode[1], RecordModeModify);
    EXPECT_EQ(w.txtComponent->text(), component);
    type(w.txtEstReplacementCost, QStringLiteral("$16,500.00"));
    pressToolbarKey(QStringLiteral("save"));
    expectNothingEnded();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(w.txtComponent->text(), component);
    EXPECT_EQ(components(), expected);
}

// A component added on a tab that could not be read goes into the study year of the Reserve Summary on show,
// not into the year whose list the tab held before.
TEST_F(LostServer, ANewComponentOnATabThatCouldNotBeReadGoesIntoTheYearOnShow)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    w.SSTab1->setCurrentIndex(0);
    pressToolbarKey(QStringLiteral("movefirst"));
    ASSERT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2009"));

    ASSERT_TRUE(own->halt());
    w.SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost"))) << lastMessage().toStdString();
    ASSERT_TRUE(own->resume());

    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("new"));
    ASSERT_EQ(gintRecordMode[1], RecordModeAdd);
    EXPECT_EQ(w.txtReserveYear->text(), QStringLiteral("2009"));
    type(w.txtComponent, QStringLiteral("Gate"));
    type(w.txtEstReplacementCost, QStringLiteral("$1,250.50"));
    type(w.txtYearNew, QStringLiteral("2005"));
    type(w.txtEstUsefulYears, QStringLiteral("20"));
    pressToolbarKey(QStringLiteral("save"));
    expectNothingEnded();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    db::Connection check = reopenData();
    EXPECT_EQ(check.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy]")).toInt(), 3);
    EXPECT_EQ(check.ExecuteScalar(QStringLiteral("SELECT Component FROM [2009ReserveStudy] WHERE AssociationID = 7")).toString(),
              QStringLiteral("Gate"));
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Gate"));
}

// The window the engine works with, passed through to the main window's own; the server goes away when the
// search reports a pass (between two of the search's projections, which read the database).
class HaltingEngineWindow : public EngineWindow {
public:
    explicit HaltingEngineWindow(EngineWindow& window) : m_window(window) {}
    QString fieldText(MainWindowField field) const override { return m_window.fieldText(field); }
    void setFieldText(MainWindowField field, const QString& text) override { m_window.setFieldText(field, text); }
    void setDuesProgress(int value) override
    {
        m_window.setDuesProgress(value);
        if (value == haltAtPass && halt) halt();
    }
    std::int32_t associationID() const override { return m_window.associationID(); }
    void replaceReserveStudy(db::Recordset components) override { m_window.replaceReserveStudy(components); }
    int haltAtPass = -1;
    std::function<void()> halt;

private:
    EngineWindow& m_window;
};

const QString kDuesServerLost = QStringLiteral("The connection to the database server was lost, so the monthly dues "
                                               "could not be estimated.\r\nEstimate them again once the server is "
                                               "available (the connection is opened again then).");

TEST_F(LostServer, ADuesEstimateWhileTheServerIsAwayIsToldAndMadeOnceItIsBack)
{
    MainMenu& w = showDuesCalculator();
    const QStringList before = texts(duesBoxes(w));

    ASSERT_TRUE(own->halt());
    w.cmdCalculateDues->click();
    ASSERT_EQ(services.messages.shown.size(), 1) << lastMessage().toStdString();
    expectEstimateStopped(w, kDuesServerLost, before);
    // Still away: the connection cannot be opened again, and that is told too.
    w.cmdCalculateDues->click();
    ASSERT_EQ(services.messages.shown.size(), 2) << lastMessage().toStdString();
    expectEstimateStopped(w, kDuesServerLost, before);

    ASSERT_TRUE(own->resume());
    w.cmdCalculateDues->click();
    EXPECT_TRUE(suggested(lastMessage())) << lastMessage().toStdString();
    EXPECT_NE(w.txtEstMoDues->text(), before.last());
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(LostServer, AServerThatGoesAwayInTheMiddleOfTheSearchStopsItWithTheMessage)
{
    MainMenu& w = showDuesCalculator();
    const QStringList before = texts(duesBoxes(w));
    EngineWindow& fields = engineWindow();
    HaltingEngineWindow halting(fields);
    halting.haltAtPass = 3;
    bool halted = false;
    halting.halt = [&] { halted = own->halt(); };
    SetEngineWindow(&halting);
    w.cmdCalculateDues->click();
    SetEngineWindow(&fields);
    ASSERT_TRUE(halted) << "the search ended before its third pass";
    ASSERT_EQ(services.messages.shown.size(), 1) << lastMessage().toStdString();
    expectEstimateStopped(w, kDuesServerLost, before);

    ASSERT_TRUE(own->resume());
    SetEngineWindow(&halting);
    halting.haltAtPass = -1;
    w.cmdCalculateDues->click();
    SetEngineWindow(&fields);
    EXPECT_TRUE(suggested(lastMessage())) << lastMessage().toStdString();
    EXPECT_NE(w.txtEstMoDues->text(), before.last());
}

// A database that can only be read offers no command that writes, on any tab nor in the association window;
// looking through the records still works.
TEST_F(WriteFailureTest, ADatabaseThatCanOnlyBeReadOffersNoCommandThatWrites)
{
    gcnData = db::Connection(gstrConnectionString + QStringLiteral(";Mode=Read"));
    ASSERT_TRUE(gcnData.IsReadOnly());
    MainMenu& w = loadAndShow();
    const auto writingOffered = [](vb::Toolbar* toolbar, std::initializer_list<QAction*> items) {
        QStringList offered;
        for (const char* key : {"new", "modify", "save", "delete"})
            if (QAction* b = toolbar->button(QString::fromLatin1(key)); b && b->isEnabled()) offered << QString::fromLatin1(key);
        for (QAction* item : items)
            if (item->isEnabled()) offered << item->objectName();
        return offered;
    };
    for (int tab : {0, 1, 2}) {
        w.SSTab1->setCurrentIndex(tab);
        EXPECT_EQ(writingOffered(w.Toolbar1, {w.mnuNew, w.mnuModify, w.mnuSave, w.mnuDelete}), QStringList()) << tab;
    }
    w.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(w.Toolbar1->button(QStringLiteral("movefirst"))->isEnabled());
    // The shortcuts are those of the menu items: Ctrl+N starts nothing.
    w.mnuNew->trigger();
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);

    frmAssociations* associations = openAssociations(w);
    ASSERT_NE(associations, nullptr);
    EXPECT_EQ(writingOffered(associations->Toolbar1, {associations->mnuNew, associations->mnuDelete}), QStringList());
}

// Association window: a save that another copy overtook tells the user and keeps the typed name.
TEST_P(TwoCopies, SavingAnAssociationThatTheOtherCopyChangedKeepsTheTypedName)
{
    // An association window an earlier test left open belongs to a database that is gone.
    UnloadAllForms();
    MainMenu& w = loadAndShow();
    frmAssociations* associations = openAssociations(w);
    ASSERT_NE(associations, nullptr);
    const QString shown = associations->txtAssociationName->text();
    ASSERT_FALSE(shown.isEmpty());
    associations->mnuModify->trigger();
    associations->txtAssociationName->setText(QStringLiteral("Renamed Here"));
    RefreshToolbar(*associations, true, AssociationsSlot);

    QString error;
    ASSERT_EQ(testing_support::RunOtherCopy(gstrConnectionString,
                                            {QStringLiteral("update"),
                                             QStringLiteral("SELECT * FROM Associations WHERE AssociationName = '") + shown + QStringLiteral("'"),
                                             QStringLiteral("AssociationPicture"), QStringLiteral("/tmp/changed.jpg")},
                                            &error),
              0)
        << error.toStdString();

    associations->mnuSave_Click();
    EXPECT_FALSE(lastMessage().startsWith(QStringLiteral("Unexpected Error"))) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Another user changed or deleted this record"))) << lastMessage().toStdString();
    EXPECT_EQ(associations->txtAssociationName->text(), QStringLiteral("Renamed Here"));
    EXPECT_EQ(RecordModeOf(AssociationsSlot), RecordModeModify);
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationName = 'Renamed Here'")).toInt(), 0);
}

// Association window: after a save that another copy overtook, Cancel shows the association as it is stored
// now (or, when the other copy deleted it, the one that followed it, without an error), and the next edit is
// saved.
struct AssociationChange {
    const char* name;
    QStringList otherCopy;        // what the other copy does to Empty Commons while it is renamed here
    const char* shownAfterCancel; // the association Cancel shows, the second in name order
    int countAfterCancel;
};

void PrintTo(const AssociationChange& change, std::ostream* out) { *out << change.name; }

const AssociationChange associationChanges[] = {
    {"OtherCopyRenamedIt",
     {QStringLiteral("update"), QStringLiteral("SELECT * FROM Associations WHERE AssociationID = 9"),
      QStringLiteral("AssociationName"), QStringLiteral("Empty Commons East")},
     "Empty Commons East", 4},
    {"OtherCopyDeletedIt",
     {QStringLiteral("delete"), QStringLiteral("SELECT * FROM Associations WHERE AssociationID = 9")}, "Harbor Point", 3},
};

class AssociationTwoCopies : public WriteFailureTest,
                             public ::testing::WithParamInterface<std::tuple<Backend, AssociationChange>> {
protected:
    void SetUp() override
    {
        onMariaDb = std::get<0>(GetParam()) == Backend::MariaDb;
        MainWindowTest::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, AssociationTwoCopies,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::MariaDb),
                                            ::testing::ValuesIn(associationChanges)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Backend::Sqlite ? "Sqlite_" : "MariaDb_") +
                                    std::get<1>(info.param).name;
                         });

TEST_P(AssociationTwoCopies, CancelAfterTheRefusedSaveShowsTheAssociationsAsStoredAndTheNextSaveStores)
{
    const AssociationChange& change = std::get<1>(GetParam());
    UnloadAllForms();
    MainMenu& w = loadAndShow();
    frmAssociations* associations = openAssociations(w);
    ASSERT_NE(associations, nullptr);
    // In name order: Cedar Ridge, Empty Commons, Harbor Point, Sample Data.
    associations->RecordData(DataControlNext);
    ASSERT_EQ(associations->txtAssociationName->text(), QStringLiteral("Empty Commons"));
    associations->mnuModify->trigger();
    associations->txtAssociationName->setText(QStringLiteral("Renamed Here"));
    RefreshToolbar(*associations, true, AssociationsSlot);

    QString error;
    ASSERT_EQ(testing_support::RunOtherCopy(gstrConnectionString, change.otherCopy, &error), 0) << error.toStdString();
    associations->mnuSave_Click();
    ASSERT_TRUE(lastMessage().startsWith(QStringLiteral("Another user changed or deleted this record"))) << lastMessage().toStdString();
    ASSERT_EQ(RecordModeOf(AssociationsSlot), RecordModeModify);

    services.messages.shown.clear();
    services.messages.script({vb::vbYes});
    associations->mnuCancel_Click();
    // Only the question whether to abandon the changes: no error.
    EXPECT_EQ(services.messages.shown.size(), 1) << lastMessage().toStdString();
    EXPECT_EQ(RecordModeOf(AssociationsSlot), RecordModeBrowse);
    EXPECT_EQ(associations->txtAssociationName->text(), QString::fromLatin1(change.shownAfterCancel));
    EXPECT_EQ(glngRecordCount[AssociationsSlot], change.countAfterCancel);
    EXPECT_EQ(glngRecordPosition[AssociationsSlot], 2);
    const QString id = associations->txtAssociationID->text();

    associations->mnuModify->trigger();
    associations->txtAssociationName->setText(QStringLiteral("Renamed Here"));
    RefreshToolbar(*associations, true, AssociationsSlot);
    services.messages.shown.clear();
    associations->mnuSave_Click();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << lastMessage().toStdString();
    EXPECT_EQ(RecordModeOf(AssociationsSlot), RecordModeBrowse);
    EXPECT_EQ(reopenData()
                  .ExecuteScalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = ") + id)
                  .toString(),
              QStringLiteral("Renamed Here"));
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations")).toInt(), change.countAfterCancel);
}

// Estimating the dues, preparing reports (which makes the projection's tables again) and compacting all write:
// on a database that can only be read none of them is offered, and a dues estimate asked for anyway is
// refused with a message, not the end of the program.
TEST_F(WriteFailureTest, ADatabaseThatCanOnlyBeReadOffersNoEstimateReportsOrCompaction)
{
    gcnData = db::Connection(gstrConnectionString + QStringLiteral(";Mode=Read"));
    ASSERT_TRUE(gcnData.IsReadOnly());
    MainMenu& w = loadAndShow();
    for (int tab : {0, 1, 2}) {
        w.SSTab1->setCurrentIndex(tab);
        EXPECT_FALSE(w.cmdCalculateDues->isEnabled()) << tab;
        EXPECT_FALSE(w.mnuPrint->isEnabled()) << tab;
        EXPECT_FALSE(w.Toolbar1->button(QStringLiteral("print"))->isEnabled()) << tab;
        EXPECT_FALSE(w.mnuCompact->isEnabled()) << tab;
    }
    w.SSTab1->setCurrentIndex(0);
    const QString dues = w.txtEstMoDues->text();
    w.cmdCalculateDues_Click();
    EXPECT_FALSE(lastMessage().startsWith(QStringLiteral("Unexpected Error"))) << lastMessage().toStdString();
    EXPECT_EQ(w.txtEstMoDues->text(), dues);
    EXPECT_FALSE(w.cmdCalculateDues->isEnabled());
}

} // namespace

// A setting that cannot be stored (the control database opened from a file that may only be read, as a start
// finds a read-only CFG in a writable program folder): the user is told, the setting and its menu stay as
// stored, and the edit being typed stays, to be saved as usual.
TEST_F(WriteFailureTest, ASettingThatCannotBeStoredIsToldAndTheEditBeingTypedStays)
{
    RunSeedScript(controlDb, QStringLiteral("resources/control/10_INI.sql"));
    // Stored off, as the window shows it ('W' is "0" scrambled): Enable has a change to store.
    controlDb.Execute(QStringLiteral("UPDATE INI SET Opt3 = 'W'"));
    exec(QStringLiteral("UPDATE ReserveParameters SET InflationDues = 0.05 WHERE AssociationID = 7")); // a record that saves
    const QString storedOption = controlDb.ExecuteScalar(QStringLiteral("SELECT Opt3 FROM INI")).toString();
    MainMenu& w = loadAndShow();
    const QString caption = w.mnuAutoUpdate->text();
    const bool option = gINI.Opt3;
    pressToolbarKey(QStringLiteral("modify"));
    type(w.txtUnits, QStringLiteral("1,250"));

    gstrControlDBFile = controlDb.DatabaseName();
    const QString controlConnection = controlDb.ConnectionString();
    controlDb.Close();
    {
        testing_support::UnwritableFile unwritable(gstrControlDBFile);
        ASSERT_TRUE(unwritable.ok());
        controlDb = db::Connection(controlConnection);
        gdbControl = controlDb;
        gcnControl = controlDb;
        services.messages.shown.clear();
        trigger(w.mnuAutoUpdate);
        expectNothingEnded();
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(lastMessage(), QStringLiteral("The settings file '") + gstrControlDBFile +
                                     QStringLiteral("' can only be read, so the setting was not saved and stays as it "
                                                    "was.\r\nChange the setting again once the settings file may be written."));
        EXPECT_EQ(w.mnuAutoUpdate->text(), caption);
        EXPECT_EQ(gINI.Opt3, option);
        EXPECT_EQ(gintRecordMode[0], RecordModeModify);
        EXPECT_EQ(w.txtUnits->text(), QStringLiteral("1,250"));
        controlDb.Close();
    }
    controlDb = db::Connection(controlConnection);
    gdbControl = controlDb;
    gcnControl = controlDb;
    EXPECT_EQ(controlDb.ExecuteScalar(QStringLiteral("SELECT Opt3 FROM INI")).toString(), storedOption);

    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse) << lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Units FROM ReserveParameters WHERE AssociationID = 7 AND Units = 1250")).toInt(),
              1250);
}
