// What a section's controls put on the page: texts fitted to their boxes, lines, boxes and pictures, and the
// shared styles of their items.
#include "platform/report/LayoutFrame.h"

#include "platform/report/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

bool sameFont(const Font& a, const Font& b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.name == b.name;
}

} // namespace

double Paginator::grownHeight(const Section& s)
{
    double h = s.height;
    for (const Control& c : s.controls) {
        if (c.kind != ControlKind::Field || !c.visible || !c.canGrow) continue;
        const ControlStyle& cs = styleOf(c, s.name);
        const QString text = c.printedText();
        if (isFigure(text)) continue; // one line, always
        const auto lines = breakLines(text, *cs.metrics, c.width, c.wordWrap, c.wordWrap);
        h = std::max(h, c.top + lines.size() * cs.lineSpacing);
    }
    return h;
}

const Paginator::ControlStyle& Paginator::styleOf(const Control& c, const QString& sectionName)
{
    ControlStyle& cs = m_styles[&c];
    if (cs.style && cs.kind == c.kind && sameFont(cs.font, c.font) && cs.style->control == c.name
        && cs.style->section == sectionName && cs.style->lineWidth == c.lineWidth)
        return cs;
    buildStyle(cs, c, sectionName, c.font);
    return cs;
}

const Paginator::ControlStyle& Paginator::smallerStyleOf(const Control& c, const QString& sectionName, int halfPoints)
{
    Font font = c.font;
    font.size = halfPoints / 2.0;
    ControlStyle& cs = m_smallerStyles[{&c, halfPoints}];
    if (cs.style && cs.kind == c.kind && sameFont(cs.font, font) && cs.style->control == c.name
        && cs.style->section == sectionName && cs.style->lineWidth == c.lineWidth)
        return cs;
    buildStyle(cs, c, sectionName, font);
    return cs;
}

void Paginator::buildStyle(ControlStyle& cs, const Control& c, const QString& sectionName, const Font& font)
{
    auto style = std::make_shared<ItemStyle>();
    style->control = c.name;
    style->section = sectionName;
    style->lineWidth = c.lineWidth;
    if (c.kind == ControlKind::Label || c.kind == ControlKind::Field) {
        style->font = reportFont(font);
        cs.metrics = &reportMetrics(font);
        cs.lineSpacing = cs.metrics->lineSpacing();
        cs.ascent = cs.metrics->ascent();
    }
    cs.kind = c.kind;
    cs.font = font;
    cs.style = std::move(style);
}

void Paginator::placeStatic(Frame& f, Section& s, std::span<const Control* const> controls, double y0,
                            int localTop, std::vector<PageItem>& out)
{
    const double x = f.x;
    const double y = y0 - localTop;
    for (const Control* c : controls) {
        switch (c->kind) {
        case ControlKind::Label:
        case ControlKind::Field:
            placeText(*c, s.name, x, y, c->height, out, c->summaryKind == SummaryKind::PageCount);
            break;
        case ControlKind::Line: {
            // Lines are few: each gets its own shared part, holding its second end.
            auto style = std::make_shared<ItemStyle>(*styleOf(*c, s.name).style);
            style->lineEnd = QPointF(x + c->x2, y + c->y2);
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Line;
            it.origin = QPointF(x + c->x1, y + c->y1);
            it.rect = QRectF(it.origin, style->lineEnd).normalized();
            it.color = vb::ColorFromOle(c->foreColor);
            it.style = std::move(style);
            break;
        }
        case ControlKind::Shape: {
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Box;
            it.style = styleOf(*c, s.name).style;
            it.rect = QRectF(x + c->left, y + c->top, c->width, c->height);
            it.color = vb::ColorFromOle(c->foreColor);
            break;
        }
        case ControlKind::Image: {
            if (c->picture.isNull()) break;
            const QRectF box(x + c->left, y + c->top, c->width, c->height);
            // Pixels at the picture's own resolution (96 dpi when it names none).
            const double dpmX = c->picture.dotsPerMeterX() > 0 ? c->picture.dotsPerMeterX() : 3780;
            const double dpmY = c->picture.dotsPerMeterY() > 0 ? c->picture.dotsPerMeterY() : 3780;
            QSizeF natural(c->picture.width() * 1440.0 / (dpmX * 0.0254), c->picture.height() * 1440.0 / (dpmY * 0.0254));
            QRectF source(QPointF(0, 0), QSizeF(c->picture.size()));
            QSizeF size = natural;
            if (c->sizeMode == SizeMode::Stretch) size = box.size();
            else if (c->sizeMode == SizeMode::Zoom) size = natural.scaled(box.size(), Qt::KeepAspectRatio);
            else {
                // Clip: the part of the picture that the box holds.
                size = QSizeF(std::min(natural.width(), box.width()), std::min(natural.height(), box.height()));
                source.setSize(QSizeF(source.width() * size.width() / natural.width(),
                                      source.height() * size.height() / natural.height()));
            }
            double dx = 0, dy = 0;
            const double freeX = box.width() - size.width(), freeY = box.height() - size.height();
            switch (c->pictureAlignment) {
            case PictureAlignment::TopLeft: break;
            case PictureAlignment::TopRight: dx = freeX; break;
            case PictureAlignment::Center: dx = freeX / 2; dy = freeY / 2; break;
            case PictureAlignment::BottomLeft: dy = freeY; break;
            case PictureAlignment::BottomRight: dx = freeX; dy = freeY; break;
            }
            // Pictures are few: each gets its own shared part, holding the picture and its source.
            auto style = std::make_shared<ItemStyle>(*styleOf(*c, s.name).style);
            style->image = c->picture;
            style->imageSource = source;
            PageItem& it = out.emplace_back();
            it.kind = PageItem::Kind::Image;
            it.style = std::move(style);
            it.rect = QRectF(box.topLeft() + QPointF(dx, dy), size);
            break;
        }
        default:
            break;
        }
    }
}

namespace {
// The smallest size a text shrinks to before it is cut: still readable on paper.
constexpr int kFloorHalfPoints = 12;
// A figure is never cut: below the floor it goes on getting smaller, by half points, as far as its box
// needs (a figure too wide for its box at the floor is a rare outlier; whole and small beats cut).
constexpr int kFigureFloorHalfPoints = 1;
// The space a one-line text leaves inside its box's edge (1.5 pt).
constexpr double kGap = 30;
// How far the lines of a wrapping box may reach below it at the control's own size (1 pt): the layouts
// were drawn for line spacings a little tighter than the installed faces', so that two 12 pt lines fill a
// box of 540 twips; texts drawn that way print as they always have.
constexpr double kOwnSizeSlack = 20;
// What ends a text cut at its box's edge.
const QString& cutMark()
{
    static const QString mark(QChar(0x2026));
    return mark;
}
bool fits(const std::vector<TextLine>& lines, double width)
{
    return std::all_of(lines.begin(), lines.end(), [width](const TextLine& l) { return l.width <= width + 0.01; });
}
// Cuts a line to `room` twips, ending it with the mark where the mark itself fits.
// `whole` keeps the line's text before its first cut.
void cutLine(TextLine& l, QString& whole, const QFontMetricsF& metrics, double room)
{
    if (whole.isEmpty()) whole = l.text;
    const double mark = metrics.horizontalAdvance(cutMark());
    if (mark <= room) {
        l = fittingStart(l.text, metrics, room - mark);
        l.text += cutMark();
        l.width += mark;
    } else {
        l = fittingStart(l.text, metrics, room);
    }
}
// The lines that print something: blank lines at the end take no room.
size_t printedLines(const std::vector<TextLine>& lines)
{
    size_t n = lines.size();
    while (n > 0 && lines[n - 1].text.isEmpty()) --n;
    return n;
}
} // namespace

void Paginator::placeText(const Control& c, const QString& sectionName, double x, double y, int height,
                          std::vector<PageItem>& out, bool countPages)
{
    const QString text = c.printedText();
    if (text.isEmpty() && !countPages) return;
    const ControlStyle& cs = styleOf(c, sectionName);
    const double lh = cs.lineSpacing;
    // A figure stays on one line, whole: never wrapped, broken or cut.
    const bool figure = isFigure(text);
    // A box of one line never wraps: a text too wide for it prints smaller, or cut, on its one line.
    const bool wrap = !figure && c.wordWrap && (c.canGrow || height >= 1.5 * lh);
    // A growing box makes room below for the rest of a word too long for its width.
    const bool breakWords = wrap && c.canGrow;
    auto lines = breakLines(text, *cs.metrics, c.width, wrap, breakWords);
    std::vector<QString> whole; // per line: its text before a cut (empty: printed whole)
    const ControlStyle* use = &cs;
    // A one-line text keeps a little space inside its box's edges, where the next box's text may start
    // or end: figures in neighbouring columns never touch. Wrapped paragraphs take the whole width.
    const double room = wrap ? c.width : std::max(c.width / 2.0, c.width - kGap);
    if (c.width > 0 && !fits(lines, room)) {
        // Smaller sizes of the same font, by half points, down to the floor; the lines keep their places.
        double widest = 0;
        for (const TextLine& l : lines) widest = std::max(widest, l.width);
        int half = std::min(int(std::ceil(c.font.size * 2)) - 1, int(std::floor(c.font.size * 2 * room / widest)));
        const int floor = figure ? kFigureFloorHalfPoints : kFloorHalfPoints;
        // (A growing box has broken its words to fit and made its room below already.)
        for (half = std::max(half, floor); !breakWords && half >= floor && half < c.font.size * 2; --half) {
            const ControlStyle& smaller = smallerStyleOf(c, sectionName, half);
            lines = breakLines(text, *smaller.metrics, room, wrap, breakWords);
            use = &smaller;
            if (fits(lines, room)) break;
        }
        // Below the floor the text is cut, and the cut shows.
        whole.assign(lines.size(), QString());
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].width > room + 0.01) cutLine(lines[k], whole[k], *use->metrics, room);
    }
    // Where the lines stand: the first on the baseline of the control's own size, level with its
    // neighbours, also in a smaller size; the next ones a line of the control's own size apart.
    double first = 0, spacing = lh, ascent = cs.ascent;
    // A wrapping box that does not grow holds the lines its height allows, never more over what stands
    // below it: a longer text prints smaller, re-wrapped at each size and spaced at that size, down to the
    // floor; there the lines that fit print and the last one shows the cut.
    if (wrap && !c.canGrow && !countPages && c.width > 0 && printedLines(lines) * lh > height + kOwnSizeSlack) {
        // The room the lines of a size leave when the first stands on the own baseline.
        const auto linesHeld = [&](const ControlStyle& s) {
            return int(std::floor((height - (cs.ascent - s.ascent)) / s.lineSpacing + 1e-9));
        };
        // A size that made the text narrow enough may hold it already, at its own spacing.
        const int from = use == &cs ? int(std::ceil(c.font.size * 2)) - 1 : int(std::lround(use->font.size * 2));
        for (int half = from; half >= kFloorHalfPoints; --half) {
            const ControlStyle& smaller = smallerStyleOf(c, sectionName, half);
            lines = breakLines(text, *smaller.metrics, room, wrap, false);
            use = &smaller;
            if (fits(lines, room) && int(printedLines(lines)) <= linesHeld(smaller)) break;
        }
        lines.resize(printedLines(lines));
        const size_t held = size_t(std::max(1, linesHeld(*use)));
        whole.assign(lines.size(), QString());
        for (size_t k = 0; k < lines.size(); ++k)
            if (lines[k].width > room + 0.01) cutLine(lines[k], whole[k], *use->metrics, room);
        if (lines.size() > held) {
            // The lines that do not print go with the last one that does, for outputs without a limit.
            QStringList rest;
            for (size_t k = held - 1; k < lines.size(); ++k) rest << (whole[k].isEmpty() ? lines[k].text : whole[k]);
            lines.resize(held);
            whole.resize(held);
            whole.back() = rest.join(u' ');
            // The last line that prints shows the cut, unless its width cut it already.
            TextLine& last = lines.back();
            const double mark = use->metrics->horizontalAdvance(cutMark());
            if (!last.text.endsWith(cutMark()) && last.width + mark <= room + 0.01) {
                last.text += cutMark();
                last.width += mark;
            } else if (!last.text.endsWith(cutMark())) {
                cutLine(last, whole.back(), *use->metrics, room);
            }
        }
        first = cs.ascent - use->ascent;
        spacing = use->lineSpacing;
        ascent = use->ascent;
    }
    const QColor color = vb::ColorFromOle(c.foreColor);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].text.isEmpty() && !countPages) continue;
        if (countPages && k == 0)
            m_pageCounts.push_back({m_pages.size() - 1, out.size(), c, x, y, sectionName});
        PageItem& it = out.emplace_back();
        it.kind = PageItem::Kind::Text;
        it.style = use->style;
        it.rect = QRectF(x + c.left, y + c.top + first + k * spacing, c.width, spacing);
        double dx = 0;
        if (c.alignment == Alignment::Right) dx = c.width - lines[k].width;
        else if (c.alignment == Alignment::Center) dx = (c.width - lines[k].width) / 2;
        it.origin = QPointF(it.rect.left() + dx, it.rect.top() + ascent);
        it.text = lines[k].text;
        if (k < whole.size()) it.whole = whole[k];
        it.color = color;
        if (countPages) break;
    }
}

} // namespace report
