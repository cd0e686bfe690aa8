// Sub-reports: children made in their parent's format hooks, nested four deep, flowing over pages with
// their own repeated band, pushing down what follows them; a hidden sub-report runs nothing.
#include "ReportFixture.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

// Level n (1 to 4): a report header "Level n"; levels 1 to 3 have a detail with sub-report control "Sub"
// at left 200 and a label "After n" under it; level 4 lists the items under its own repeated band.
class Level : public Report {
public:
    Level(int level, const ItemsDatabase& db, std::vector<QString>& started)
        : Report(describe(level)), m_level(level), m_db(db), m_started(started)
    {
        if (level < 4) {
            onFormat("Detail", [this] {
                control("Sub").report = std::make_shared<Level>(m_level + 1, m_db, m_started);
            });
        } else {
            dataControl().setConnection(db.connection);
            dataControl().setSource("SELECT * FROM Items ORDER BY ID");
        }
    }
    void ReportStart() override { m_started.push_back(Name()); }

private:
    static LayoutDescription describe(int level)
    {
        const QString n = QString::number(level);
        LayoutDescription l{"level" + n, 9000, {report::section(SectionKind::ReportHeader, "ReportHeader", 300,
                                                        {label("lblLevel" + n, 0, 0, 3000, 270, "Level " + n)})}};
        if (level < 4) {
            l.sections.push_back(report::section(SectionKind::Detail, "Detail", 700,
                                         {subReport("Sub", 200, 100, 8000, 270),
                                          label("lblAfter" + n, 0, 400, 3000, 270, "After " + n)}));
        } else {
            l.sections.push_back(report::section(SectionKind::GroupHeader, "Band", 270,
                                         {label("lblBand", 0, 0, 3000, 270, "Band")}).repeated());
            l.sections.push_back(report::section(SectionKind::Detail, "Detail", 270,
                                         {field("txtName", 0, 0, 3000, 270, "Name"), report::dataControl()}));
            l.sections.push_back(report::section(SectionKind::GroupFooter, "BandFooter", 0));
            l.sections.push_back(report::section(SectionKind::ReportFooter, "ReportFooter", 270,
                                         {field("txtCount", 0, 0, 3000, 270, "ID").grandTotal(SummaryFunction::Count)}));
        }
        return l;
    }
    int m_level;
    const ItemsDatabase& m_db;
    std::vector<QString>& m_started;
};

} // namespace

TEST(ReportSubReports, FourLevelsNestInsideEachOtherAndFlowOverPages)
{
    ItemsDatabase db(80);
    std::vector<QString> started;
    Level root(1, db, started);
    root.Run();
    EXPECT_EQ(started, (std::vector<QString>{"level1", "level2", "level3", "level4"}));

    // Each level stands 200 twips right of its parent and starts 100 below its control's section.
    const auto l1 = itemsOf(root, "lblLevel1"), l4 = itemsOf(root, "lblLevel4");
    ASSERT_EQ(l4.size(), 1u);
    EXPECT_DOUBLE_EQ(l4[0].item->rect.left(), 1440 + 600);
    EXPECT_DOUBLE_EQ(l4[0].item->rect.top(), 1440 + 3 * (300 + 100));
    const auto names = itemsOf(root, "txtName");
    ASSERT_EQ(names.size(), 80u);
    EXPECT_DOUBLE_EQ(names[0].item->rect.top(), 1440 + 1200 + 300 + 270);

    // The child's rows run over to page 2, where its band repeats at the top.
    ASSERT_EQ(root.pages().size(), 2u);
    const auto bands = itemsOf(root, "lblBand");
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1].page, 2);
    EXPECT_DOUBLE_EQ(bands[1].item->rect.top(), 1440);
    EXPECT_DOUBLE_EQ(bands[1].item->rect.left(), 1440 + 600);
    const auto onPage2 = std::find_if(names.begin(), names.end(), [](const Placed& p) { return p.page == 2; });
    ASSERT_NE(onPage2, names.end());
    EXPECT_DOUBLE_EQ(onPage2->item->rect.top(), 1440 + 270);

    // What follows a sub-report in its section moves below the child's content, level by level.
    const auto count = itemsOf(root, "txtCount");
    ASSERT_EQ(textsOf(root, "txtCount"), QStringList({"80"}));
    const double childEnd = count[0].item->rect.top() + 270;
    const auto after3 = itemsOf(root, "lblAfter3");
    ASSERT_EQ(after3.size(), 1u);
    EXPECT_EQ(after3[0].page, 2);
    EXPECT_DOUBLE_EQ(after3[0].item->rect.top(), childEnd + (400 - 370));
    EXPECT_DOUBLE_EQ(itemsOf(root, "lblAfter2")[0].item->rect.top(), childEnd + 300 + 30 + 30);
    EXPECT_DOUBLE_EQ(itemsOf(root, "lblAfter1")[0].item->rect.top(), childEnd + 300 + 30 + 300 + 30 + 30);
    EXPECT_EQ(l1[0].page, 1);
}

TEST(ReportSubReports, AHiddenSubReportControlDoesNotRunItsChild)
{
    ItemsDatabase db(3);
    std::vector<QString> started;
    Level root(1, db, started);
    root.onFormat("Detail", [&] {
        root.control("Sub").report = std::make_shared<Level>(2, db, started);
        root.control("Sub").visible = false;
    });
    root.Run();
    EXPECT_EQ(started, std::vector<QString>{"level1"});
    EXPECT_TRUE(itemsOf(root, "lblLevel2").empty());
    // The hidden control keeps its place: what follows it stays where the layout put it.
    EXPECT_DOUBLE_EQ(itemsOf(root, "lblAfter1")[0].item->rect.top(), 1440 + 300 + 400);
}

TEST(ReportSubReports, AChildClosedInItsStartEventLeavesItsSpaceEmpty)
{
    ItemsDatabase db(3);
    std::vector<QString> started;
    struct Closing : Report {
        Closing() : Report({"closing", 3000, {report::section(SectionKind::ReportHeader, "ReportHeader", 300,
                                                       {label("lblClosed", 0, 0, 3000, 270, "never")})}}) {}
        void ReportStart() override { Close(); }
    };
    Level root(1, db, started);
    root.onFormat("Detail", [&] { root.control("Sub").report = std::make_shared<Closing>(); });
    root.Run();
    EXPECT_TRUE(itemsOf(root, "lblClosed").empty());
    EXPECT_DOUBLE_EQ(itemsOf(root, "lblAfter1")[0].item->rect.top(), 1440 + 300 + 400 - 270);
}

TEST(ReportSubReports, ABlockThatPrintsNothingStartsNoPageOfItsOwn)
{
    // The report header, then two blocks, each after a page break: the first closes itself, the second
    // prints its line. The space between the blocks is no content.
    struct Child : Report {
        explicit Child(bool closes)
            : Report({"child", 3000, {report::section(SectionKind::ReportHeader, "ReportHeader", 300,
                                                      {label("lblChild", 0, 0, 3000, 270, "Second block")})}}),
              m_closes(closes) {}
        void ReportStart() override { if (m_closes) Close(); }
        bool m_closes;
    };
    Report root(LayoutDescription{"root", 9000, {
        report::section(SectionKind::ReportHeader, "ReportHeader", 300, {label("lblTitle", 0, 0, 3000, 270, "Title")}),
        report::section(SectionKind::Detail, "Detail", 0),
        report::section(SectionKind::PageFooter, "PageFooter", 300, {label("lblFoot", 0, 0, 3000, 270, "Footer")}),
        report::section(SectionKind::ReportFooter, "ReportFooter", 1000,
                        {pageBreak("Break1", 0), subReport("First", 0, 90, 3000, 270), pageBreak("Break2", 450),
                         subReport("Second", 0, 540, 3000, 270)})}});
    root.onFormat("ReportFooter", [&] {
        root.control("First").report = std::make_shared<Child>(true);
        root.control("Second").report = std::make_shared<Child>(false);
    });
    root.Run();
    ASSERT_EQ(root.pages().size(), 2u);
    EXPECT_EQ(pageTexts(root, 1), QStringList({"Title", "Footer"}));
    EXPECT_EQ(pageTexts(root, 2), QStringList({"Second block", "Footer"}));
}
