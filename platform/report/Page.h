#pragma once
// Laid-out pages: what a run of a layout produced, as data. Every output (preview, printer, PDF, text)
// paints these items and nothing else. Coordinates are twips from the paper's top-left corner.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

struct PageItem {
    PageItem() = default;
    PageItem(const PageItem&) = default;
    PageItem& operator=(const PageItem&) = default;
    // Moves keep a page's growing list of items from copying them.
    PageItem(PageItem&&) noexcept = default;
    PageItem& operator=(PageItem&&) noexcept = default;

    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QString control;   // the control it came from (a sub-report's controls keep their own names)
    QString section;   // the section it printed in
    // Text: one line of text. `rect` is the control's box for that line (its left and width, the line's top
    // and height); `origin` the baseline start, after alignment. Image: the picture's rectangle. Box: the
    // shape's rectangle. Line: from `p1` to `p2`.
    QRectF rect;
    QPointF origin;
    QPointF p1, p2;
    QString text;
    QFont font;        // pixel size in twips (20 to the point), so it scales with the painter
    QColor color = Qt::black;
    double lineWidth = 15;
    QImage image;
    QRectF imageSource; // the part of the picture that prints (clip mode cuts it at the box)
};

struct Page {
    std::vector<PageItem> items;
};

// Paper of a page: size in twips and orientation.
struct PaperSize {
    int width = 12240;  // US Letter, 8.5 in
    int height = 15840; // 11 in
};

} // namespace report
