// Report data that cannot be written for a reason outside the program: the storage of the report tables fills
// up at any point of their rebuild, or the database server goes away in the middle of it. The user is told,
// nothing is output, the program and the Reports window go on, and the next request after the cause is gone
// prepares the data again and prints, with the same figures as a request that never failed.
#include "ReportsFixture.h"

#include "reports/frmReports.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "support/OtherCopy.h"

#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"

#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <functional>

namespace reports_test {
namespace {

const QString kFullDisk = QStringLiteral("The disk that holds the database is full, so the report data could not be "
                                         "prepared and no report was made.\r\nFree some space on it and ask for the "
                                         "report again.");
const QString kLostServer = QStringLiteral("The connection to the database server was lost, so the report data could "
                                           "not be prepared and no report was made.\r\nAsk for the report again once "
                                           "the server is available (the connection is opened again then).");

// The generated tables in the order the preparation rebuilds them, with the order of their rows.
const struct {
    const char* table;
    const char* order;
} kReportTables[] = {{"ReserveOutput", "[Type], [ID]"},
                     {"FundingDetail", "[Year], [ID]"},
                     {"PercentFunded", "[Year]"},
                     {"ExpenditureDetail", "[FiscalYear], [ID]"}};

// Pauses that do not wait; the n-th sleep runs an action first (the server goes away there).
class ActingPauses : public vb::PauseService {
public:
    void sleep(int) override
    {
        ++sleeps;
        if (sleeps == actAt && action) action();
    }
    void doEvents() override {}
    void repaintOnly() override {}
    int sleeps = 0;
    int actAt = -1;
    std::function<void()> action;
};

class ReportDataFailureTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (HasFatalFailure()) return;
        recordLayouts();
        load();
        gintOutputMode = OutputModeView;
    }

    int completed() const
    {
        int n = 0;
        static const QRegularExpression line(QStringLiteral("^Report Completed!: "));
        for (const QString& text : logText().split(u'\n'))
            if (line.match(text).hasMatch()) ++n;
        return n;
    }
    QString lastMessage() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt;
    }
    // Every row of the four report tables as text, table by table; a missing table gives one line saying so.
    QStringList reportTables() const
    {
        QStringList out;
        for (const auto& t : kReportTables) {
            const QString table = QString::fromLatin1(t.table);
            if (!gcnData.catalog().hasTable(table)) {
                out << table + QStringLiteral(": missing");
                continue;
            }
            db::Recordset rs =
                gcnData.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, QLatin1String(t.order)));
            for (; !rs.eof(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.FieldCount(); ++i) cells << rs.value(i).toString();
                out << table + u':' + cells.join(u'|');
            }
            rs.Close();
        }
        return out;
    }
    // Rows of one report table; -1 when it does not exist.
    int rowsOf(const char* table) const
    {
        if (!gcnData.catalog().hasTable(QString::fromLatin1(table))) return -1;
        return gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // A request that the cause outside the program stopped: told in one message, no layout, nothing ended, the
    // request completed as every request that does not end the program, and the data not taken as current.
    void expectStopped(const QString& message, qsizetype layoutsBefore, int completedBefore, const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(lastMessage(), message);
        EXPECT_EQ(services.messages.shown.last().style, vb::vbExclamation);
        EXPECT_EQ(layouts->size(), layoutsBefore);
        EXPECT_EQ(services.desktop.ends, 0);
        EXPECT_EQ(completed(), completedBefore + 1);
        EXPECT_TRUE(gblnRegenerate);
        EXPECT_EQ(glngReportDataAssociationID, -1);
        EXPECT_EQ(gstrReportDataFiscalYear, QString());
        EXPECT_EQ(gcnData.TransactionLevel(), 0);
        EXPECT_FALSE(services.desktop.busy);
    }
    // The size limit of the connection's temporary database, where SQLite keeps the report tables (private to
    // the connection). Past it its writes fail as they would on a full disk. It is never set below the pages
    // in use.
    void limitTemporaryPages(qint64 pages)
    {
        gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.max_page_count = %1").arg(std::max<qint64>(pages, 1)));
    }
    qint64 temporaryPages() const { return gcnData.ExecuteScalar(QStringLiteral("PRAGMA temp.page_count")).toLongLong(); }
    // A study with enough components that its funding detail spans many pages.
    void addComponents(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                                "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                                "VALUES (7, ?, ?, ?, ?, 2000, ?, ?, ?)"),
                 {100 + i, 1000 + i, QStringLiteral("Component %1").arg(i), 1000.0 + 250.0 * i, 5 + i % 20, i % 17,
                  100 + i});
    }
};

// Each request may use one page more than the one before, so the storage fills a little later in the rebuild
// every time: in the projection, in the funding detail, in the expenditure detail. Every one of them is told and
// stops; the first request with room enough prints, with the figures of a request that never met a full disk.
TEST_F(ReportDataFailureTest, AFullDiskAnywhereInTheRebuildIsToldAndTheRequestWithRoomPrints)
{
    addComponents(24);
    gblnRegenerate = true;
    bool printed = false;
    int failures = 0;
    QList<std::array<int, 4>> reached; // the rows of the four tables that each stopped request left
    for (qint64 limit = 1; limit < 400 && !printed; ++limit) {
        limitTemporaryPages(limit);
        const qsizetype layoutsBefore = layouts->size();
        const int completedBefore = completed();
        const qsizetype shownBefore = services.messages.shown.size();
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        if (layouts->size() > layoutsBefore) {
            printed = true;
            EXPECT_EQ(services.messages.shown.size(), shownBefore) << "a request with room says nothing";
            break;
        }
        ASSERT_EQ(services.messages.shown.size(), shownBefore + 1) << "limit " << limit;
        expectStopped(kFullDisk, layoutsBefore, completedBefore, "full disk");
        ASSERT_FALSE(HasFailure()) << "limit " << limit;
        reached.append({rowsOf("ReserveOutput"), rowsOf("FundingDetail"), rowsOf("PercentFunded"),
                        rowsOf("ExpenditureDetail")});
        ++failures;
    }
    ASSERT_TRUE(printed);
    EXPECT_FALSE(gblnRegenerate);
    EXPECT_EQ(glngReportDataAssociationID, 7);
    EXPECT_EQ(gstrReportDataFiscalYear, QStringLiteral("2011"));
    EXPECT_EQ(layouts->last().outputs, QStringList{QStringLiteral("preview")});
    const QStringList afterFailures = reportTables();
    const std::array<int, 4> full = {rowsOf("ReserveOutput"), rowsOf("FundingDetail"), rowsOf("PercentFunded"),
                                     rowsOf("ExpenditureDetail")};
    ASSERT_GT(full[1], 0);
    ASSERT_GT(full[3], 0);

    // The disk filled in each part of the rebuild: while the projection was written, in the funding detail
    // after a complete projection, and in the expenditure detail after complete funding tables.
    bool inProjection = false, inFunding = false, inExpenditure = false;
    for (const std::array<int, 4>& r : reached) {
        if (r[0] < full[0]) inProjection = true;
        else if (r[2] < full[2]) inFunding = true;
        else if (r[3] < full[3]) inExpenditure = true;
    }
    EXPECT_TRUE(inProjection);
    EXPECT_TRUE(inFunding);
    EXPECT_TRUE(inExpenditure);
    EXPECT_GT(failures, 3);

    // Without any limit the same study gives the same tables.
    limitTemporaryPages(1073741823);
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(reportTables(), afterFailures);
}

// Through the Reports window: a View that meets a full disk is told, the window stays loaded with its report
// selected and its commands enabled, and the next View after space was freed shows the report.
TEST_F(ReportDataFailureTest, TheReportsWindowStaysUsableAfterAFullDisk)
{
    frmReports& w = openReports();
    const int index = w.cboReportNames->findText(QStringLiteral("Reserve Funding Summary"));
    ASSERT_GE(index, 0);
    w.cboReportNames->setCurrentIndex(index);
    w.cboReportNames_Click();
    gblnRegenerate = true;
    limitTemporaryPages(temporaryPages());

    w.mnuView->trigger();
    expectStopped(kFullDisk, 0, 0, "view");
    ASSERT_FALSE(reportsWindow.isNull());
    EXPECT_TRUE(vb::Form::loadedForms().contains(reportsWindow.data()));
    EXPECT_EQ(w.cboReportNames->currentIndex(), index);
    EXPECT_TRUE(w.mnuView->isEnabled());

    limitTemporaryPages(1073741823);
    w.mnuView->trigger();
    ASSERT_EQ(layouts->size(), 1);
    EXPECT_EQ(layouts->at(0).outputs, QStringList{QStringLiteral("preview")});
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(completed(), 2);
    EXPECT_FALSE(gblnRegenerate);
}

// Compaction opens the data connection afresh, and the report tables were private to the old one: the next
// request prepares them again instead of reading tables that are gone.
TEST_F(ReportDataFailureTest, DataPreparedBeforeACompactionIsPreparedAgainAfterIt)
{
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 1);
    const QStringList expected = reportTables();
    ASSERT_FALSE(gblnRegenerate);

    glngProviderID = ProviderJet40;
    gINI.dbConnect = gstrConnectionString;
    window->mnuCompact->trigger();
    ASSERT_TRUE(gcnData.isOpen());

    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 2);
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_EQ(reportTables(), expected);
    EXPECT_EQ(logText().count(QStringLiteral("PrintReports: Regenerating Reporting Data")), 2);
}

// A MariaDB server of the test's own that goes away at one pause of the rebuild after another (each pause lies
// between two of its statements) and comes back.
class LostReportServer : public main_window_test::OnOwnMariaDbServer<ReportDataFailureTest> {
protected:
    void TearDown() override
    {
        vb::setPauseService(&services.pauses);
        OnOwnMariaDbServer::TearDown();
    }
};

TEST_F(LostReportServer, EachRequestMeetingTheLostServerIsToldAndTheFirstAfterItCameBackPrints)
{
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 1);
    const QStringList expected = reportTables();
    ASSERT_EQ(expected.filter(QRegularExpression(QStringLiteral("^PercentFunded:"))).size(), 30);

    ActingPauses pauses;
    vb::setPauseService(&pauses);
    bool halted = false;
    pauses.action = [&] { halted = own->halt(); };
    int stoppedAt = 0;
    for (int at = 1; at < 40; ++at) {
        SCOPED_TRACE(at);
        pauses.sleeps = 0;
        pauses.actAt = at;
        halted = false;
        gblnRegenerate = true; // as a save would set it
        const qsizetype layoutsBefore = layouts->size();
        const int completedBefore = completed();
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        ASSERT_TRUE(halted) << "the request ended before its pause " << at;
        if (layouts->size() > layoutsBefore) {
            // The server went away only after the report data was complete: the request has printed.
            ASSERT_TRUE(own->resume());
            break;
        }
        expectStopped(kLostServer, layoutsBefore, completedBefore, "server gone");
        ASSERT_FALSE(HasFailure());
        ++stoppedAt;

        // Still away: the next request cannot open the connection again, and says so.
        pauses.actAt = -1;
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        expectStopped(kLostServer, layoutsBefore, completedBefore + 1, "still away");

        // Back: the connection is opened again, the data prepared again and the report shown.
        ASSERT_TRUE(own->resume());
        const int shown = int(services.messages.shown.size());
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        ASSERT_EQ(layouts->size(), layoutsBefore + 1);
        EXPECT_EQ(services.messages.shown.size(), shown);
        EXPECT_FALSE(gblnRegenerate);
        EXPECT_EQ(glngReportDataAssociationID, 7);
        EXPECT_EQ(reportTables(), expected);
        ASSERT_FALSE(HasFailure());
    }
    // The pauses of a rebuild: in the status text before the projection, after each of the four tables is
    // dropped, after the funding detail and after the projection as a whole; the server went away at each.
    EXPECT_GE(stoppedAt, 7);
    EXPECT_EQ(services.desktop.ends, 0);
}

// A server that went away after the report data was prepared, and came back before the next request: the
// data went with the lost connection (it was private to it), so the request prepares it again, without a word.
TEST_F(LostReportServer, DataPreparedBeforeTheServerWentAwayIsPreparedAgainAfterItCameBack)
{
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 1);
    const QStringList expected = reportTables();
    ASSERT_FALSE(gblnRegenerate);

    ASSERT_TRUE(own->halt());
    // Something else meets the lost server first (the status check, a save).
    EXPECT_THROW(gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations")), vb::VBError);
    ASSERT_TRUE(gcnData.isConnectionLost());
    ASSERT_TRUE(own->resume());

    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 2);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(reportTables(), expected);
    EXPECT_EQ(completed(), 2);
    EXPECT_EQ(logText().count(QStringLiteral("PrintReports: Regenerating Reporting Data")), 2);
}

} // namespace
} // namespace reports_test
