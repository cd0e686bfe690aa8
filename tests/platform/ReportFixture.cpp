/*
 * Builds what report tests share: a filled scratch database, a layout with a report class for it,
 * and look-ups that flatten a laid-out report into lists a test can compare. textsOf reads its
 * texts through itemsOf and so keeps page order, whereas pageTexts sorts one page by position. The
 * look-ups point into the report's own pages, so a Placed is good only while that report lives and
 * its pages stay unchanged.
 */
#include "ReportFixture.h"

#include "platform/db/Transaction.h"
#include "platform/vb/Format.h"

#include <QDir>
#include <algorithm>

namespace report_test {

using namespace report;

// groupSize must not be zero, since it divides. With 5 to a group, rows 1 to 5 get (i - 1) / 5 + 1
// = 1 and row 6 starts group 2.
ItemsDatabase::ItemsDatabase(int rows, int groupSize)
{
    connection = scratch.open();
    connection.Execute("CREATE TABLE Items (ID LONG PRIMARY KEY, Grp LONG, Name TEXT(50), Cost CURRENCY, Note TEXT(20))");
    // One transaction around the loop spares SQLite a commit for each row.
    connection.BeginTrans();
    for (int i = 1; i <= rows; ++i)
        connection.Execute("INSERT INTO Items (ID, Grp, Name, Cost, Note) VALUES (?, ?, ?, ?, ?)",
                           {i, (i - 1) / groupSize + 1, QStringLiteral("Item %1").arg(i), i + 0.25,
                            i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i))});
    connection.CommitTrans();
}

std::vector<Placed> itemsOf(const Report& r, const QString& control)
{
    std::vector<Placed> out;
    for (size_t p = 0; p < r.pages().size(); ++p)
        for (const PageItem& it : r.pages()[p].items)
            if (it.control() == control) out.push_back({int(p + 1), &it});
    return out;
}

QStringList textsOf(const Report& r, const QString& control)
{
    QStringList out;
    for (const Placed& p : itemsOf(r, control)) out << p.item->text;
    return out;
}

QStringList pageTexts(const Report& r, int page)
{
    std::vector<const PageItem*> items;
    for (const PageItem& it : r.pages().at(size_t(page - 1)).items)
        if (it.kind == PageItem::Kind::Text) items.push_back(&it);
    // Tops are compared exactly, so the smallest difference in height makes another row. Texts
    // equal in both keys stay in the page's own order.
    std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->origin.x() < b->origin.x();
    });
    QStringList out;
    for (const PageItem* it : items) out << it->text;
    return out;
}

LayoutDescription itemsLayout()
{
    // Headings, detail fields and totals repeat the same left edges and widths so that the columns
    // line up; the cost column ends at 8730 + 1350 = 10080, the layout's width. In the page
    // footer, 4230 + 1260 = 5490 puts the page count right behind the page number.
    return {QStringLiteral("rptItems"), 10080, {
        section(SectionKind::ReportHeader, "ReportHeader", 720,
                {label("lblTitle", 0, 0, 10080, 540, "Items", 14.5).bold().center()}),
        section(SectionKind::PageHeader, "PageHeader", 0).hidden(),
        section(SectionKind::GroupHeader, "GroupPageHeader", 360,
                {label("lblHeadID", 0, 90, 900, 270, "ID", 8.5).bold().right(),
                 label("lblHeadName", 1350, 90, 3330, 270, "Name", 8.5).bold(),
                 label("lblHeadCost", 8730, 90, 1350, 270, "Cost", 8.5).bold().right()}).repeated(),
        section(SectionKind::Detail, "Detail", 270,
                {field("txtID", 0, 0, 900, 270, "ID", 8).right(),
                 field("txtName", 1350, 0, 3330, 270, "Name", 8),
                 field("txtCost", 8730, 0, 1350, 270, "Cost", 8).format("$#,##0.00").right(),
                 dataControl()}),
        section(SectionKind::GroupFooter, "GroupPageFooter", 0).hidden(),
        section(SectionKind::PageFooter, "PageFooter", 510,
                {line("Line6", 0, 90, 10080, 90),
                 label("lblPageNumber", 4230, 180, 1260, 270, "lblPageNumber", 8).right(),
                 field("txtPageCount", 5490, 180, 540, 270, {}, 8).pageCount()}),
        section(SectionKind::ReportFooter, "ReportFooter", 360,
                {field("txtCount", 0, 90, 900, 270, "ID", 8).grandTotal(SummaryFunction::Count).right(),
                 label("lblCount", 1350, 90, 3000, 270, "Items counted", 8),
                 field("txtTotal", 8730, 90, 1350, 270, "Cost", 8).grandTotal().format("$#,##0.00").right()})}};
}

ItemsReport::ItemsReport(LayoutDescription layout) : Report(std::move(layout))
{
    // The caption set in the layout is only a placeholder, replaced here when the footer is
    // formatted and the page number is known. Page 1234 gives "Page 1,234 of ", and txtPageCount
    // supplies the rest.
    onFormat("PageFooter", [this] {
        control("lblPageNumber").caption = "Page " + vb::Format(pageNumber(), "#,##0") + " of ";
    });
}

QString outputFolder()
{
    const QString dir = QStringLiteral(RS_TEST_BUILD_DIR "/test-output/report");
    QDir().mkpath(dir);
    return dir;
}

} // namespace report_test
