/*
 * Runs the funding summary report through PrintReports and checks the text that comes out, on
 * laid-out pages, in a printed PDF, in the PDF and text exports and in the real preview window.
 * The fixture fills a small study and installs a layout factory that wraps the real layout, so a
 * finished run leaves its pages in the fixture and a print goes to a file. A test sets
 * gintOutputMode before it calls PrintReports, because the mode is passed through that global.
 * Pages, printed files and the log are read after the call returns.
 */
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/LayoutReport.h"
#include "report_layouts/rptSummary.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "platform/report/PreviewWindow.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

namespace reports_test {
namespace {

// The real layout, with the preview and the printer replaced so that a test can see the laid-out pages and
// print to a PDF file.
class CapturedReport : public LayoutReport {
public:
    CapturedReport(std::unique_ptr<report::Report> layout, std::vector<report::Page>* pages, QString printFile)
        : LayoutReport(std::move(layout)), m_pages(pages), m_printFile(std::move(printFile)) {}
    // PrintReports gives the test no access to the report, so the pages are copied out as it is
    // destroyed. The vector must therefore outlive the report. A layout that never ran leaves the
    // vector as it was.
    ~CapturedReport() override
    {
        if (this->layout().hasRun()) *m_pages = this->layout().pages();
    }
    // Lays the pages out without opening a window, so nobody has to close one.
    void preview() override { run(); }
    bool print(bool) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
        layout().printTo(printer);
        return true;
    }

private:
    std::vector<report::Page>* m_pages;
    QString m_printFile;
};

using layout_capture::AnswerFile;
using layout_capture::pdfText;
using layout_capture::texts;

class FundingSummary : public ReportsTest {
protected:
    // The components are added before load() and the association is picked after it. The factory
    // lambda captures this and passes the address of pages, so it may be called only while the
    // fixture lives.
    void SetUp() override
    {
        ReportsTest::SetUp();
        addThreeComponents();
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptSummary"));
            return std::make_unique<CapturedReport>(std::make_unique<rptSummary>(), &pages, printFile());
        });
        load();
        pickAssociation(40000);
        gblnRegenerate = true;
    }
    // The name is appended directly, so gstrAppDir has to end with a separator.
    QString printFile() const { return gstrAppDir + QStringLiteral("printed.pdf"); }

    std::vector<report::Page> pages;
};

TEST_F(FundingSummary, TheLaidOutPageHoldsTheStudyAndTheEnginesFigures)
{
    gintOutputMode = OutputModeView;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.size(), 1u);
    // One control can give several entries: the header box holds the association's name and the
    // title as two lines.
    EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Reserve Funding Summary"}));
    EXPECT_EQ(texts(pages, "lblPageHeader"), QStringList{"2011 Reserve Funding Summary"});
    EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Reserve Funding Summary"});
    EXPECT_EQ(texts(pages, "lblReportDate"), QStringList{"Report Printed on 12/15/2012"});
    EXPECT_EQ(texts(pages, "lblPageNumber"), QStringList{"Page 1 of "});
    EXPECT_EQ(texts(pages, "txtPageCount"), QStringList{"1"});

    // One row per component in sequence order, whole dollars of the money values.
    EXPECT_EQ(texts(pages, "txtComponent"), (QStringList{"Asphalt Paving", "Pool Heater", "Perimeter Fence"}));
    EXPECT_EQ(texts(pages, "txtAccountNumber"), (QStringList{"1010", "1020", "1030"}));
    EXPECT_EQ(texts(pages, "txtEstReplacementCost"), (QStringList{"$10,000", "$6,000", "$4,500"}));
    EXPECT_EQ(texts(pages, "txtYearNew"), (QStringList{"2009", "2011", "1996"}));
    EXPECT_EQ(texts(pages, "txtYearReplace"), (QStringList{"2012", "2023", "2011"}));
    EXPECT_EQ(texts(pages, "txtFF"), (QStringList{"$3,333", "$0", "$4,500"}));
    // Each balance is the cost less the fully funded amount: 10,000 - 3,333.33 = 6,666.67 prints
    // as $6,667, and the fence, funded in full, leaves $0.
    EXPECT_EQ(texts(pages, "txtFFBal"), (QStringList{"$6,667", "$6,000", "$0"}));

    // The engine's first-year fully funded balances are the same figures.
    db::Recordset detail = data.OpenRecordset(
        QStringLiteral("SELECT ID, FullyFundedBalance FROM FundingDetail WHERE [Year] = 2011 ORDER BY ID"));
    QStringList engine;
    for (; !detail.eof(); detail.MoveNext())
        engine << vb::Format(detail.value(QStringLiteral("FullyFundedBalance")), QStringLiteral("$#,##0"));
    EXPECT_EQ(engine, (QStringList{"$3,333", "$0", "$4,500"}));

    // Totals add the money values, not the printed dollars; percent funded against the projection's start.
    EXPECT_EQ(texts(pages, "Field1"), QStringList{"$20,500"});
    // 3,333.33 + 0 + 4,500 = 7,833.33, and for the next total 6,666.67 + 6,000 + 0 = 12,666.67,
    // each rounded only when it is formatted.
    EXPECT_EQ(texts(pages, "txtSumFF"), QStringList{"$7,833"});
    EXPECT_EQ(texts(pages, "txtSumFFBal"), QStringList{"$12,667"});
    // The start balance is read from the table rather than written here as a number. The divisor
    // below keeps its decimals, since the report divides by the unrounded sum.
    const double start = vb::CDbl(scalar(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 3")));
    EXPECT_EQ(texts(pages, "txtPercentFunded"), QStringList{vb::Format(start / 7833.3333, QStringLiteral("0.0%"))});
    EXPECT_EQ(texts(pages, "Label34").size(), 1) << "the notes print once, after the last row";
}

TEST_F(FundingSummary, EveryOutputModePrintsTheSameReport)
{
    gintOutputMode = OutputModePrint;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    const QString printed = pdfText(printFile());
    EXPECT_TRUE(printed.contains(QStringLiteral("FY2011 Reserve Funding Summary"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Asphalt Paving")));
    EXPECT_TRUE(printed.contains(QStringLiteral("$12,667")));

    const QString pdf = gstrAppDir + QStringLiteral("summary.pdf");
    // The export asks for a file name through a dialog. This object answers in its place and is
    // registered by address, so it must stay alive during the PrintReports call.
    AnswerFile pdfAnswer(pdf);
    SetExportFileDialog(&pdfAnswer);
    gintOutputMode = OutputModePDF;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    const QString exported = pdfText(pdf);
    EXPECT_TRUE(exported.contains(QStringLiteral("Cedar Ridge")));
    EXPECT_TRUE(exported.contains(QStringLiteral("Percent Funded:")));
    // The page label and the page count are two controls on the layout, and they must read as one
    // phrase in the PDF.
    EXPECT_TRUE(exported.contains(QStringLiteral("Page 1 of 1")));

    const QString txt = gstrAppDir + QStringLiteral("summary.TXT");
    AnswerFile textAnswer(txt);
    SetExportFileDialog(&textAnswer);
    gintOutputMode = OutputModeText;
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    QFile text(txt);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("Perimeter Fence")));
    EXPECT_TRUE(lines.contains(QStringLiteral("$20,500")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Report - Reserve Funding Summary")));
    // One line for each of the three PrintReports calls above, whatever the output mode.
    EXPECT_EQ(logText().count(QStringLiteral("Report Completed!")), 3);
}

TEST_F(FundingSummary, FiguresWithoutAValuePrintEmpty)
{
    // A study whose components are all new has no fully funded balance; rows without a life have no figures.
    const QString component = QStringLiteral(
        "INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, "
        "YearNew, EstUsefulYears, EstRemainYears, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    exec(component, {50, 10, 1, QStringLiteral("New Roof"), 9000.0, 2011, 30, 30, 21});
    exec(component, {50, 20, 2, QStringLiteral("No Life"), 500.0, 2011, 0, 0, 22});
    // The cost, the year new and the remaining years are null here, while the row above has a life
    // of zero: two different ways to have no figures.
    exec(component, {50, 30, 3, QStringLiteral("Unknown"), QVariant(), QVariant(), 10, QVariant(), 23});
    gintOutputMode = OutputModeView;
    PrintReports(2, QStringLiteral("Reserve Funding Summary")); // builds ReserveOutput
    auto layout = std::make_unique<rptSummary>();
    // A plain LayoutReport is used because the association picked in SetUp is 40000, while these
    // rows belong to 50. The query is built for 50 directly, and the data source must be set
    // before run().
    LayoutReport prepared(std::move(layout));
    const ReportQuery query = BuildReportQuery(2, {50, 2011, QDate(2011, 12, 31)});
    prepared.setDataSource(gcnData, query.sql, query.params);
    prepared.run();
    const auto& laid = prepared.layout().pages();
    EXPECT_EQ(texts(laid, "txtComponent"), (QStringList{"New Roof", "No Life", "Unknown"}));
    // One entry for three rows, as empty figures give no text. New Roof has all 30 of its 30 years
    // left, so nothing is funded yet and its whole $9,000 remains.
    EXPECT_EQ(texts(laid, "txtFF"), QStringList{"$0"});
    EXPECT_EQ(texts(laid, "txtFFBal"), QStringList{"$9,000"});
    // The study year plus the remaining years: 2011 + 30 = 2041 and 2011 + 0 = 2011. A zero life
    // still has a replacement year, but a null remainder has none.
    EXPECT_EQ(texts(laid, "txtYearReplace"), (QStringList{"2041", "2011"}));
    // The fully funded sum is zero, so there is no percentage to print, while the sum itself still
    // prints as $0.
    EXPECT_TRUE(texts(laid, "txtPercentFunded").isEmpty());
    EXPECT_EQ(texts(laid, "txtSumFF"), QStringList{"$0"});
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// Run under Xvfb by ctest as well: the preview window itself, as the user sees it.
TEST_F(FundingSummary, PreviewScreenshot)
{
    // Drops the capturing factory from SetUp, so the program creates its own report and opens the
    // real preview. The pages member stays empty in this test.
    SetReportLayoutFactory({});
    gintOutputMode = OutputModeView;
    QString shot;
    // The timer is set before PrintReports because that call does not return until the preview is
    // closed. The callback runs while the window is open, takes the picture and closes it, which
    // lets the test go on.
    QTimer::singleShot(300, [&shot] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<report::PreviewWindow*>(w); preview && preview->isVisible()) {
                EXPECT_EQ(preview->pageCount(), 1);
                const QString dir = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots");
                QDir().mkpath(dir);
                shot = dir + QStringLiteral("/report_2_preview.png");
                preview->grab().save(shot);
                preview->close();
            }
    });
    PrintReports(2, QStringLiteral("Reserve Funding Summary"));
    // The path is set only when a visible preview window was found, so an empty one means that
    // none was open when the timer fired.
    EXPECT_FALSE(shot.isEmpty()) << "the preview was shown";
    EXPECT_EQ(logText().count(QStringLiteral("Report Completed!")), 1);
}

} // namespace
} // namespace reports_test
