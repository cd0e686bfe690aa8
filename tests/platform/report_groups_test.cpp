// Groups of the report engine: headers on a change of column, sub-totals, repeated group headers,
// new page after a section, and page numbers of long reports.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

// The items layout with a group on Grp inside the column band: header lblGrp (caption set by its hook
// from the group's first row), footer with the group's sub-total and count, and a caption set by the
// footer's hook from the row it stands on.
LayoutDescription groupedLayout(bool repeatGroup)
{
    LayoutDescription l = itemsLayout();
    Section header = section(SectionKind::GroupHeader, "GrpHeader", 360,
                             {label("lblGrp", 0, 90, 3000, 270, "", 10).bold()});
    header.groupOn("Grp");
    if (repeatGroup) header.repeated();
    Section footer = section(SectionKind::GroupFooter, "GrpFooter", 360,
                             {label("lblEnd", 0, 90, 3000, 270, ""),
                              field("txtSubCount", 5000, 90, 900, 270, "ID").subTotal("GrpHeader", SummaryFunction::Count),
                              field("txtSub", 8730, 90, 1350, 270, "Cost").subTotal("GrpHeader").format("$#,##0.00").right()});
    l.sections.insert(l.sections.begin() + 3, header);
    l.sections.insert(l.sections.begin() + 5, footer);
    return l;
}

struct GroupedReport : ItemsReport {
    explicit GroupedReport(const ItemsDatabase& db, bool repeatGroup = false) : ItemsReport(groupedLayout(repeatGroup))
    {
        dataControl().setConnection(db.connection);
        dataControl().setSource("SELECT * FROM Items ORDER BY Grp, ID");
        onFormat("GrpHeader", [this] { control("lblGrp").caption = "Group " + dataControl().Fields("Grp").toString(); });
        onFormat("GrpFooter", [this] { control("lblEnd").caption = "End of " + dataControl().Fields("Grp").toString(); });
    }
};

} // namespace

TEST(ReportGroups, EachGroupGetsItsHeaderAndSubTotalsWhileGrandTotalsSpanTheReport)
{
    ItemsDatabase db(12, 5);
    GroupedReport r(db);
    r.Run();
    EXPECT_EQ(textsOf(r, "lblGrp"), QStringList({"Group 1", "Group 2", "Group 3"}));
    EXPECT_EQ(textsOf(r, "lblEnd"), QStringList({"End of 1", "End of 2", "End of 3"})); // the group's last row
    EXPECT_EQ(textsOf(r, "txtSub"), QStringList({"$16.25", "$41.25", "$23.50"}));
    EXPECT_EQ(textsOf(r, "txtSubCount"), QStringList({"5", "5", "2"}));
    EXPECT_EQ(textsOf(r, "txtTotal"), QStringList({"$81.00"}));
    EXPECT_EQ(textsOf(r, "txtCount"), QStringList({"12"}));
    // Order on the page: header, its rows, its footer, the next header.
    const QStringList page = pageTexts(r, 1);
    EXPECT_LT(page.indexOf("Group 1"), page.indexOf("Item 1"));
    EXPECT_LT(page.indexOf("Item 5"), page.indexOf("End of 1"));
    EXPECT_LT(page.indexOf("End of 1"), page.indexOf("Group 2"));
    EXPECT_LT(page.indexOf("End of 3"), page.indexOf("Items counted"));
    const auto headers = itemsOf(r, "lblGrp");
    const auto firstRow = itemsOf(r, "txtID").front();
    EXPECT_DOUBLE_EQ(firstRow.item->rect.top(), headers.front().item->rect.top() - 90 + 360);
}

TEST(ReportGroups, AGroupHeaderRepeatsOnItsContinuationPageOnlyWhenMarked)
{
    ItemsDatabase db(60, 50);
    GroupedReport plain(db, false);
    plain.Run();
    EXPECT_EQ(textsOf(plain, "lblGrp"), QStringList({"Group 1", "Group 2"}));
    GroupedReport repeated(db, true);
    repeated.Run();
    const auto headers = itemsOf(repeated, "lblGrp");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[1].page, 2);
    EXPECT_EQ(headers[1].item->text, "Group 1");
    EXPECT_DOUBLE_EQ(headers[1].item->rect.top(), 1440 + 360 + 90); // under the column band
    EXPECT_EQ(headers[2].item->text, "Group 2");
    // Once group 1 has ended its header no longer repeats.
    for (size_t p = 2; p < repeated.pages().size(); ++p) EXPECT_FALSE(pageTexts(repeated, int(p + 1)).contains("Group 1"));
}

TEST(ReportGroups, NewPageAfterAGroupFooterStartsWhatFollowsOnANewPageButNeverAddsATrailingBlankPage)
{
    ItemsDatabase db(12, 5);
    GroupedReport r(db);
    r.section("GrpFooter").newPage = NewPage::After;
    r.Run();
    ASSERT_EQ(r.pages().size(), 4u);
    const auto headers = itemsOf(r, "lblGrp");
    for (int g = 0; g < 3; ++g) EXPECT_EQ(headers[size_t(g)].page, g + 1);
    EXPECT_EQ(pageTexts(r, 4), QStringList({"ID", "Name", "Cost", "12", "Items counted", "$81.00", "Page 4 of ", "4"}));

    GroupedReport noFooter(db);
    noFooter.section("GrpFooter").newPage = NewPage::After;
    noFooter.section("ReportFooter").visible = false;
    noFooter.Run();
    EXPECT_EQ(noFooter.pages().size(), 3u);
}

TEST(ReportGroups, PageNumbersOfALongReportCarryThousandsSeparators)
{
    ItemsDatabase db(1300, 1);
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r.section("Detail").newPage = NewPage::After;
    r.section("ReportFooter").visible = false;
    r.Run();
    ASSERT_EQ(r.pages().size(), 1300u);
    const QStringList page = pageTexts(r, 1234);
    EXPECT_TRUE(page.contains("Page 1,234 of ")) << page.join('|').toStdString();
    EXPECT_TRUE(page.contains("1,300"));
    // The number label ends where the count begins: read together they are one line.
    const auto number = itemsOf(r, "lblPageNumber")[1233].item;
    EXPECT_NEAR(number->origin.x() + QFontMetricsF(number->font()).horizontalAdvance("Page 1,234 of "), 1440 + 5490, 1);
    EXPECT_DOUBLE_EQ(itemsOf(r, "txtPageCount")[1233].item->origin.x(), 1440 + 5490);
}

TEST(ReportGroups, EmptyQueryPrintsTheFrameAndTheWholeReportBandButNoRowsOrGroups)
{
    ItemsDatabase db(0);
    GroupedReport r(db);
    r.Run();
    ASSERT_EQ(r.pages().size(), 1u);
    EXPECT_EQ(pageTexts(r, 1), QStringList({"Items", "ID", "Name", "Cost", "0", "Items counted", "$0.00", "Page 1 of ", "1"}));
}

TEST(ReportGroups, AGroupHeaderKeepsWithItsFirstRowAndAFooterWithItsLastRowAcrossPageBreaks)
{
    // Groups of every size from 1 to 12 over 90 rows: each puts some header or footer at a page's end.
    for (int size = 1; size <= 12; ++size) {
        SCOPED_TRACE(size);
        ItemsDatabase db(90, size);
        GroupedReport r(db);
        r.Run();
        QStringList ids;
        for (size_t p = 0; p < r.pages().size(); ++p) {
            const auto& items = r.pages()[p].items;
            double lastTop = -1;
            bool rowSeen = false, headerWaits = false;
            for (const PageItem& it : items) {
                if (it.control() == "lblGrp") headerWaits = true;
                if (it.control() == "txtID") {
                    ids << it.text;
                    EXPECT_GT(it.rect.top(), lastTop); // moved rows keep their order and do not overlap
                    lastTop = it.rect.top();
                    rowSeen = true;
                    headerWaits = false;
                }
                if (it.control() == "lblEnd") {
                    // A footer never tops a page without a row of its group before it.
                    EXPECT_TRUE(rowSeen) << "page " << p + 1 << ": " << it.text.toStdString();
                    EXPECT_GT(it.rect.top(), lastTop);
                }
            }
            // A header never ends a page without its first row.
            EXPECT_FALSE(headerWaits) << "page " << p + 1;
        }
        QStringList all;
        for (int i = 1; i <= 90; ++i) all << QString::number(i);
        EXPECT_EQ(ids, all);
        EXPECT_EQ(textsOf(r, "txtTotal"), QStringList({"$4,117.50"}));
        // Every page's footer counts all the pages, also on a page that a block moved away from.
        const auto counts = itemsOf(r, "txtPageCount");
        ASSERT_EQ(counts.size(), r.pages().size());
        for (size_t p = 0; p < counts.size(); ++p) {
            EXPECT_EQ(counts[p].page, int(p + 1));
            EXPECT_EQ(counts[p].item->text, QString::number(r.pages().size()));
        }
    }
}

TEST(ReportGroups, ARowMarkedToKeepWithTheNextNeverEndsAPageWithoutIt)
{
    // Every seventh row is a heading; row counts from 40 to 60 put one at the end of a page somewhere.
    for (int rows = 40; rows <= 60; ++rows) {
        SCOPED_TRACE(rows);
        ItemsDatabase db(rows);
        ItemsReport r;
        r.dataControl().setConnection(db.connection);
        r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
        r.onFormat("Detail", [&r] {
            r.section("Detail").keepWithNext = r.dataControl().Fields("ID").toInt() % 7 == 0;
        });
        r.Run();
        QStringList ids;
        for (size_t p = 0; p < r.pages().size(); ++p) {
            QString last;
            double lastTop = -1;
            for (const PageItem& it : r.pages()[p].items)
                if (it.control() == "txtID") {
                    ids << it.text;
                    EXPECT_GT(it.rect.top(), lastTop);
                    lastTop = it.rect.top();
                    last = it.text;
                }
            // (A heading that ends the rows has nothing to keep with.)
            if (p + 1 < r.pages().size() && last.toInt() != rows) {
                EXPECT_NE(last.toInt() % 7, 0) << "page " << p + 1 << " ends with " << last.toStdString();
            }
        }
        QStringList all;
        for (int i = 1; i <= rows; ++i) all << QString::number(i);
        EXPECT_EQ(ids, all);
    }
}

namespace {

// Closing rows with a sub-report in them: a group footer holding a caption and, under it, a child of one row.
class ClosingChild : public Report {
public:
    ClosingChild()
        : Report(LayoutDescription{"rptClosingChild", 9000, {
              report::section(SectionKind::Detail, "Detail", 270, {label("lblBalance", 0, 0, 3000, 270, "Ending balance")})}})
    {
    }
};

struct ClosingRowsReport : ItemsReport {
    ClosingRowsReport(const ItemsDatabase& db, bool together) : ItemsReport(layout(together))
    {
        dataControl().setConnection(db.connection);
        dataControl().setSource("SELECT * FROM Items ORDER BY ID");
        onFormat("Closing", [this] { control("subBalance").report = std::make_shared<ClosingChild>(); });
    }
    static LayoutDescription layout(bool together)
    {
        LayoutDescription l = itemsLayout();
        for (Section& s : l.sections)
            if (s.name == "GroupPageFooter") {
                s = report::section(SectionKind::GroupFooter, "Closing", 720,
                            {label("lblClosing", 0, 90, 3000, 270, "Totals"), subReport("subBalance", 0, 450, 9000, 270)});
                s.keepTogether = together;
            }
        return l;
    }
};

} // namespace

TEST(ReportGroups, ClosingRowsThatKeepTogetherTakeTheLastRowAlongSubReportAndAll)
{
    int moved = 0;
    for (int rows = 40; rows <= 56; ++rows) {
        SCOPED_TRACE(rows);
        ItemsDatabase db(rows);
        ClosingRowsReport r(db, true);
        r.Run();
        const auto closing = itemsOf(r, "lblClosing");
        const auto balance = itemsOf(r, "lblBalance");
        const auto ids = itemsOf(r, "txtID");
        ASSERT_EQ(closing.size(), 1u);
        ASSERT_EQ(balance.size(), 1u);
        ASSERT_EQ(int(ids.size()), rows);
        // The caption, the child's row and the last row share a page, in that order.
        EXPECT_EQ(balance.front().page, closing.front().page);
        EXPECT_EQ(ids.back().page, closing.front().page);
        EXPECT_GT(closing.front().item->rect.top(), ids.back().item->rect.top());
        EXPECT_GT(balance.front().item->rect.top(), closing.front().item->rect.top());
        // Without the setting the same layout lets the child's row or the caption stand apart somewhere.
        ClosingRowsReport loose(db, false);
        loose.Run();
        if (itemsOf(loose, "lblBalance").front().page != itemsOf(loose, "txtID").back().page) ++moved;
    }
    EXPECT_GT(moved, 0) << "the row counts put the closing rows at a page's end";
}

TEST(ReportGroups, MoneyColumnsAndTheirTotalsPrintFromTheirExactValueBeyondADoublesFifteenDigits)
{
    ItemsDatabase db(2);
    db.connection.Execute("UPDATE Items SET Cost = ? WHERE ID = 1",
                          {QVariant::fromValue(vb::Currency::fromString("-126414282001.9748"))});
    db.connection.Execute("UPDATE Items SET Cost = ? WHERE ID = 2",
                          {QVariant::fromValue(vb::Currency::fromString("-100000000000.0001"))});
    ItemsReport r;
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    r.Run();
    EXPECT_EQ(textsOf(r, "txtCost"), (QStringList{"-$126,414,282,001.97", "-$100,000,000,000.00"}));
    EXPECT_EQ(textsOf(r, "txtTotal"), QStringList{"-$226,414,282,001.97"});
    EXPECT_EQ(textsOf(r, "txtCount"), QStringList{"2"});
}
