#pragma once
// Laid-out pages: what a run of a layout produced, as data. Every output (preview, printer, PDF, text)
// paints these items and nothing else. Coordinates are twips from the paper's top-left corner.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace report {

// What every item of one control shares, built once for the control rather than copied into each of its
// thousands of items: the names, the font and the drawing details of lines, boxes and pictures.
struct ItemStyle {
    QString control;    // the control it came from (a sub-report's controls keep their own names)
    QString section;    // the section it printed in
    QFont font;         // text: pixel size in twips (20 to the point), so it scales with the painter
    double lineWidth = 15;
    QPointF lineEnd;    // line: its second end point (each line item has its own; lines are few)
    QImage image;
    QRectF imageSource; // the part of the picture that prints (clip mode cuts it at the box)
};

struct PageItem {
    enum class Kind : std::uint8_t { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    // Text: one line of text. `rect` is the control's box for that line (its left and width, the line's top
    // and height); `origin` the baseline start, after alignment. Image: the picture's rectangle. Box: the
    // shape's rectangle. Line: the rectangle its ends span; `origin` its first end.
    QRectF rect;
    QPointF origin;
    QString text;
    // Text cut at its box's edge: the text before the cut (the last line of a box cut short holds the
    // lines that did not print, too), for outputs without a width limit. Empty when `text` is whole.
    QString whole;
    QColor color = Qt::black;
    std::shared_ptr<const ItemStyle> style; // never null in a laid-out page

    const QString& control() const { return shared().control; }
    const QString& section() const { return shared().section; }
    const QFont& font() const { return shared().font; }
    double lineWidth() const { return shared().lineWidth; }
    QPointF p1() const { return origin; }
    QPointF p2() const { return shared().lineEnd; }
    const QImage& image() const { return shared().image; }
    QRectF imageSource() const { return shared().imageSource; }

private:
    const ItemStyle& shared() const
    {
        static const ItemStyle none;
        return style ? *style : none;
    }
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
