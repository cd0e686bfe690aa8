// The report engine's pagination as data: where each section instance lands, page by page.
#include "ReportFixture.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

std::unique_ptr<ItemsReport> itemsReport(const ItemsDatabase& db)
{
    auto r = std::make_unique<ItemsReport>();
    r->dataControl().setConnection(db.connection);
    r->dataControl().setSource("SELECT ID, Grp, Name, Cost, Note FROM Items ORDER BY ID");
    return r;
}

} // namespace

// Letter paper, 1-inch margins, a 510-twip page footer: the body runs from 1440 to 13890. Page 1 holds
// the report header (720), the band (360) and 42 rows; later pages the band and 44 rows.
TEST(ReportLayout, DetailRowsFlowOverPagesUnderARepeatedBandWithPageNumbersAndTotals)
{
    ItemsDatabase db(100);
    auto r = itemsReport(db);
    r->Run();
    ASSERT_EQ(r->pages().size(), 3u);

    const auto ids = itemsOf(*r, "txtID");
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(ids[0].page, 1);
    EXPECT_DOUBLE_EQ(ids[0].item->rect.top(), 1440 + 720 + 360);
    EXPECT_DOUBLE_EQ(ids[0].item->rect.left(), 1440);
    EXPECT_NEAR(ids[0].item->origin.x() + QFontMetricsF(ids[0].item->font()).horizontalAdvance("1"), 1440 + 900, 1);
    EXPECT_EQ(ids[41].page, 1);
    EXPECT_DOUBLE_EQ(ids[41].item->rect.top(), 2520 + 41 * 270);
    // Row 43 does not fit above the footer: it opens page 2 under the repeated band.
    EXPECT_EQ(ids[42].page, 2);
    EXPECT_DOUBLE_EQ(ids[42].item->rect.top(), 1440 + 360);
    EXPECT_EQ(ids[86].page, 3);
    EXPECT_EQ(ids[99].item->text, "100");

    const auto bands = itemsOf(*r, "lblHeadCost");
    ASSERT_EQ(bands.size(), 3u);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(bands[size_t(p)].page, p + 1);
    EXPECT_DOUBLE_EQ(bands[1].item->rect.top(), 1440 + 90);

    EXPECT_EQ(textsOf(*r, "lblPageNumber"), QStringList({"Page 1 of ", "Page 2 of ", "Page 3 of "}));
    EXPECT_EQ(textsOf(*r, "txtPageCount"), QStringList({"3", "3", "3"}));
    for (const Placed& l : itemsOf(*r, "Line6")) EXPECT_DOUBLE_EQ(l.item->p1().y(), 15840 - 1440 - 510 + 90);
    EXPECT_EQ(textsOf(*r, "txtCost").first(), "$1.25");
    EXPECT_EQ(textsOf(*r, "txtCount"), QStringList({"100"}));
    EXPECT_EQ(textsOf(*r, "txtTotal"), QStringList({"$5,075.00"})); // 5050 + 100 x 0.25, exact
    EXPECT_EQ(itemsOf(*r, "txtTotal").front().page, 3);
    EXPECT_EQ(textsOf(*r, "lblTitle"), QStringList({"Items"}));
}

TEST(ReportLayout, BandRepeatsOnALastPageThatHoldsOnlyTheReportFooter)
{
    ItemsDatabase db(42); // fills page 1 exactly; the report footer moves on
    auto r = itemsReport(db);
    r->Run();
    ASSERT_EQ(r->pages().size(), 2u);
    EXPECT_EQ(pageTexts(*r, 2), QStringList({"ID", "Name", "Cost", "42", "Items counted", "$913.50", "Page 2 of ", "2"}));
    EXPECT_DOUBLE_EQ(itemsOf(*r, "txtCount").front().item->rect.top(), 1440 + 360 + 90);
}

TEST(ReportLayout, HookChangesPrintAtOnceAndUnboundValuesPersist)
{
    ItemsDatabase db(6);
    LayoutDescription layout = itemsLayout();
    layout.sections[3].controls.push_back(field("txtRunning", 5000, 0, 1000, 270));
    ItemsReport r(layout);
    r.dataControl().setConnection(db.connection);
    r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
    int rows = 0;
    r.onFormat("Detail", [&] {
        ++rows;
        Control& cost = r.control("txtCost");
        const bool odd = r.control("txtID").value().toInt() % 2 == 1;
        cost.foreColor = odd ? 255 : 0;
        if (r.control("txtID").value().toInt() == 4) r.control("txtName").setText("changed");
        Control& running = r.control("txtRunning");
        if (odd) running.setValue(running.value().toInt() + 10); // even rows print what the last odd row left
    });
    r.Run();
    EXPECT_EQ(rows, 6);
    const auto costs = itemsOf(r, "txtCost");
    ASSERT_EQ(costs.size(), 6u);
    EXPECT_EQ(costs[0].item->color, QColor(255, 0, 0));
    EXPECT_EQ(costs[1].item->color, QColor(0, 0, 0));
    EXPECT_EQ(textsOf(r, "txtName")[3], "changed");
    EXPECT_EQ(textsOf(r, "txtRunning"), QStringList({"10", "10", "20", "20", "30", "30"}));
}

TEST(ReportLayout, LayoutClosedInItsStartEventPrintsNothing)
{
    struct Closing : ItemsReport {
        void ReportStart() override { Close(); }
    } r;
    int formats = 0;
    r.onFormat("ReportHeader", [&] { ++formats; });
    r.Run(); // no data control query is read either
    EXPECT_TRUE(r.pages().empty());
    EXPECT_EQ(formats, 0);
}
