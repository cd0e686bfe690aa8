#pragma once
// Fonts and text measurement of the report engine. Report fonts are sized in pixels of one twip (20 to
// the point), so text is measured in twips with the font's outline metrics, whatever the screen, and a
// painter scaled from twips to its device draws it at the true size.
#include "platform/report/LayoutModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace report {

// The installed family for a layout's font name: Arial, Helvetica and MS Sans Serif -> Liberation Sans;
// any Times face -> Liberation Serif; Courier faces -> Liberation Mono; other names as they stand.
QString mappedFamily(const QString& name);
// The face of a layout font, cached (the same font object for equal settings).
QFont reportFont(const Font& font);
const QFontMetricsF& reportMetrics(const Font& font);
const QFontMetricsF& reportMetrics(const QFont& font);

struct TextLine {
    QString text;
    double width = 0; // twips
};
// Splits a text at its line breaks and, with `wrap`, at blanks so that each line fits `width` twips
// (a single word longer than the width stays whole).
std::vector<TextLine> breakLines(const QString& text, const QFont& font, double width, bool wrap);
std::vector<TextLine> breakLines(const QString& text, const QFontMetricsF& metrics, double width, bool wrap);

} // namespace report
