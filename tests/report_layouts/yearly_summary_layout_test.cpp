/*
 * Prints the yearly reserve reports from fixture databases and compares the laid-out pages, cell
 * by cell, with figures built from the engine's projection. A run of report 1 comes first in each
 * test: it selects the association and fills gcurProjection, which expectedBlock reads.
 * CapturedLayout carries the pages out of the report object into the fixture, and readTable turns
 * positioned text items back into table lines. Expected and printed lines then meet in
 * expectLines. Two later tests lay out other reports themselves, after report 1 has supplied the
 * projection.
 */
#include "reports/ReportsFixture.h"

#include "report_layouts/LayoutReport.h"
#include "report_layouts/YearlySummary.h"
#include "report_layouts/rptFundingAnalysis.h"
#include "report_layouts/rptYearlySummary.h"
#include "report_layouts/rptYearlySummaryP.h"
#include "report_layouts/subYearlySummary.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"

#include "platform/vb/Format.h"

#include <cmath>

namespace reports_test {
namespace {

// One printed line of a year-column table: the caption at the left and the text of each year column.
struct Line {
    // Counted from 0. Expected lines leave it at 0, and expectLines does not compare it, so tests
    // that care about page breaks check it themselves.
    int page = 0;
    QString caption;
    // Holds one entry per year column; a column without a printed item stays an empty string.
    QStringList cells;
    QList<QColor> colors;
};

// Widths in twips, like the left edge given to readTable. Year column n starts at left + 2430 +
// 810 * n, so with a left edge of 720 column 3 starts at 5580.
constexpr int kCaptionWidth = 2430;
constexpr int kColumnWidth = 810;

// The laid-out pages read back as lines of a year-column table whose caption column starts at `left` twips
// from the paper's edge: items of one section instance share their top. The page frame is left out.
QList<Line> readTable(const std::vector<report::Page>& pages, int left, int columns)
{
    // lblReportHeader is deliberately absent from the list: where a layout prints it outside the
    // PageHeader section it comes back as a caption line, which the tests of those layouts take
    // off first.
    static const QStringList frame = {"lblReportName", "lblPageNumber", "txtPageCount", "lblReportDate"};
    QList<Line> lines;
    for (size_t p = 0; p < pages.size(); ++p) {
        double top = -1;
        for (const report::PageItem& item : pages[p].items) {
            if (item.kind != report::PageItem::Kind::Text || frame.contains(item.control())) continue;
            if (item.section() == QLatin1String("PageHeader")) continue;
            // A line ends when the page changes or the top moves by more than one twip. This
            // relies on the items of a section instance following one another in the page's list;
            // isEmpty is tested first because last() needs an element.
            if (lines.isEmpty() || lines.last().page != int(p) || std::fabs(item.rect.top() - top) > 1) {
                // Cells are sized at once, so columns can be filled in whatever order the items
                // come. An unfilled colour is an invalid QColor, whose rgb() is black, and so
                // passes the black check in expectLines.
                lines.append({int(p), {}, QStringList(columns), QList<QColor>(columns)});
                top = item.rect.top();
            }
            const double x = item.rect.left() - left;
            // One twip of slack keeps an item that starts a rounding error before 2430 in the
            // first year column instead of overwriting the caption.
            if (x < kCaptionWidth - 1) {
                lines.last().caption = item.text;
                continue;
            }
            // Rounds to the nearest column start: x = 4860 gives (4860 - 2430) / 810 = 3, and
            // small offsets still land on 3.
            const int column = int(std::lround((x - kCaptionWidth) / kColumnWidth));
            EXPECT_TRUE(column >= 0 && column < columns) << item.text.toStdString();
            // EXPECT_TRUE records the failure but lets the loop go on, so the index must be kept
            // from the cell lists here as well.
            if (column < 0 || column >= columns) continue;
            lines.last().cells[column] = item.text;
            lines.last().colors[column] = item.color;
        }
    }
    return lines;
}

// Groups thousands and drops decimals, so 1234567 becomes "1,234,567". A negative figure keeps its
// leading minus, which expectLines uses to decide on red.
QString whole(double amount) { return vb::Format(amount, QStringLiteral("#,##0")); }

// The projection's rows of the components in print order (Sequence, then ID) for the current association.
QList<std::pair<QString, std::vector<double>>> componentRows(db::Connection& cn, int year)
{
    db::Recordset rs = cn.OpenRecordset(yearly_summary::ComponentQuery(year), yearly_summary::ComponentQueryParameters());
    QList<std::pair<QString, std::vector<double>>> rows;
    for (; !rs.eof(); rs.MoveNext()) {
        // One slot more than the 30 years, so that the index is the projection year itself; slot 0
        // is unused and matches the 1-based years of gcurProjection.
        std::vector<double> years(31);
        for (int y = 1; y <= 30; ++y) years[y] = rs.value(QStringLiteral("Year%1").arg(y)).toDouble();
        rows.append({rs.value(QStringLiteral("Component")).toString(), years});
    }
    return rows;
}

// A block as it must print: the engine's own figures of projection columns first .. first + count - 1.
QList<Line> expectedBlock(db::Connection& cn, int startYear, int first, int count)
{
    const auto projection = [](ReserveOutputType kind, int y) { return gcurProjection[kind][y]; };
    QList<Line> lines;
    Line years{0, QStringLiteral("YEAR"), {}, {}};
    // The first projection year is the start year itself, hence the - 1: startYear 2011 with first
    // 16 gives 2026 in the block's first column.
    for (int n = 0; n < count; ++n) years.cells << QStringLiteral(" %1").arg(startYear + first - 1 + n);
    lines << years;
    const std::pair<const char*, ReserveOutputType> funds[] = {{"Starting Reserve Balance", ReserveOutputStartingBalance},
                                                              {"Annual Reserve Contribution", ReserveOutputContribution},
                                                              {"Interest Income", ReserveOutputInterest}};
    Line totalFunds{0, QStringLiteral("    TOTAL RESERVE FUNDS"), {}, {}};
    Line totalSpent{0, QStringLiteral("     TOTAL EXPENDITURES"), {}, {}};
    Line ending{0, QStringLiteral("Ending Reserve Balance"), {}, {}};
    for (const auto& [caption, kind] : funds) {
        Line line{0, QString::fromLatin1(caption), {}, {}};
        for (int n = 0; n < count; ++n) line.cells << whole(projection(kind, first + n).toDouble());
        lines << line;
    }
    const auto components = componentRows(cn, startYear);
    for (int n = 0; n < count; ++n) {
        const int y = first + n;
        const vb::Currency fundsTotal = projection(ReserveOutputStartingBalance, y) + projection(ReserveOutputContribution, y)
                                        + projection(ReserveOutputInterest, y);
        // Summed as Currency, not double, because the comparison with the ending balance below is
        // exact and binary fractions could leave a tiny difference.
        vb::Currency spent;
        for (const auto& row : components) spent += vb::Currency::fromDouble(row.second[y]);
        // The report's own arithmetic: the funds less the expenditures leave the ending balance.
        EXPECT_EQ(fundsTotal - spent, projection(ReserveOutputEndingBalance, y)) << "projection year " << y;
        totalFunds.cells << whole(fundsTotal.toDouble());
        totalSpent.cells << whole(spent.toDouble());
        ending.cells << whole(projection(ReserveOutputEndingBalance, y).toDouble());
    }
    // The heading has no figures but still needs count empty cells, since readTable pads its lines
    // to the full column count and an empty list would compare unequal.
    lines << totalFunds << Line{0, QStringLiteral("     EXPENDITURES"), QStringList(count), {}};
    for (const auto& [name, values] : components) {
        Line line{0, name, {}, {}};
        for (int n = 0; n < count; ++n) line.cells << whole(values[first + n]);
        lines << line;
    }
    lines << totalSpent << ending;
    return lines;
}

// Compares captions and cells line by line; colours: red exactly where a summary figure is below zero.
void expectLines(const QList<Line>& printed, const QList<Line>& expected, const char* where)
{
    // The loop below indexes both lists with one counter, so unequal lengths must stop here.
    // ASSERT leaves just this function; the calling test continues with its next check.
    ASSERT_EQ(printed.size(), expected.size()) << where;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(printed[i].caption, expected[i].caption) << where << " line " << i;
        EXPECT_EQ(printed[i].cells, expected[i].cells) << where << " line " << i << " " << expected[i].caption.toStdString();
        // Indexes 1 to 4 are the three fund rows and their total, and the last line is the ending
        // balance. Component rows and total expenditures are expected in black even when negative.
        const bool summary = (i >= 1 && i <= 4) || i == expected.size() - 1;
        for (qsizetype n = 0; n < printed[i].cells.size(); ++n) {
            const bool red = summary && printed[i].cells[n].startsWith(QLatin1Char('-'));
            EXPECT_EQ(printed[i].colors[n].rgb(), red ? QColor(Qt::red).rgb() : QColor(Qt::black).rgb())
                << where << " line " << i << " column " << n;
        }
    }
}

// Lets a test read the pages of a report that PrintReports creates and destroys itself. Preview
// lays the report out without showing a window, and the destructor is the last moment at which the
// pages can be copied out. If the layout never ran, the target vector keeps its former content.
class CapturedLayout : public LayoutReport {
public:
    CapturedLayout(std::unique_ptr<report::Report> layout, std::vector<report::Page>* pages)
        : LayoutReport(std::move(layout)), m_pages(pages) {}
    ~CapturedLayout() override
    {
        if (layout().hasRun()) *m_pages = layout().pages();
    }
    void preview() override { run(); }

private:
    // Not owned: it points at the fixture's vector, which must outlive the report. A later report
    // replaces the whole content.
    std::vector<report::Page>* m_pages;
};

// Adds to the reports fixture a factory that hands out the real rptYearlySummary in a capturing
// wrapper. The pages therefore come from the same preparation path as in the program, while the
// test keeps them in a member.
class YearlySummaries : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A component of another association with an id of Harbor Point's roof: it must not be listed.
        exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                            "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                            "VALUES (40000, 5, 1, 'Cedar Gate', 3000, 2000, 10, 1, 1)"));
        // The lambda captures this, so it must not outlive the test; the base TearDown clears the
        // factory. A request for another layout name fails the test.
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptYearlySummary"));
            return std::make_unique<CapturedLayout>(std::make_unique<rptYearlySummary>(), &pages);
        });
        load();
    }
    // Report 1 of an association, as the Reports window asks for it.
    void printReport1(std::int32_t association)
    {
        // The association is picked and the two globals are set before the call, since
        // PrintReports receives just the report number and title. Besides the pages, the run
        // leaves the projection that later comparisons read.
        pickAssociation(association);
        gblnRegenerate = true;
        gintOutputMode = OutputModeView;
        PrintReports(1, QStringLiteral("Yearly Reserve Summary (30 Years)"));
    }
    // Report 1 of two associations laid out line by line against the engine's figures.
    void checkReportOne()
    {
        // Harbor Point starts below zero; Sample Data's fiscal year ends on 6/30/2011 and still starts at 2011.
        for (const std::int32_t association : {7, 0}) {
            SCOPED_TRACE(association);
            printReport1(association);
            ASSERT_FALSE(pages.empty());
            const QList<Line> lines = readTable(pages, 720, 15);
            qsizetype second = -1;
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (lines[i].caption == QLatin1String("YEAR")) second = i;
            ASSERT_GT(second, 0) << "two blocks";
            if (association == 7) EXPECT_TRUE(lines[1].cells[0].startsWith(QLatin1Char('-'))) << "a red figure";
            // Fifteen columns from projection year 1 cover 2011 to 2025, and those from 16 cover
            // 2026 to 2040.
            expectLines(lines.mid(0, second), expectedBlock(data, 2011, 1, 15), "block 1");
            expectLines(lines.mid(second), expectedBlock(data, 2011, 16, 15), "block 2");
            EXPECT_EQ(pages.front().items.front().control(), QStringLiteral("lblReportHeader"));
            const QString name = association == 7 ? QStringLiteral("Harbor Point") : QStringLiteral("Sample Data");
            for (const report::Page& page : pages) {
                QStringList header, footer;
                for (const report::PageItem& item : page.items) {
                    if (item.control() == QLatin1String("lblReportHeader")) header << item.text;
                    if (item.section() == QLatin1String("PageFooter") && item.kind == report::PageItem::Kind::Text)
                        footer << item.text;
                }
                EXPECT_EQ(header, (QStringList{name, "FY2011 Yearly Reserve Summary (30 Years)"})) << "on every page";
                EXPECT_EQ(footer.size(), 4);
                EXPECT_TRUE(footer.contains(QStringLiteral("Report - Yearly Reserve Summary (30 Years)")));
            }
            // Without this, pages left from the first association could satisfy the not-empty
            // check of the second one if its layout never ran.
            pages.clear();
        }
        EXPECT_TRUE(services.messages.shown.isEmpty());
        EXPECT_EQ(logText().count(QStringLiteral("Report Completed!")), 2);
    }

    std::vector<report::Page> pages;
};

TEST_F(YearlySummaries, ReportOnePrintsBothBlocksWithTheProjectionsFigures) { checkReportOne(); }

// The same queries on a database server.
class YearlySummariesOnMariaDb : public YearlySummaries {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, which already executes statements against the fixture
        // database.
        onMariaDb = true;
        YearlySummaries::SetUp();
    }
};

TEST_F(YearlySummariesOnMariaDb, ReportOnePrintsBothBlocksWithTheProjectionsFigures) { checkReportOne(); }

TEST_F(YearlySummaries, HiddenPlacesRunNothing)
{
    printReport1(7); // the projection of Harbor Point
    auto layout = std::make_unique<rptYearlySummary>();
    // The object stays where it is when its unique_ptr moves into LayoutReport, so this reference
    // is usable for as long as prepared lives.
    rptYearlySummary& shell = *layout;
    LayoutReport prepared(std::move(layout));
    prepared.setLandscape(true);
    prepared.run();
    for (int block = 1; block <= 2; ++block) {
        auto* table = dynamic_cast<subYearlySummary*>(shell.control(QStringLiteral("SubReport%1").arg(block)).report.get());
        ASSERT_NE(table, nullptr);
        for (const char* place : {"subRptHead", "subRptFoot"})
            for (int own = 2; own <= 3; ++own) {
                report::Control& c = table->control(QLatin1String(place) + QString::number(own));
                ASSERT_TRUE(c.report) << "every place gets its child";
                // Block 1 shows the places ending in 2 and block 2 those ending in 3. The other
                // place still has a child report, but its data control must stay closed, which
                // shows that its query was not run.
                EXPECT_EQ(c.visible, own == block + 1);
                EXPECT_EQ(c.report->dataControl().isOpen(), own == block + 1) << place << own << " of block " << block;
            }
    }
}

TEST_F(YearlySummaries, AKindWithoutACaptionPrintsNoRowAndAddsNothing)
{
    exec(QStringLiteral("DELETE FROM Types WHERE Type = 5"));
    printReport1(7);
    const QList<Line> lines = readTable(pages, 720, 15);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1].caption, QStringLiteral("Starting Reserve Balance"));
    EXPECT_EQ(lines[2].caption, QStringLiteral("Annual Reserve Contribution"));
    EXPECT_EQ(lines[3].caption, QStringLiteral("    TOTAL RESERVE FUNDS"));
    for (int n = 0; n < 15; ++n) {
        const vb::Currency funds = gcurProjection[ReserveOutputStartingBalance][n + 1]
                                   + gcurProjection[ReserveOutputContribution][n + 1];
        EXPECT_EQ(lines[3].cells[n], whole(funds.toDouble())) << "column " << n;
    }
    for (const Line& line : lines) EXPECT_NE(line.caption, QStringLiteral("Interest Income"));
}

TEST_F(YearlySummaries, AnAssociationWithoutComponentsPrintsOnlyThePageFrame)
{
    // Clears the association's components, including the row that SetUp inserted, so both blocks
    // of the report find no data.
    exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID = 40000"));
    printReport1(40000);
    QStringList warnings;
    for (const auto& shown : services.messages.shown)
        if (shown.prompt == QLatin1String("Nothing to report")) warnings << shown.title;
    EXPECT_EQ(warnings, (QStringList{gstrTitle, gstrTitle})) << "once per block, under the program title";
    services.messages.shown.clear();
    // An empty report still yields one page; readTable skips the page header and the frame
    // controls, so no line may be left over.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(readTable(pages, 720, 15).isEmpty());
}

TEST_F(YearlySummaries, TheCashFlowSummaryPrintsThreeTablesOfTenYears)
{
    // Report 1 is printed here for its side effects: it selects Harbor Point and fills the
    // projection for the layout built below.
    printReport1(7);
    auto layout = std::make_unique<rptYearlySummaryP>();
    layout->control(QStringLiteral("lblReportHeader")).caption = QStringLiteral("Reserve Funding Analysis - Cash Flow Basis");
    LayoutReport prepared(std::move(layout));
    prepared.setMargins(360, 360, 360, 360);
    prepared.run();
    // The left edge equals the left margin set above. If the two differ, captions and columns are
    // read from the wrong positions.
    QList<Line> lines = readTable(prepared.layout().pages(), 360, 10);
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst().caption, QStringLiteral("Reserve Funding Analysis - Cash Flow Basis"));
        // The blocks start at projection years 1, 11 and 21, which gives 2011 to 2020, 2021 to
        // 2030 and 2031 to 2040.
        const QList<Line> expected = expectedBlock(data, 2011, 10 * block + 1, 10);
        expectLines(lines.mid(0, expected.size()), expected, "table");
        // Drops the table just checked, so the next heading is first again. If too few lines were
        // printed, mid returns an empty list and the assertion at the top of the loop reports it.
        lines = lines.mid(expected.size());
    }
    EXPECT_TRUE(lines.isEmpty()) << "the shell prints nothing outside its tables";
}

TEST_F(YearlySummaries, TheFundingAnalysisRunsItsYearRangeTwice)
{
    printReport1(0);
    auto layout = std::make_unique<rptFundingAnalysis>();
    // This layout is built outside PrintReports, so the test supplies the connection and source
    // itself. The query parameters depend on the current association, which printReport1 has set.
    layout->dataControl().setConnection(gcnData);
    layout->dataControl().setSource(yearly_summary::ComponentQuery(2011), yearly_summary::ComponentQueryParameters());
    layout->control(QStringLiteral("lblReportHeader")).caption = QStringLiteral("Funding Analysis");
    LayoutReport prepared(std::move(layout));
    prepared.setLandscape(true);
    prepared.setMargins(720, 360, 360, 360);
    prepared.run();
    const auto& laid = prepared.layout().pages();
    ASSERT_EQ(laid.size(), 2u) << "the second pass starts on a new page";
    QList<Line> lines = readTable(laid, 720, 15);
    ASSERT_FALSE(lines.isEmpty());
    // The heading is expected once, ahead of the first pass; a repeat before the second pass would
    // show up as a surplus line in the comparison of pass 1.
    EXPECT_EQ(lines.takeFirst().caption, QStringLiteral("Funding Analysis"));
    qsizetype second = -1;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].caption == QLatin1String("YEAR")) second = i;
    ASSERT_GT(second, 0);
    EXPECT_EQ(lines[second].page, 1);
    expectLines(lines.mid(0, second), expectedBlock(data, 2011, 1, 15), "pass 1");
    expectLines(lines.mid(second), expectedBlock(data, 2011, 16, 15), "pass 2");
    QStringList numbers;
    for (const report::Page& page : laid)
        for (const report::PageItem& item : page.items)
            if (item.control() == QLatin1String("lblPageNumber") || item.control() == QLatin1String("txtPageCount"))
                numbers << item.text;
    // The page number and the page count are separate items, hence two texts per page. The count
    // must be 2 on page 1 already, although the second pass is laid out after it.
    EXPECT_EQ(numbers, (QStringList{"Page 1 of ", "2", "Page 2 of ", "2"}));
}

} // namespace
} // namespace reports_test
