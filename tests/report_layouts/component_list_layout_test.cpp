/*
 * Checks what the component list report puts on its pages for the five-component study, for an
 * empty study, for a list that runs onto a second page and for the PDF. Each test has view() or
 * pdf() run report 6 through PrintReports with the real layout, then compares the captured text by
 * control name. The main check is a fixture method, so the same expectations run on the default
 * database and on a database server.
 */
#include "LayoutStudy.h"

#include "report_layouts/rptComponentList.h"

namespace layout_study {
namespace {

using layout_capture::detailRows;
using layout_capture::texts;

class ComponentList : public LayoutStudyTest {
protected:
    // Rows are reached by position: sequences 10, 20, 25, 30 and 40 give IDs 11, 12, 15, 13 and
    // 14, so rows[2] is the long description, rows[3] the fence and rows[4] the component without
    // cost.
    void checkListsTheStudysComponentsInSequenceWithTheirCount()
    {
        pages = view<rptComponentList>(6, QStringLiteral("Reserve Component List"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(texts(pages, "lblReportHeader"), (QStringList{"Cedar Ridge", "FY2011 Reserve Component List"}));
        EXPECT_EQ(texts(pages, "lblPageHeader"), QStringList{"2011 Reserve Component List Detail"});
        EXPECT_EQ(texts(pages, "lblReportName"), QStringList{"Report - Reserve Component List"});
        EXPECT_EQ(texts(pages, "lblReportDate"), QStringList{"Report Printed on 12/15/2012"});
        EXPECT_TRUE(texts(pages, "lblPageNumber").isEmpty()) << "this report prints no page number";
        EXPECT_TRUE(texts(pages, "txtPageCount").isEmpty());
        EXPECT_EQ(texts(pages, "Label27"), QStringList{"Remaining"});

        const auto rows = detailRows(pages, "txtID");
        // A wrong count ends the check here, because the fixed indexes below would run past the
        // end of the rows.
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(texts(pages, "txtID"), (QStringList{"11", "12", "15", "13", "14"})) << "in sequence order";
        const QMap<QString, QString> asphalt{{"txtID", "11"}, {"txtAccountNumber", "1010"},
                                             {"txtComponent", "Asphalt Paving"}, {"txtEstUsefulYears", "3"},
                                             {"txtEstRemainYears", "2"}, {"txtEstReplacementCost", "$10,000.00"}};
        // The whole map is compared, so a missing or an extra control in the row fails as well as
        // a wrong value.
        EXPECT_EQ(rows[0], asphalt);
        // Without an account number the column stays empty; a component without cost shows $0.00.
        const QMap<QString, QString> fence{{"txtID", "13"}, {"txtComponent", "Perimeter Fence"}, {"txtEstUsefulYears", "15"},
                                           {"txtEstRemainYears", "0"}, {"txtEstReplacementCost", "$4,500.00"}};
        EXPECT_EQ(rows[3], fence);
        EXPECT_EQ(rows[4].value("txtEstReplacementCost"), "$0.00");

        // The long description wraps inside its column, and the next line starts below it.
        const auto longName = layout_capture::items(pages, "txtComponent");
        // The wrapped lines of one cell come joined by line breaks. Joined by spaces instead, they
        // must give back the full description, so no word may be lost at a wrap.
        const QStringList longLines = rows[2].value("txtComponent").split('\n');
        EXPECT_GT(longLines.size(), 1);
        EXPECT_EQ(longLines.join(' '), kLongName);
        // The fourth txtID belongs to the fence, the row right after the long description.
        const auto fenceId = layout_capture::items(pages, "txtID")[3];
        // longName holds the description lines of all the rows, so the text filter keeps those of
        // the wrapped cell. Each has to end above the next row's top, give or take half a unit.
        for (const report::PageItem* item : longName)
            if (longLines.contains(item->text)) EXPECT_LE(item->rect.bottom(), fenceId->rect.top() + 0.5);

        EXPECT_EQ(texts(pages, "txtCount"), QStringList{"5"}) << "every row is counted, the one without account too";
        EXPECT_EQ(texts(pages, "Label41"), QStringList{"Total Funded Components"});
    }
};

TEST_F(ComponentList, ListsTheStudysComponentsInSequenceWithTheirCount) { checkListsTheStudysComponentsInSequenceWithTheirCount(); }

// The same on a database server.
class ComponentListOnMariaDb : public ComponentList {
protected:
    void SetUp() override
    {
        // The flag must be set before the base SetUp, which already inserts the study's components
        // into the database.
        onMariaDb = true;
        ComponentList::SetUp();
    }
};

TEST_F(ComponentListOnMariaDb, ListsTheStudysComponentsInSequenceWithTheirCount) { checkListsTheStudysComponentsInSequenceWithTheirCount(); }

TEST_F(ComponentList, AnEmptyStudyPrintsTheHeadingsAndACountOfNone)
{
    removeComponents();
    pages = view<rptComponentList>(6, QStringLiteral("Reserve Component List"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(texts(pages, "txtID").isEmpty());
    EXPECT_EQ(texts(pages, "Label10"), QStringList{"Component"});
    // A count over no rows has to print as 0, not stay blank.
    EXPECT_EQ(texts(pages, "txtCount"), QStringList{"0"});
}

TEST_F(ComponentList, ALongListRepeatsTheHeadingsOnEveryPageWithoutPageNumbers)
{
    // 39 rows fill the first page, so the count stands alone under the headings of the second.
    removeComponents();
    for (int i = 1; i <= 39; ++i)
        addComponent(100 + i, i, 2000 + i, QStringLiteral("Component %1").arg(i), 100.0 * i, 2005, 10, 4);
    pages = view<rptComponentList>(6, QStringLiteral("Reserve Component List"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(texts(pages, "txtID").size(), 39);
    // texts() gathers from all the pages together, so what repeats is checked page by page with
    // onPage().
    for (const report::Page& page : pages) {
        EXPECT_EQ(onPage(page, "Label10"), QStringList{"Component"});
        EXPECT_TRUE(onPage(page, "lblPageNumber").isEmpty());
        EXPECT_EQ(onPage(page, "lblReportName"), QStringList{"Report - Reserve Component List"});
    }
    EXPECT_TRUE(onPage(pages[1], "txtID").isEmpty());
    EXPECT_EQ(onPage(pages[1], "txtCount"), QStringList{"39"});
}

TEST_F(ComponentList, PdfOfTheReport)
{
    const QString text = pdf<rptComponentList>(6, QStringLiteral("Reserve Component List"), "report_6_component_list");
    EXPECT_TRUE(text.contains("FY2011 Reserve Component List")) << text.toStdString();
    EXPECT_TRUE(text.contains("Asphalt Paving"));
    EXPECT_TRUE(text.contains("$10,000.00"));
    EXPECT_TRUE(text.contains("Total Funded Components"));
    EXPECT_FALSE(text.contains("Page 1"));
    // One request must log its completion exactly once.
    EXPECT_EQ(logText().count("Report Completed!"), 1);
}

} // namespace
} // namespace layout_study
