#include "platform/report/PagePainter.h"

#include "platform/report/TextMetrics.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPen>

#include <vector>

namespace report {

namespace {

// Pens of the items, set only where they differ from the last one: each change costs the PDF writer a
// state update, and building a pen to compare costs an allocation per item.
class Pens {
public:
    explicit Pens(QPainter& painter) : m_painter(painter) {}
    void text(const QColor& color) { use(Kind::Text, color, 0); }
    bool isText(const QColor& color) const { return m_kind == Kind::Text && m_color == color; }
    void line(const QColor& color, double width) { use(Kind::Line, color, width); }
    void box(const QColor& color, double width) { use(Kind::Box, color, width); }

private:
    enum class Kind { None, Text, Line, Box };
    void use(Kind kind, const QColor& color, double width)
    {
        if (kind == m_kind && color == m_color && width == m_width) return;
        m_kind = kind;
        m_color = color;
        m_width = width;
        switch (kind) {
        case Kind::Text: m_painter.setPen(QPen(color)); break;
        case Kind::Line: m_painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap)); break;
        default: m_painter.setPen(QPen(color, width)); break;
        }
    }
    QPainter& m_painter;
    Kind m_kind = Kind::None;
    QColor m_color;
    double m_width = 0;
};

} // namespace

void paintPage(QPainter& painter, const Page& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    Pens pens(painter);
    QFont font = painter.font();
    bool fontSet = false;
    // Texts of report fonts print as runs of the glyphs they were measured with, which spares shaping
    // each text a second time. Texts that follow each other in one font and colour share a run, which
    // the PDF writer puts in one text object instead of one per text.
    const GlyphCache* glyphs = nullptr;
    QGlyphRun run;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    auto flush = [&] {
        if (indexes.empty()) return;
        run.setRawData(indexes.data(), positions.data(), int(indexes.size()));
        painter.drawGlyphRun(QPointF(0, 0), run);
        indexes.clear();
        positions.clear();
    };
    for (const PageItem& it : page.items) {
        if (it.kind == PageItem::Kind::Text) {
            const bool newFont = !fontSet || !(it.font() == font);
            if (newFont || !pens.isText(it.color)) flush();
            if (newFont) {
                font = it.font();
                fontSet = true;
                painter.setFont(font);
                glyphs = glyphCache(font);
                if (glyphs) run.setRawFont(glyphs->rawFont());
            }
            pens.text(it.color);
            if (glyphs && glyphs->appendGlyphs(it.text, it.origin, indexes, positions)) continue;
            flush();
            painter.drawText(it.origin, it.text);
            continue;
        }
        flush();
        switch (it.kind) {
        case PageItem::Kind::Line:
            pens.line(it.color, it.lineWidth());
            painter.drawLine(it.p1(), it.p2());
            break;
        case PageItem::Kind::Box:
            pens.box(it.color, it.lineWidth());
            painter.drawRect(it.rect);
            break;
        case PageItem::Kind::Image:
            painter.drawImage(it.rect, it.image(), it.imageSource());
            break;
        case PageItem::Kind::Text:
            break;
        }
    }
    flush();
    painter.restore();
}

} // namespace report
