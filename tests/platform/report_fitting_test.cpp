// Texts keep inside their boxes: a figure too wide prints smaller, down to a readable floor, then cut with a
// mark; a long word in a growing box breaks inside the word; everything that fits prints as laid out.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <gtest/gtest.h>

using namespace report;
using namespace report_test;

namespace {

// One unbound field of `width` twips at 10 pt in the report header, printing `text`.
struct OneField {
    OneField(const QString& text, int width, Alignment alignment, bool grows = false)
        : r(LayoutDescription{QStringLiteral("rptFit"), 10080, {
              section(SectionKind::ReportHeader, "ReportHeader", 270,
                      {field("txtFig", 1000, 0, width, 270).withText(text)}),
              section(SectionKind::Detail, "Detail", 0)}})
    {
        Control& c = r.control("txtFig");
        c.alignment = alignment;
        c.canGrow = grows;
        r.Run();
    }
    std::vector<Placed> items() const { return itemsOf(r, "txtFig"); }
    Report r;
};

double widthOf(const PageItem& it)
{
    return reportMetrics(it.font()).horizontalAdvance(it.text);
}

// The text of an item lies inside its box.
void expectInside(const PageItem& it)
{
    EXPECT_GE(it.origin.x(), it.rect.left() - 0.01) << it.text.toStdString();
    EXPECT_LE(it.origin.x() + widthOf(it), it.rect.right() + 0.01) << it.text.toStdString();
}

} // namespace

TEST(ReportFitting, AFigureTooWideForItsBoxPrintsSmallerThenCutWithAMarkNeverOutsideTheBox)
{
    struct Case {
        const char* text;
        int width;
        Alignment alignment;
        double atMost, atLeast; // the size it prints at, in points
        bool cut;
    };
    const Case cases[] = {
        {"$1,234", 810, Alignment::Right, 10, 10, false},            // fits: as laid out
        {"$12,440,886", 810, Alignment::Right, 9.5, 7, false},       // ten characters and more
        {"$-112,440,886", 810, Alignment::Right, 9, 6, false},
        {"12,345%", 720, Alignment::Right, 9.5, 7, false},           // percent funded of 10,000% and more
        {"Centred caption text", 1400, Alignment::Center, 9.5, 6, false},
        {"$123,456,789,012,345.00", 810, Alignment::Right, 6, 6, true}, // beyond the floor
        {"Supercalifragilisticexpialidocious", 900, Alignment::Left, 6, 6, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        OneField f(QString::fromLatin1(k.text), k.width, k.alignment);
        const auto items = f.items();
        ASSERT_EQ(items.size(), 1u);
        const PageItem& it = *items.front().item;
        const double points = it.font().pixelSize() / 20.0;
        EXPECT_LE(points, k.atMost);
        EXPECT_GE(points, k.atLeast);
        expectInside(it);
        EXPECT_EQ(it.text.endsWith(QChar(0x2026)), k.cut);
        if (!k.cut) EXPECT_EQ(it.text, QString::fromLatin1(k.text));
        else EXPECT_TRUE(QString::fromLatin1(k.text).startsWith(it.text.chopped(1)));
        // A smaller size keeps the baseline and the line's box of the field's own size.
        EXPECT_DOUBLE_EQ(it.rect.top(), 0 + f.r.pageSettings.topMargin);
        EXPECT_DOUBLE_EQ(it.origin.y() - it.rect.top(), reportMetrics(reportFont(Font{})).ascent());
        if (k.alignment == Alignment::Right) {
            EXPECT_NEAR(it.origin.x() + widthOf(it), it.rect.right(), 0.01);
        }
    }
}

TEST(ReportFitting, ALongWordInAGrowingBoxBreaksInsideTheWordAndTheSectionGrows)
{
    const QString word = QStringLiteral("Elevator-modernisation-and-cab-refurbishment-programme");
    OneField f(QStringLiteral("Replace ") + word + QStringLiteral(" now"), 1800, Alignment::Left, true);
    const auto items = f.items();
    ASSERT_GE(items.size(), 3u);
    QString joined;
    for (const Placed& p : items) {
        expectInside(*p.item);
        EXPECT_EQ(p.item->font().pixelSize(), 200); // no smaller size in a box that grows
        joined += p.item->text;
    }
    EXPECT_EQ(items.front().item->text, QStringLiteral("Replace"));
    // Every character is kept, in order; only the blanks at the breaks are dropped.
    EXPECT_EQ(joined, QString(QStringLiteral("Replace") + word + QStringLiteral("now")).remove(u' '));
    for (size_t k = 1; k < items.size(); ++k)
        EXPECT_GT(items[k].item->rect.top(), items[k - 1].item->rect.top());
}

TEST(ReportFitting, BreakingAWordAtEachCharacterWhenEvenOneBarelyFitsStillEnds)
{
    const QFont font = reportFont(Font{});
    const auto lines = breakLines(QStringLiteral("WWWW"), font, 50, true, true); // narrower than one "W"
    ASSERT_EQ(lines.size(), 4u);
    for (const TextLine& l : lines) EXPECT_EQ(l.text, QStringLiteral("W"));
    EXPECT_TRUE(breakLines(QStringLiteral(""), font, 50, true, true).front().text.isEmpty());
}
