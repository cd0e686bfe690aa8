/*
 * Checks the full report, number 15, in which a narrative and nine sub-reports print as one
 * document. PrintReports asks the installed factory for the layout and receives a
 * CapturedFullReport; its preview only runs the layout, and its destructor copies the pages and
 * the blocks' reports into the fixture's captured member. Tests therefore change the database or
 * the window first, call printFullReport(), and only then read captured. kBlocks is the shared
 * table of what is expected of each block. The PDF test clears the factory and reads the exported
 * files back with pdftotext and pdftoppm.
 */
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/LayoutReport.h"
#include "report_layouts/ReportLayouts.h"
#include "report_layouts/rptFullReport.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "platform/vb/VBError.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <map>

namespace reports_test {
namespace {

using report::Page;
using report::PageItem;

const QString kTitle = QStringLiteral("Full Reserve Study Report");

// The blocks in the order they print: sub-report control, layout, catalogued report (0: none), title, and
// how often the title prints (the cash-flow summary heads each of its three tables with it).
struct BlockCase {
    const char* control;
    const char* layout;
    short report;
    const char* title;
    int titled = 1;
};
// The order matters: the first page of each entry must come after that of the entry before it. An
// entry with report 0 is checked against fixed margins and takes no part in the comparison with
// the catalogue.
const BlockCase kBlocks[] = {
    {"ExecutiveSummary", "rptExecutiveSummary", 8, "Executive Summary"},
    {"ComponentList", "rptComponentList", 6, "Reserve Component List Detail"},
    {"PercentFunded", "rptPercentFunded", 5, "Percent Funded Report"},
    {"ComponentFundingSummary", "rptSummary", 2, "Reserve Funding Summary"},
    {"MonthlyDues", "rptMonthlyDues", 4, "Monthly Dues Report by Year"},
    {"ReserveStudy", "rptYearlySummaryP", 0, "Reserve Funding Analysis - Cash Flow Basis", 3},
    {"AnnualExpenditureDetail", "rptExpenditureDetail", 9, "Annual Expenditure Detail"},
    {"ContributionBreakdown", "rptContributionBreakdown", 7, "Contribution and Fund Breakdown"},
    {"ExpenseDetail", "rptExpenses", 3, "Expense Detail"},
};

// Creates the layout just to see whether there is one and discards it at once; null means that the
// name has no layout.
bool layoutExists(const char* layout) { return CreateLayout(QString::fromLatin1(layout)) != nullptr; }

// The real layout with the preview replaced: the test keeps the laid-out pages and the blocks' layouts.
class CapturedFullReport : public LayoutReport {
public:
    // The pages are copies and the blocks are shared pointers, so both can still be read after the
    // full report itself is gone.
    struct Capture {
        std::vector<Page> pages;
        std::map<QString, std::shared_ptr<report::Report>> blocks;
    };
    // The capture is borrowed, not owned, and is written to in the destructor, so it has to
    // outlive this object.
    explicit CapturedFullReport(Capture* capture)
        : LayoutReport(std::make_unique<rptFullReport>()), m_capture(capture) {}
    // The factory hands the report over to its caller, so the test has no hold on it later. Its
    // destruction is the last moment at which the layout can still be read, and the base class
    // with the layout is still whole while this body runs.
    ~CapturedFullReport() override
    {
        // A layout that never ran has nothing to hand over, and an earlier capture then stays as
        // it was.
        if (!layout().hasRun()) return;
        m_capture->pages = layout().pages();
        // Each block gets an entry, even when its control holds no report; the pointer is null in
        // that case.
        for (const BlockCase& block : kBlocks)
            m_capture->blocks[QString::fromLatin1(block.control)] = layout().control(QString::fromLatin1(block.control)).report;
    }
    // Runs the layout without showing anything, which is all that view mode needs here.
    void preview() override { run(); }

private:
    Capture* m_capture;
};

using layout_capture::AnswerFile;

// The pointers lead into page.items, so the page must stay alive and unchanged while they are
// used. Items of every kind are returned, which the picture test needs; the text helpers below
// filter further.
std::vector<const PageItem*> itemsOf(const Page& page, const QString& control)
{
    std::vector<const PageItem*> out;
    for (const PageItem& item : page.items)
        if (item.control() == control) out.push_back(&item);
    return out;
}

QStringList textsOf(const Page& page, const QString& control)
{
    QStringList out;
    for (const PageItem* item : itemsOf(page, control))
        if (item->kind == PageItem::Kind::Text && !item->text.isEmpty()) out << item->text;
    return out;
}

// Joins the texts in page order, so counts and positions apply to the document as a whole.
QStringList textsOf(const std::vector<Page>& pages, const QString& control)
{
    QStringList out;
    for (const Page& page : pages) out << textsOf(page, control);
    return out;
}

// Returns what the program wrote to its standard output, waiting up to a minute. A program that
// cannot be started gives an empty string, which then shows up in the caller's text checks.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class FullReport : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        main_window_test::RunSeedScript(controlDb, QStringLiteral("resources/control/51_ReportItems.sql"));
        // Harbor Point's gutters were entered first in the list but last in the table: the standalone list and
        // the full report's list order them differently.
        exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, "
                            "EstReplacementCost, YearNew, EstUsefulYears, EstRemainYears, ID) "
                            "VALUES (7, 5, 50, 'Gutters', 3200, 2001, 20, 10, 30)"));
        SetReportLayoutFactory([this](const QString& name) -> std::unique_ptr<PreparedReport> {
            EXPECT_EQ(name, QStringLiteral("rptFullReport"));
            return std::make_unique<CapturedFullReport>(&captured);
        });
        // Loaded after the gutters were inserted, so that the study includes them.
        load();
        gblnRegenerate = true;
    }

    // Compares the number of completions before and after, because the log keeps growing when a
    // test prints several times. Tests that expect the report to fail call PrintReports directly,
    // since this helper demands a completion.
    void printFullReport(short mode = OutputModeView)
    {
        const qsizetype before = logText().count(QStringLiteral("Report Completed!"));
        gintOutputMode = mode;
        PrintReports(15, kTitle);
        EXPECT_EQ(logText().count(QStringLiteral("Report Completed!")), before + 1);
    }

    // The page on which a text of the control first prints; -1 when it does not.
    int pageOf(const QString& control, const QString& text) const
    {
        // The list compares whole entries, so the text has to be a complete printed line and not a
        // part of one. Page indexes start at 0.
        for (size_t k = 0; k < captured.pages.size(); ++k)
            if (textsOf(captured.pages[k], control).contains(text)) return int(k);
        return -1;
    }

    // Replaces all rows, of every Type. Each row lists Type, Sequence, Formatting and Description
    // in this order, and a null variant stores NULL.
    void replaceNarrative(const QList<QVariantList>& rows)
    {
        controlDb.Execute(QStringLiteral("DELETE FROM ReportItems"));
        for (const QVariantList& row : rows)
            controlDb.Execute(
                QStringLiteral("INSERT INTO ReportItems (Type, Sequence, Formatting, Description) VALUES (?, ?, ?, ?)"), row);
    }

    CapturedFullReport::Capture captured;
};

TEST_F(FullReport, TheNarrativeThenEachBlockFromANewPageNumberedAcrossTheDocument)
{
    printFullReport();
    const std::vector<Page>& pages = captured.pages;
    ASSERT_GT(pages.size(), 1u);

    // The title page carries the report's own header.
    EXPECT_EQ(textsOf(pages[0], "lblReportHeader").mid(0, 2), (QStringList{"Harbor Point", "FY2011 " + kTitle}));

    // The narrative: every Type 1 row with a text, in Sequence order, before the first block.
    QStringList narrative;
    db::Recordset rows = controlDb.OpenRecordset(
        QStringLiteral("SELECT Description FROM ReportItems WHERE Type = 1 ORDER BY Sequence"));
    for (; !rows.eof(); rows.MoveNext())
        if (!rows.value(QStringLiteral("Description")).toString().isEmpty())
            narrative << rows.value(QStringLiteral("Description")).toString();
    // Makes sure that the seeded narrative is really there; two empty lists would compare equal
    // further down.
    ASSERT_GT(narrative.size(), 10);
    // The narrative ends before the first block that the program has.
    int firstBlockPage = -1;
    for (const BlockCase& block : kBlocks)
        if (firstBlockPage < 0 && layoutExists(block.layout))
            firstBlockPage = pageOf("lblReportHeader", QStringLiteral("FY2011 ") + QString::fromLatin1(block.title));
    // Must be above 0, since page 0 is the title page. This also catches the -1 of a block that
    // never printed.
    ASSERT_GT(firstBlockPage, 0);

    QStringList printedParagraphs;
    for (int k = 0; k < firstBlockPage; ++k) {
        // Long paragraphs wrap: their lines are rejoined.
        QString paragraph;
        // -1 stands for no line yet. It starts afresh on each page, because positions on different
        // pages cannot be compared.
        double lastTop = -1;
        for (const PageItem* item : itemsOf(pages[k], "txtDescription")) {
            const bool sameParagraph = lastTop >= 0 && item->rect.top() - lastTop < item->rect.height() * 1.01;
            if (sameParagraph) paragraph += u' ' + item->text;
            else {
                if (!paragraph.isEmpty()) printedParagraphs << paragraph;
                paragraph = item->text;
            }
            lastTop = item->rect.top();
        }
        // The last paragraph of a page has no successor to close it, so it is added here.
        if (!paragraph.isEmpty()) printedParagraphs << paragraph;
    }
    EXPECT_EQ(printedParagraphs, narrative);

    // Each block that the program has begins a page of its own, after the narrative and the block before it,
    // with its header: the association, then the fiscal year and the block's title.
    int previous = firstBlockPage - 1;
    int blocksPrinted = 0;
    for (const BlockCase& block : kBlocks) {
        SCOPED_TRACE(block.layout);
        const QString header = QStringLiteral("FY2011 ") + QString::fromLatin1(block.title);
        const int first = pageOf("lblReportHeader", header);
        if (!layoutExists(block.layout)) {
            // Without a layout the block must leave no header anywhere in the document.
            EXPECT_EQ(first, -1);
            continue;
        }
        ++blocksPrinted;
        // Fatal, because first is used as an index below and would be -1 for a block that did not
        // print. Strictly greater also means that no two blocks begin on the same page.
        ASSERT_GT(first, previous);
        EXPECT_EQ(textsOf(pages, "lblReportHeader").count(header), block.titled);
        const QStringList onFirstPage = textsOf(pages[first], "lblReportHeader");
        // The caption's two lines are separate text items on the page, so the title is found at
        // index 1.
        EXPECT_EQ(onFirstPage.indexOf(header), 1) << "the association's line comes first";
        // Nothing of the block before it shares the page: its header is the page's first text.
        for (const PageItem& item : pages[first].items)
            if (item.kind == PageItem::Kind::Text && item.section() != QLatin1String("PageFooter")) {
                EXPECT_EQ(item.control(), QStringLiteral("lblReportHeader"));
                // Only the first text outside the page footer counts; whatever follows belongs to
                // the block itself.
                break;
            }
        previous = first;
    }
    EXPECT_EQ(blocksPrinted, 9) << "every block has its layout";

    // One page footer per page, the full report's own: "Page n of N" across all the blocks. No page is blank.
    const QString total = QString::number(pages.size());
    for (size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(k);
        // The footer is left out of this test, since it prints on each page and would hide an
        // otherwise blank one.
        EXPECT_TRUE(std::any_of(pages[k].items.begin(), pages[k].items.end(), [](const PageItem& item) {
            return item.kind == PageItem::Kind::Text && item.section() != QLatin1String("PageFooter");
        }));
        EXPECT_EQ(textsOf(pages[k], "lblPageNumber"), QStringList{QStringLiteral("Page %1 of ").arg(k + 1)});
        EXPECT_EQ(textsOf(pages[k], "txtPageCount"), QStringList{total});
        EXPECT_EQ(textsOf(pages[k], "lblReportName"), QStringList{"Report - " + kTitle});
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// Each block is set up as the report preparation sets up the same report standing alone, from the same
// catalogue row and query (the component list alone ordered by ID).
TEST_F(FullReport, EachBlockTakesItsCataloguedQueryMarginsAndHeaders)
{
    printFullReport();
    // Has to agree with the association and year that the set-up loaded, because the parameters of
    // each block's query are compared with the ones built from these values.
    const ReportQueryValues values{7, 2011, QDate(2011, 12, 31)};
    for (const BlockCase& block : kBlocks) {
        SCOPED_TRACE(block.layout);
        const std::shared_ptr<report::Report>& child = captured.blocks[QString::fromLatin1(block.control)];
        if (!layoutExists(block.layout)) {
            EXPECT_EQ(child, nullptr) << "a block without its layout stays empty";
            continue;
        }
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->Name(), QString::fromLatin1(block.layout));
        EXPECT_EQ(child->pageSettings.orientation, report::Orientation::Portrait);
        report::Control& header = child->control(QStringLiteral("lblReportHeader"));
        EXPECT_EQ(header.caption, QStringLiteral("Harbor Point\nFY2011 ") + QString::fromLatin1(block.title));
        EXPECT_EQ(header.font.size, 12.0);
        // The blocks' own page footers are switched off, so that only the full report's footer
        // numbers the pages.
        for (const report::Section& s : child->sections())
            if (s.kind == report::SectionKind::PageFooter) {
                EXPECT_FALSE(s.visible) << s.name.toStdString();
            }

        const report::PageSettings& page = child->pageSettings;
        const int margins[4] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
        // There is no catalogue row to compare with, so the margins are given outright in twips,
        // 1440 to the inch: 0.75 left, 0.5 top and 0.25 right and bottom. The query checks below
        // are skipped as well.
        if (block.report == 0) {
            EXPECT_EQ(std::vector<int>(margins, margins + 4), (std::vector<int>{1080, 720, 360, 360}));
            continue;
        }
        const ReportCatalogueRow* row = FindReportCatalogueRow(block.report);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::vector<int>(margins, margins + 4),
                  (std::vector<int>{row->marginLeft, row->marginTop, row->marginRight, row->marginBottom}));
        EXPECT_EQ(child->control(QStringLiteral("lblPageHeader")).caption,
                  row->pageTitle.isEmpty() ? QString() : QStringLiteral("2011") + row->pageTitle);
        EXPECT_EQ(child->control(QStringLiteral("lblReportPeriod")).caption, QString());

        // Rebuilds the query that the report would get when printed alone. For the component list
        // only the ordering is exchanged, so its filter and parameters must still be the same.
        ReportQuery expected = BuildReportQuery(block.report, values);
        if (block.report == 6) expected.sql.replace(QStringLiteral("ORDER BY Sequence, Component"), QStringLiteral("ORDER BY ID"));
        report::DataControl& data = child->dataControl();
        EXPECT_EQ(data.Source(), expected.sql);
        EXPECT_EQ(data.Parameters(), expected.params);
        EXPECT_TRUE(data.connection() == gcnData);
    }
    // The standalone ordering and the full report's differ on this study.
    const ReportQuery list = BuildReportQuery(6, values);
    // Gutters has Sequence 5 but ID 30, so it leads one list and ends the other. If both orders
    // gave the same rows, this study could not show the difference.
    QString byId = list.sql;
    byId.replace(QStringLiteral("ORDER BY Sequence, Component"), QStringLiteral("ORDER BY ID"));
    QStringList standalone, inFullReport;
    for (db::Recordset rs = gcnData.OpenRecordset(list.sql, list.params); !rs.eof(); rs.MoveNext())
        standalone << rs.value(QStringLiteral("Component")).toString();
    for (db::Recordset rs = gcnData.OpenRecordset(byId, list.params); !rs.eof(); rs.MoveNext())
        inFullReport << rs.value(QStringLiteral("Component")).toString();
    EXPECT_EQ(standalone, (QStringList{"Gutters", "Roof", "Paint"}));
    EXPECT_EQ(inFullReport, (QStringList{"Roof", "Paint", "Gutters"}));
}

TEST_F(FullReport, AnAssociationWithoutANameStartsEachBlocksHeaderWithAnEmptyLine)
{
    // The name is blanked in the window's combo box and not in the Associations table, so the
    // headers show that the name is taken from there.
    window->cboAssociations->setItemText(window->cboAssociations->currentIndex(), QString());
    printFullReport();
    int blocks = 0;
    for (const BlockCase& block : kBlocks) {
        const std::shared_ptr<report::Report>& child = captured.blocks[QString::fromLatin1(block.control)];
        // Blocks without a report are passed over; the count at the end keeps the test from
        // passing without having looked at any header.
        if (!child) continue;
        ++blocks;
        EXPECT_EQ(child->control(QStringLiteral("lblReportHeader")).caption,
                  QStringLiteral("\nFY2011 ") + QString::fromLatin1(block.title));
    }
    EXPECT_GT(blocks, 0);
}

TEST_F(FullReport, EachParagraphTakesTheStyleOfItsOwnCode)
{
    // Out of order on purpose: the paragraphs print by Sequence; rows of another Type do not print.
    replaceNarrative({
        {1, 40, QStringLiteral("B"), QStringLiteral("Upper-case B is plain")},
        {1, 10, QStringLiteral("h"), QStringLiteral("A Heading")},
        {1, 20, QString(), QStringLiteral("Plain after the heading")},
        {1, 30, QStringLiteral("b"), QStringLiteral("A bold line")},
        {1, 50, QStringLiteral("H"), QStringLiteral("Upper-case H is plain")},
        {1, 60, QVariant(), QStringLiteral("No code at all")},
        {1, 70, QStringLiteral("bold"), QStringLiteral("A code that only starts with b")},
        {2, 5, QStringLiteral("h"), QStringLiteral("Another type")},
    });
    printFullReport();
    ASSERT_FALSE(captured.pages.empty());
    struct Style {
        const char* text;
        bool bold;
        bool centred;
        double points;
    };
    // In order of Sequence, not of insertion. Only the exact codes h and b have an effect: another
    // case, a longer code, an empty one or NULL all give the plain style.
    const Style expected[] = {
        {"A Heading", true, true, 12},
        {"Plain after the heading", false, false, 10},
        {"A bold line", true, false, 10},
        {"Upper-case B is plain", false, false, 10},
        {"Upper-case H is plain", false, false, 10},
        {"No code at all", false, false, 10},
        {"A code that only starts with b", false, false, 10},
    };
    const std::vector<const PageItem*> printed = itemsOf(captured.pages[0], "txtDescription");
    // Seven of the eight rows are expected, so this also shows that the row of Type 2 stayed out.
    // All of them have to fit on the first page.
    ASSERT_EQ(printed.size(), std::size(expected));
    for (size_t k = 0; k < printed.size(); ++k) {
        SCOPED_TRACE(expected[k].text);
        const PageItem& item = *printed[k];
        EXPECT_EQ(item.text, QString::fromLatin1(expected[k].text));
        EXPECT_EQ(item.font().bold(), expected[k].bold);
        // The layout measures in twentieths of a point, so 12 points are 240 and 10 points are
        // 200.
        EXPECT_EQ(item.font().pixelSize(), int(expected[k].points * 20)); // twips
        // The distance from the left edge of the item's box to where its text starts: close to
        // zero for left-aligned text and large for a short centred line.
        const double leftGap = item.origin.x() - item.rect.left();
        if (expected[k].centred) EXPECT_GT(leftGap, 1000);
        else EXPECT_LT(std::abs(leftGap), 1);
    }
}

TEST_F(FullReport, AHeadingNeverEndsAPageWithoutTheParagraphItHeads)
{
    // Sections of a heading, a blank line, a bold lead-in and its paragraph, of growing lengths: some heading
    // or lead-in falls at the end of a page.
    QList<QVariantList> rows;
    int sequence = 0;
    QString paragraph = QStringLiteral("The fund follows the components through the years.");
    for (int k = 1; k <= 24; ++k) {
        rows << QVariantList{1, sequence += 10, QStringLiteral("h"), QStringLiteral("HEADING %1").arg(k)};
        rows << QVariantList{1, sequence += 10, QString(), QString()};
        rows << QVariantList{1, sequence += 10, QStringLiteral("b"), QStringLiteral("Lead-in %1").arg(k)};
        rows << QVariantList{1, sequence += 10, QString(), paragraph};
        rows << QVariantList{1, sequence += 10, QString(), QString()};
        // Each section's paragraph is one sentence longer than the last, which shifts the page
        // breaks to a different place within the sections.
        paragraph += QStringLiteral(" Each year adds the contribution and the interest and takes away the costs.");
    }
    replaceNarrative(rows);
    printFullReport();
    ASSERT_FALSE(captured.pages.empty());
    int narrativePages = 0;
    QStringList order;
    for (const Page& page : captured.pages) {
        const std::vector<const PageItem*> printed = itemsOf(page, "txtDescription");
        if (printed.empty()) continue;
        ++narrativePages;
        for (const PageItem* item : printed) order << item->text;
        const PageItem& last = *printed.back();
        // Headings and lead-ins are bold and the paragraphs are not, so a bold last item means
        // that a heading was left behind by the text it introduces.
        EXPECT_FALSE(last.font().bold()) << "the page ends with " << last.text.toStdString();
    }
    // Several page ends are needed for the check in the loop to mean anything.
    EXPECT_GT(narrativePages, 3);
    // Nothing lost, nothing twice, in order.
    EXPECT_EQ(order.filter(QStringLiteral("HEADING ")).size(), 24);
    // The first and last positions agree only if the heading was not printed twice. Both would
    // also be -1 if it were missing, which the count above rules out.
    EXPECT_EQ(order.indexOf(QStringLiteral("HEADING 24")), order.lastIndexOf(QStringLiteral("HEADING 24")));
    EXPECT_LT(order.indexOf(QStringLiteral("Lead-in 23")), order.indexOf(QStringLiteral("HEADING 24")));
}

TEST_F(FullReport, TheTitlePageShowsTheAssociationsPictureWhenItsFileExists)
{
    const QString picture = gstrAppDir + QStringLiteral("harbor.jpg");
    // The 4 to 3 shape is what the ratio check below expects to find again on the page.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    struct Case {
        const char* what;
        QVariant path;
        bool shown;
    };
    const Case cases[] = {
        {"an existing file", picture, true},
        {"an empty path", QString(""), false},
        {"no path", QVariant(), false},
        {"a file that is not there", gstrAppDir + QStringLiteral("moved.jpg"), false},
        {"a folder", gstrAppDir, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path changes between prints without a new load(), so each print has to read it
        // afresh.
        exec(QStringLiteral("UPDATE Associations SET AssociationPicture = ? WHERE AssociationID = 7"), {c.path});
        printFullReport();
        ASSERT_FALSE(captured.pages.empty());
        const std::vector<const PageItem*> shown = itemsOf(captured.pages[0], "imgAssociationPicture");
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // Fitted into the picture's box on the title page, centred, keeping its shape.
            const QRectF box(360 + 3240, 360 + 1800, 4950, 3420);
            EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(shown[0]->rect));
            EXPECT_NEAR(shown[0]->rect.width() / shown[0]->rect.height(), 4.0 / 3.0, 0.01);
            EXPECT_NEAR(shown[0]->rect.center().x(), box.center().x(), 1);
        }
        EXPECT_TRUE(services.messages.shown.isEmpty()) << "no message, whatever the path";
        // Emptied so that the next case cannot pass on the pages of this one.
        captured = {};
    }
}

// An association without its row in Associations (deleted in the association window after the main window
// showed it) gets no report, and the user is told; nothing ends the program.
TEST_F(FullReport, AnAssociationWithoutItsRowGetsNoReportAndATellingMessage)
{
    // Deleted after the set-up has loaded the association, so the window still shows it when the
    // report is asked for.
    exec(QStringLiteral("DELETE FROM Associations WHERE AssociationID = 7"));
    gintOutputMode = OutputModeView;
    EXPECT_NO_THROW(PrintReports(15, kTitle));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown.front().prompt.contains(
        QStringLiteral("is no longer in the list of associations (it was deleted after it was shown), so no report was made.")))
        << services.messages.shown.front().prompt.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
    services.messages.shown.clear();
}

// The executive summary's query needs the projection's interest income of the first year.
TEST_F(FullReport, AProjectionWithoutItsInterestRowEndsInTheFatalErrorReport)
{
    // The first print gets the projection built, so that the delete has a row to remove and the
    // second print runs into the gap.
    printFullReport();
    exec(QStringLiteral("DELETE FROM ReserveOutput WHERE Type = 5"));
    gintOutputMode = OutputModeView;
    // The error message is shown first and then the program's end is raised as an exception, so
    // the message can still be read afterwards.
    EXPECT_THROW(PrintReports(15, kTitle), vb::ProgramEnded);
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown.front().prompt.startsWith(
        QStringLiteral("Unexpected Error in rptFullReport:ReportFooter_Format")))
        << services.messages.shown.front().prompt.toStdString();
    services.messages.shown.clear();
}

TEST_F(FullReport, ThePdfHoldsEachBlocksTitleAndItsFirstPagesArePictured)
{
    const QString pdf = gstrAppDir + QStringLiteral("full.pdf");
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    // Clears the capturing factory, so that the PDF comes from the real output path; captured
    // stays empty in this test.
    SetReportLayoutFactory({});
    printFullReport(OutputModePDF);
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The full report's title stands only in the title page's header; the footer carries it
    // without the year.
    EXPECT_EQ(text.count("FY2011 " + kTitle), 1);
    EXPECT_GT(text.count(QStringLiteral("DEFINITIONS")), 0);
    for (const BlockCase& block : kBlocks) {
        SCOPED_TRACE(block.layout);
        EXPECT_EQ(text.count(QStringLiteral("FY2011 ") + QString::fromLatin1(block.title)),
                  layoutExists(block.layout) ? block.titled : 0);
    }
    // pdftotext ends each page with a form feed, so their number is the number of pages. Each page
    // must then hold " of N" exactly once, in its footer.
    const qsizetype pages = text.count(u'\f');
    EXPECT_EQ(text.count(QStringLiteral(" of %1").arg(pages)), pages) << text.toStdString();

    // The first two pages as the board sees them.
    const QString shots = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots");
    QDir().mkpath(shots);
    for (const int page : {1, 2}) {
        const QString shot = shots + QStringLiteral("/full_report-%1").arg(page);
        // Removes the picture of an earlier run, which would otherwise let the test pass when
        // nothing was rendered.
        QFile::remove(shot + QStringLiteral(".png"));
        QProcess render;
        // The first and the last page are the same, so one page is rendered per run. With
        // -singlefile the name gets no page number added, and the file is exactly the one loaded
        // below.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                  QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), QStringLiteral("-singlefile"), pdf, shot});
        ASSERT_TRUE(render.waitForFinished(60000));
        const QImage picture(shot + QStringLiteral(".png"));
        ASSERT_FALSE(picture.isNull()) << shot.toStdString();
        EXPECT_EQ(picture.width(), 510); // 8.5 in at 60 dpi
    }

    // The text export holds the same document.
    const QString txt = gstrAppDir + QStringLiteral("full.TXT");
    // A second answer takes the place of the PDF's, so that the text goes to a file of its own.
    AnswerFile textAnswer(txt);
    SetExportFileDialog(&textAnswer);
    gintOutputMode = OutputModeText;
    PrintReports(15, kTitle);
    QFile written(txt);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(written.readAll());
    // One line from the narrative and one block header, so both parts of the document are known to
    // have reached the text file.
    EXPECT_TRUE(lines.contains(QStringLiteral("LIMITS OF THIS STUDY")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FY2011 Reserve Funding Summary")));
}

} // namespace
} // namespace reports_test
