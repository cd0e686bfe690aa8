/*
 * Runs whole report requests through PrintReports and checks the log lines they write, the records
 * the layouts leave, and the globals that say for which association and fiscal year the data was
 * made. PrintReports takes part of its input from globals and from the main window, so the fixture
 * loads the window and sets gintOutputMode before a test calls it. Layouts and the export file
 * dialog are replaced by recording ones; one test puts the real layouts back to reach the printer.
 * Log and layout list grow over the requests of a test, so expected counts are running totals.
 */
#include "ReportsFixture.h"

#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "platform/db/Catalog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>

namespace reports_test {
namespace {

// Answers the export file dialog from a list (empty once it runs out: Cancel) and records what it was shown.
class ScriptedFileDialog : public ExportFileDialog {
public:
    QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter,
                           const QString& initialName, const QString& defaultSuffix) override
    {
        asked << QStringList{title, folder, filter, initialName, defaultSuffix};
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QList<QStringList> asked;
};

class PrintReportsTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        recordLayouts();
        SetExportFileDialog(&dialog);
        load();
        gintOutputMode = OutputModeView;
    }

    // The log lines of this run that the preparation writes, in order.
    QStringList requestLog() const
    {
        QStringList lines;
        // Cuts the time and what follows it, so the texts can be compared exactly: "Report
        // Completed!: 9:00:00 AM" becomes "Report Completed!". The colon has to be followed by a
        // space and a time, which leaves the one in "PrintReports: Regenerating Reporting Data"
        // alone.
        static const QRegularExpression time(QStringLiteral(":\\s+\\d{1,2}:\\d{2}:\\d{2}.*$"));
        for (const QString& line : logText().split(u'\n')) {
            const QString text = QString(line).remove(time).trimmed();
            static const QStringList known = {"Creating Report Data...", "PrintReports: Regenerating Reporting Data",
                                              "Generating Report...", "Report Completed!"};
            // Two of the lines end in an association name or a report number and are matched by
            // their start; the other four must match whole. Other lines are dropped, so additional
            // logging does not disturb the expected sequence.
            if (text.startsWith(QStringLiteral("Printing Reports for ")) ||
                text.startsWith(QStringLiteral("Processing Report #")) || known.contains(text))
                lines << text;
        }
        return lines;
    }

    ScriptedFileDialog dialog;
};

TEST_F(PrintReportsTest, ARequestRebuildsTheReportDataOnceAndPreparesTheCataloguedLayout)
{
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(requestLog().join(u'|').toStdString(),
              "Printing Reports for Harbor Point|Processing Report # 2|Creating Report Data...|"
              "PrintReports: Regenerating Reporting Data|Generating Report...|Report Completed!");
    EXPECT_FALSE(gblnRegenerate);
    EXPECT_EQ(gstrFiscalYear, QStringLiteral("2011"));
    EXPECT_EQ(gintReportNumber, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveOutput WHERE Type = 3")).toInt(), 1);
    EXPECT_TRUE(data.catalog().hasTable(QStringLiteral("ExpenditureDetail")));

    ASSERT_EQ(layouts->size(), 1);
    // r refers into the list, and the second request at the end of the test can add a record and
    // move the elements. The checks through r therefore come before it.
    const LayoutRecord& r = layouts->at(0);
    EXPECT_EQ(r.layout, QStringLiteral("rptSummary"));
    EXPECT_FALSE(r.landscape);
    EXPECT_EQ(std::vector<int>(r.margins, r.margins + 4), (std::vector<int>{360, 360, 360, 360}));
    EXPECT_EQ(r.captions.value("lblPageHeader"), QStringLiteral("2011 Reserve Funding Summary"));
    // The default "unset" tells a caption that was set to empty text from one that was not set at
    // all; without it both would read as an empty string.
    EXPECT_EQ(r.captions.value("lblReportPeriod", "unset"), QString());
    EXPECT_EQ(r.captions.value("lblReportHeader"), QStringLiteral("Harbor Point\r\nFY2011 Reserve Funding Summary"));
    EXPECT_EQ(r.fontSizes.value("lblReportHeader"), 12.0);
    EXPECT_EQ(r.captions.value("lblReportName"), QStringLiteral("Report - Reserve Funding Summary"));
    // The day of printing, not a date of the study.
    EXPECT_EQ(r.captions.value("lblReportDate"), QStringLiteral("Report Printed on 12/15/2012"));
    EXPECT_EQ(r.tag, QStringLiteral("Reserve Funding Summary"));
    EXPECT_TRUE(r.sql.contains(QStringLiteral("FROM [2011ReserveStudy] WHERE AssociationID = ?")));
    EXPECT_EQ(r.params, QVariantList{7});
    EXPECT_FALSE(r.onControlDatabase);
    EXPECT_EQ(r.outputs, QStringList{QStringLiteral("preview")});
    EXPECT_TRUE(r.released);

    // The next request for the same study uses the tables as they are.
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(requestLog().count(QStringLiteral("Creating Report Data...")), 1);
}

// gblnRegenerate is set for the first of the three requests only. The other two have to rebuild
// because the year, then the association, differs from the one the data was made for; the rebuild
// count goes 1, 2, 3.
TEST_F(PrintReportsTest, AnotherYearOrAssociationRebuildsTheDataWithoutTheFlag)
{
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(glngReportDataAssociationID, 7);

    // The previous fiscal year shown on the Reserve Summary: no flag is set for a move between records.
    exec(QStringLiteral("CREATE TABLE [2010ReserveStudy] (AssociationID INTEGER, Sequence INTEGER2, AccountNumber DOUBLE, "
                        "Component TEXT(255), EstReplacementCost CURRENCY, YearNew INTEGER2, EstUsefulYears INTEGER2, "
                        "EstRemainYears INTEGER2, LastUpdate DATETIME, ID LONG)"));
    exec(QStringLiteral("INSERT INTO [2010ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                        "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                        "VALUES (7, 10, 100, 'Roof', 24000, 1995, 25, 10, 1)"));
    window->RecordData(DataControlPrior);
    ASSERT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
    ASSERT_FALSE(gblnRegenerate);
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(requestLog().count(QStringLiteral("Creating Report Data...")), 2);
    EXPECT_EQ(layouts->last().captions.value("lblReportHeader"), QStringLiteral("Harbor Point\r\nFY2010 Reserve Funding Summary"));
    EXPECT_TRUE(layouts->last().sql.contains(QStringLiteral("[2010ReserveStudy]")));
    EXPECT_EQ(gstrReportDataFiscalYear, QStringLiteral("2010"));

    // Another association with the flag cleared behind the preparation's back.
    pickAssociation(0);
    gblnRegenerate = false;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    EXPECT_EQ(requestLog().count(QStringLiteral("Creating Report Data...")), 3);
    // The AssociationID 0 is an ordinary key here, handed to the query just as 7 was. The mark for
    // data that belongs to no association is a different value, -1.
    EXPECT_EQ(glngReportDataAssociationID, 0);
    EXPECT_EQ(layouts->last().params, QVariantList{0});
}

// A Reserve Summary whose year tables were never made (an older database, a rollover cut off before its tables
// took their names): the request makes them as the main window does and prints, never ending the program.
TEST_F(PrintReportsTest, AYearWithoutItsTablesGetsThemMadeAndPrints)
{
    exec(QStringLiteral("INSERT INTO ExpenseItems (AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, Unit) "
                        "VALUES (7, 6010, 'Water', 300, 2)"));
    window->RecordData(DataControlPrior);
    ASSERT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2010"));
    // Both requests carry the same title, but number 2 reads the year's components and number 3
    // its expense items: the number picks the report, and each of the two year tables is needed
    // once.
    for (short report : {2, 3}) {
        EXPECT_NO_THROW(PrintReports(report, QStringLiteral("Reserve Funding Summary"))) << report;
        expectNothingEnded();
    }
    EXPECT_EQ(requestLog().count(QStringLiteral("Report Completed!")), 2);
    ASSERT_EQ(layouts->size(), 2);
    EXPECT_TRUE(layouts->at(0).sql.contains(QStringLiteral("[2010ReserveStudy]")));
    EXPECT_TRUE(layouts->at(1).sql.contains(QStringLiteral("[2010ExpenseItems]")));
    // The components begin empty; the expense items come from the template, as showing the year makes them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2010ReserveStudy]")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2010ExpenseItems] WHERE AssociationID = 7")).toInt(), 1);
}

TEST_F(PrintReportsTest, TheOutputModeAloneDecidesTheOutput)
{
    // 0 and 9 stand for modes without an output of their own and end in the preview like
    // OutputModeView. The two export modes leave two entries, the run of the report and then the
    // export.
    const struct {
        short mode;
        const char* output;
    } modes[] = {{0, "preview"}, {OutputModePrintDialog, "print-dialog"}, {OutputModeView, "preview"},
                 {OutputModePrint, "print"}, {OutputModePDF, "run pdf"}, {OutputModeText, "run text"}, {9, "preview"}};
    for (const auto& m : modes) {
        gintOutputMode = m.mode;
        // Assigning replaces the list, so a path that a mode without a file dialog left unused
        // cannot serve the next one. The mode is part of the name: out4 and out5, looked for
        // below, come from the two export modes.
        dialog.answers = {gstrAppDir + QStringLiteral("out%1").arg(m.mode)};
        PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    }
    ASSERT_EQ(layouts->size(), 7);
    for (int i = 0; i < 7; ++i) {
        const LayoutRecord& r = layouts->at(i);
        EXPECT_EQ(r.outputs.join(u' '), QString::fromLatin1(modes[i].output)) << modes[i].mode;
        EXPECT_EQ(r.captions, layouts->at(0).captions) << modes[i].mode;
        EXPECT_EQ(r.sql, layouts->at(0).sql) << modes[i].mode;
    }
    EXPECT_EQ(requestLog().count(QStringLiteral("Report Completed!")), 7);
    EXPECT_TRUE(QFileInfo::exists(gstrAppDir + QStringLiteral("out4")));
    EXPECT_TRUE(QFileInfo::exists(gstrAppDir + QStringLiteral("out5")));
}

// Every request that does not end the program ends with "Report Completed!", also when it showed nothing:
// a number without a catalogue row, a cancelled export or printer dialog, a projection refused.
TEST_F(PrintReportsTest, EveryRequestThatGoesOnEndsCompleted)
{
    const auto completed = [this] { return requestLog().count(QStringLiteral("Report Completed!")); };
    for (short number : {12, 0, 16}) PrintReports(number, QStringLiteral("No Such Report"));
    EXPECT_TRUE(layouts->isEmpty());
    EXPECT_EQ(requestLog().count(QStringLiteral("Generating Report...")), 3);
    EXPECT_EQ(completed(), 3);
    EXPECT_TRUE(requestLog().contains(QStringLiteral("Processing Report # 12")));

    // A cancelled export.
    gintOutputMode = OutputModePDF;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 1);
    EXPECT_EQ(layouts->at(0).outputs, QStringList{QStringLiteral("run")});
    EXPECT_EQ(completed(), 4);

    // A cancelled printer dialog.
    SetReportLayoutFactory([records = layouts](const QString& layout) -> std::unique_ptr<PreparedReport> {
        // records is a copy of the pointer, so the reports made here append to the same list and
        // the next record has index 1. This factory stays in place to the end of the test.
        auto report = std::make_unique<RecordedReport>(layout, records, QStringList{});
        report->printDialogAnswer = false;
        return report;
    });
    gintOutputMode = OutputModePrintDialog;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_EQ(layouts->size(), 2);
    EXPECT_EQ(layouts->at(1).outputs, QStringList{QStringLiteral("print-dialog")});
    EXPECT_EQ(completed(), 5);
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A projection refused: it says why, and no layout is made on the figures of the last one.
    exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, Component, EstReplacementCost, "
                        "YearNew, EstUsefulYears, ID) VALUES (7, 99, 'Gazebo', 100, 2000, 10, 999)"));
    // The INSERT goes past the program and sets no flag, so without this line the request would
    // use the data prepared above and not meet the new component.
    gblnRegenerate = true;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    // Even a cancelled request leaves a record, so a size that stays at 2 shows that no layout was
    // made. The flag stays set, and the next request tries the projection again.
    EXPECT_EQ(layouts->size(), 2);
    EXPECT_TRUE(gblnRegenerate);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("The component 'Gazebo' (sort sequence 99)")));
    EXPECT_EQ(completed(), 6);
    EXPECT_EQ(services.desktop.ends, 0);
}

// Printing with no print server reachable, through the catalogued layout itself: the user is told that no
// printer is available, and the request ends as a cancelled one instead of ending the program.
TEST_F(PrintReportsTest, NoReachablePrintServerIsToldAndTheRequestGoesOn)
{
    SetReportLayoutFactory({});
    // qgetenv gives an empty array for a variable that is unset as well as for one that is empty,
    // so its presence is asked for separately; the restoring below depends on it.
    const QByteArray server = qgetenv("CUPS_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    quint16 port = 1;
    {
        // Port 0 lets the system pick a free port. The server is closed at the end of the block,
        // which leaves a port where nobody is expected to answer; port 1 serves if listening
        // failed.
        QTcpServer closed;
        if (closed.listen(QHostAddress::LocalHost, 0)) port = closed.serverPort();
    }
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
    for (short mode : {OutputModePrint, OutputModePrintDialog}) {
        gintOutputMode = mode;
        EXPECT_NO_THROW(PrintReports(2, QStringLiteral("Reserve Funding Summary"))) << mode;
    }
    if (hadServer) qputenv("CUPS_SERVER", server);
    else qunsetenv("CUPS_SERVER");

    ASSERT_EQ(services.messages.shown.size(), 2);
    for (const auto& shown : services.messages.shown)
        EXPECT_TRUE(shown.prompt.startsWith(QStringLiteral("No printer is available"))) << shown.prompt.toStdString();
    EXPECT_EQ(requestLog().count(QStringLiteral("Report Completed!")), 2);
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(PrintReportsTest, AFiscalYearBoxWithoutADateAsksForOneInsteadOfEndingTheProgram)
{
    // Nothing entered, a date that does not exist, and plain words. The messages are cleared for
    // each, so every text has to bring its own single message.
    for (const QString& text : {QString(), QStringLiteral("13/45/2011"), QStringLiteral("next year")}) {
        services.messages.shown.clear();
        window->txtFYEndingDate->setText(text);
        EXPECT_NO_THROW(PrintReports(2, QStringLiteral("Reserve Funding Summary"))) << text.toStdString();
        ASSERT_EQ(services.messages.shown.size(), 1) << text.toStdString();
        EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("Fiscal Year Ending Date")));
    }
    EXPECT_TRUE(layouts->isEmpty());
    // The date is checked before the request starts: not even "Printing Reports for" is logged, so
    // such a request has no "Report Completed!" either.
    EXPECT_TRUE(requestLog().isEmpty());
}

TEST_F(PrintReportsTest, TheFullReportReadsTheControlDatabaseAndTheYearlySummaryNoQuery)
{
    PrintReports(15, QStringLiteral("Full Reserve Study Report"));
    PrintReports(1, QStringLiteral("Yearly Summary"));
    ASSERT_EQ(layouts->size(), 2);
    EXPECT_TRUE(layouts->at(0).onControlDatabase);
    EXPECT_TRUE(layouts->at(0).captions.contains("lblPageHeader"));
    EXPECT_EQ(layouts->at(0).captions.value("lblPageHeader", "unset"), QString()) << "no page title";
    EXPECT_EQ(layouts->at(1).layout, QStringLiteral("rptYearlySummary"));
    EXPECT_TRUE(layouts->at(1).landscape);
    EXPECT_TRUE(layouts->at(1).sql.isEmpty());
}

} // namespace
} // namespace reports_test
