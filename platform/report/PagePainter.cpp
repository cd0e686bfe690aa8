#include "platform/report/PagePainter.h"

#include "platform/report/TextMetrics.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPen>

#include <vector>

namespace report {

void paintPage(QPainter& painter, const Page& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    // Font and pen change only where the items differ: each change costs the PDF writer a state update.
    QFont font = painter.font();
    bool fontSet = false;
    QPen pen = painter.pen();
    auto usePen = [&](const QPen& wanted) {
        if (wanted != pen) {
            pen = wanted;
            painter.setPen(pen);
        }
    };
    // Texts of report fonts print as runs of the glyphs they were measured with, which spares shaping
    // each text a second time; one run and its arrays serve every text.
    const GlyphCache* glyphs = nullptr;
    QGlyphRun run;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case PageItem::Kind::Text:
            if (!fontSet || !(it.font == font)) {
                font = it.font;
                fontSet = true;
                painter.setFont(font);
                glyphs = glyphCache(font);
                if (glyphs) run.setRawFont(glyphs->rawFont());
            }
            usePen(QPen(it.color));
            if (glyphs && glyphs->glyphs(it.text, indexes, positions)) {
                if (indexes.empty()) break;
                run.setRawData(indexes.data(), positions.data(), int(indexes.size()));
                painter.drawGlyphRun(it.origin, run);
            } else {
                painter.drawText(it.origin, it.text);
            }
            break;
        case PageItem::Kind::Line:
            usePen(QPen(it.color, it.lineWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(it.p1, it.p2);
            break;
        case PageItem::Kind::Box:
            usePen(QPen(it.color, it.lineWidth));
            painter.drawRect(it.rect);
            break;
        case PageItem::Kind::Image:
            painter.drawImage(it.rect, it.image, it.imageSource);
            break;
        }
    }
    painter.restore();
}

} // namespace report
