// Texts keep inside their boxes: a text too wide prints smaller, down to a readable floor, then cut with a
// mark, while a figure is never cut: it goes on getting smaller below the floor; a long word in a growing box breaks inside the word; everything that fits prints as laid out.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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

TEST(ReportFitting, ATextTooWideForItsBoxPrintsSmallerThenCutWithAMarkAFigureWholeNeverOutsideTheBox)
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
        {"$123,456,789,012,345.00", 810, Alignment::Right, 5.5, 0.5, false}, // a figure goes below the floor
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

TEST(ReportFitting, FiguresOfEveryKindPrintWholeOnOneLineInsideTheirBoxEvenWhereTheBoxGrowsOrWraps)
{
    struct Case {
        const char* text;
        int width;
        bool grows;
    };
    const Case cases[] = {
        {"20217", 360, false},                  // a five-digit ID in a box for four
        {"-1,027,637,123", 810, false},          // a negative ten-digit balance in a year column
        {"-98,765,432,109", 810, false},
        {"$123,456,789,012.34", 1080, false},    // a twelve-digit amount
        {"10,000,000.00%", 810, false},          // a percent
        {"($12,345,678,901.25)", 810, true},     // a growing box never breaks a figure over lines
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        OneField f(QString::fromLatin1(k.text), k.width, Alignment::Right, k.grows);
        const auto items = f.items();
        ASSERT_EQ(items.size(), 1u);
        const PageItem& it = *items.front().item;
        EXPECT_EQ(it.text, QString::fromLatin1(k.text));
        EXPECT_TRUE(it.whole.isEmpty());
        EXPECT_LT(it.font().pixelSize(), 120) << "below the 6 pt floor";
        expectInside(it);
        EXPECT_DOUBLE_EQ(it.rect.top(), 0 + f.r.pageSettings.topMargin);
    }
    // A figure in a tall box that wraps its texts stays on one line too.
    Report tall(LayoutDescription{QStringLiteral("rptTall"), 10080, {
        section(SectionKind::ReportHeader, "ReportHeader", 810,
                {field("txtFig", 1000, 0, 600, 810).withText("-12,345,678,901"), label("lblWords", 2000, 0, 600, 810,
                                                                                       "Words that wrap here")}),
        section(SectionKind::Detail, "Detail", 0)}});
    tall.Run();
    EXPECT_EQ(textsOf(tall, "txtFig"), QStringList{"-12,345,678,901"});
    EXPECT_GT(textsOf(tall, "lblWords").size(), 1);
}

TEST(ReportFitting, AFigureIsDigitsWithTheMarksNumberPatternsPrint)
{
    for (const char* figure : {"0", "2011", "20217", "1,250", "-1,027,637,123", "$1,000,000,000.00", "-$5.00",
                               "$-5.00", "($12.50)", "12.5%", "-0.35%", "1234.", " 42 ", "+3"})
        EXPECT_TRUE(isFigure(QString::fromLatin1(figure))) << figure;
    for (const char* text : {"", "-", "$", "%", "Year 2011", "12/31/2011", "Phase 2", "1,250 units", "(12.50",
                             "12.5.3", "YEAR", "Page 1 of ", "$1,2a"})
        EXPECT_FALSE(isFigure(QString::fromLatin1(text))) << text;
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

namespace {

// A word-wrapping field that does not grow, `height` twips high, in the report header, with a label
// standing right below it.
struct BoxOfLines {
    BoxOfLines(const QString& text, int boxHeight, double points) : height(boxHeight)
    {
        r = std::make_unique<Report>(LayoutDescription{QStringLiteral("rptBox"), 10080, {
            section(SectionKind::ReportHeader, "ReportHeader", height + 270,
                    {field("txtNote", 1000, 0, 2880, height, {}, points).withText(text),
                     label("lblBelow", 1000, height, 2880, 270, QStringLiteral("Below"))}),
            section(SectionKind::Detail, "Detail", 0)}});
        r->Run();
        top = r->pageSettings.topMargin;
    }
    std::vector<Placed> items() const { return itemsOf(*r, "txtNote"); }
    std::unique_ptr<Report> r;
    int height = 0;
    double top = 0;
};

const QString kSentence = QStringLiteral("The pool deck pavers settle near the drains and want resetting.");

} // namespace

TEST(ReportFitting, AWrappingBoxThatDoesNotGrowPrintsALongTextSmallerThenCutNeverBelowItsBottom)
{
    struct Case {
        const char* what;
        QString text;
        double points; // the box's own size
        int height;    // twips; 0: three lines of its own size
        enum { AsLaidOut, Smaller, Cut } expect;
    };
    const QString two = kSentence + u' ' + kSentence;
    const Case cases[] = {
        {"fewer lines than the box holds", kSentence, 10, 0, Case::AsLaidOut},
        // Two lines of 12 pt in the 540 twips the report headers were drawn for.
        {"header of two lines", QStringLiteral("Harbor Point\nFY2011 Monthly Dues"), 12, 540, Case::AsLaidOut},
        {"a line more than the box holds", two, 10, 0, Case::Smaller},
        {"eight lines in a box of three", two + u' ' + two, 10, 0, Case::Cut},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Font font;
        font.size = k.points;
        const QFontMetricsF& own = reportMetrics(font);
        const int height = k.height ? k.height : int(std::ceil(3 * own.lineSpacing()));
        const size_t ownLines = breakLines(k.text, own, 2880, true).size();
        if (k.expect == Case::AsLaidOut) ASSERT_LE(ownLines, size_t(std::lround(height / own.lineSpacing())));
        else ASSERT_GE(ownLines, k.expect == Case::Cut ? 8u : 4u);

        BoxOfLines box(k.text, height, k.points);
        const auto items = box.items();
        ASSERT_FALSE(items.empty());
        QStringList printed;
        for (const Placed& p : items) printed << p.item->text;
        const QString joined = printed.join(u' ');
        const double bottom = box.top + height;
        const QFontMetricsF& used = reportMetrics(items.front().item->font());
        const double points = items.front().item->font().pixelSize() / 20.0;

        // The first line stands on the baseline of the box's own size, whatever size it prints in; the
        // next ones follow a line of the size used apart.
        EXPECT_NEAR(items.front().item->origin.y(), box.top + own.ascent(), 0.01);
        for (size_t n = 1; n < items.size(); ++n)
            EXPECT_NEAR(items[n].item->origin.y() - items[n - 1].item->origin.y(), used.lineSpacing(), 0.01);
        for (const Placed& p : items) {
            const PageItem& it = *p.item;
            SCOPED_TRACE(it.text.toStdString());
            expectInside(it);
            EXPECT_EQ(it.font(), items.front().item->font());
            EXPECT_GE(it.rect.top(), box.top - 0.01);
            if (k.expect != Case::AsLaidOut) {
                EXPECT_LE(it.rect.bottom(), bottom + 0.01);
            }
        }
        switch (k.expect) {
        case Case::AsLaidOut:
            EXPECT_EQ(points, k.points);
            EXPECT_EQ(joined, QString(k.text).replace(u'\n', u' '));
            break;
        case Case::Smaller:
            EXPECT_LT(points, k.points);
            EXPECT_GE(points, 6);
            EXPECT_EQ(joined, k.text);
            break;
        case Case::Cut:
            EXPECT_EQ(points, 6);
            EXPECT_TRUE(joined.endsWith(QChar(0x2026)));
            EXPECT_TRUE(k.text.startsWith(joined.chopped(1))) << joined.toStdString();
            EXPECT_EQ(joined.count(QChar(0x2026)), 1);
            break;
        }
        // The control below prints where it stands, clear of the box's lines.
        const auto below = itemsOf(*box.r, "lblBelow");
        ASSERT_EQ(below.size(), 1u);
        EXPECT_DOUBLE_EQ(below.front().item->rect.top(), bottom);
        if (k.expect != Case::AsLaidOut) {
            EXPECT_LE(items.back().item->origin.y() + used.descent(), below.front().item->rect.top() + 0.01);
        }
    }
}
