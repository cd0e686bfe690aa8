#pragma once
// Fonts and text measurement of the report engine. Report fonts are sized in pixels of one twip (20 to
// the point), so text is measured in twips with the font's outline metrics, whatever the screen, and a
// painter scaled from twips to its device draws it at the true size.
#include "platform/report/LayoutModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

namespace report {

// The installed family for a layout's font name: Arial, Helvetica and MS Sans Serif -> Liberation Sans;
// any Times face -> Liberation Serif; Courier faces -> Liberation Mono; other names as they stand.
QString mappedFamily(const QString& name);
// The face of a layout font, cached (the same font object for equal settings).
QFont reportFont(const Font& font);
const QFontMetricsF& reportMetrics(const Font& font);
const QFontMetricsF& reportMetrics(const QFont& font);

// Each character's glyph and advance in one report font, looked up once: a text in the font's own
// left-to-right alphabets is measured and drawn from these without shaping it, which report fonts
// (unkerned) make equal to the shaped text. Texts with anything else (a character the font has no glyph
// for, marks, control or format characters, other scripts) answer false and take the shaped path, which
// falls back to other fonts.
class GlyphCache {
public:
    explicit GlyphCache(const QFont& font);
    const QRawFont& rawFont() const { return m_raw; }
    // The text's width in twips.
    bool width(QStringView text, double& width) const;
    // Appends the text's glyphs and their positions for a baseline start at `origin`; adds nothing where
    // the text needs shaping.
    bool appendGlyphs(QStringView text, QPointF origin, std::vector<quint32>& glyphs,
                      std::vector<QPointF>& positions) const;

private:
    struct Glyph {
        quint32 index = 0;   // 0: the character needs shaping
        double advance = -1; // negative: not looked up yet
    };
    const Glyph& glyph(char16_t c) const;
    Glyph lookUp(char16_t c) const;

    QRawFont m_raw;
    // Both filled as texts ask for them: Latin-1 in a table, the rest in a hash.
    mutable std::array<Glyph, 256> m_latin1{};
    mutable QHash<char16_t, Glyph> m_others;
};

// The glyph cache of a report font, or null for a font that no layout font made. By metrics: only the
// very object that reportMetrics handed out (a copy measures by shaping, with the same result).
const GlyphCache* glyphCache(const QFont& font);
const GlyphCache* glyphCache(const QFontMetricsF& metrics);

struct TextLine {
    QString text;
    double width = 0; // twips
};
// Splits a text at its line breaks and, with `wrap`, at blanks so that each line fits `width` twips. A
// single word longer than the width stays whole, unless `breakWords`: then it is cut between characters
// where the width ends (at least one character to a line).
std::vector<TextLine> breakLines(const QString& text, const QFont& font, double width, bool wrap,
                                 bool breakWords = false);
std::vector<TextLine> breakLines(const QString& text, const QFontMetricsF& metrics, double width, bool wrap,
                                 bool breakWords = false);
// Whether a text reads as one figure (an amount, percent, count, ID or year: "-$1,027,637.50", "(12.5%)",
// "20217", "2011"): digits with the marks around and between them that number patterns print. A figure is
// printed whole, never wrapped or cut.
bool isFigure(QStringView text);

// The longest start of `text` that fits `width` twips (may be empty), and its width.
TextLine fittingStart(QStringView text, const QFontMetricsF& metrics, double width);

} // namespace report
