#include "platform/report/PagePainter.h"

#include <QPainter>
#include <QPen>

namespace report {

void paintPage(QPainter& painter, const Page& page)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case PageItem::Kind::Text:
            painter.setFont(it.font);
            painter.setPen(it.color);
            painter.drawText(it.origin, it.text);
            break;
        case PageItem::Kind::Line:
            painter.setPen(QPen(it.color, it.lineWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(it.p1, it.p2);
            break;
        case PageItem::Kind::Box:
            painter.setPen(QPen(it.color, it.lineWidth));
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
