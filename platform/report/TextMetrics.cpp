#include "platform/report/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

QString mappedFamily(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || n.startsWith(QLatin1String("Arial "), Qt::CaseInsensitive)
        || n.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0
        || n.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || n.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (n.startsWith(QLatin1String("Times"), Qt::CaseInsensitive)) return QStringLiteral("Liberation Serif");
    if (n.startsWith(QLatin1String("Courier"), Qt::CaseInsensitive)) return QStringLiteral("Liberation Mono");
    return n;
}

namespace {
// A report uses a handful of fonts, asked for once per printed text: a short list compared field by field
// is cheaper than building a key each time.
struct Face {
    Font settings;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    std::unique_ptr<GlyphCache> glyphs; // layout fonts only
};
std::vector<std::unique_ptr<Face>>& faces()
{
    static std::vector<std::unique_ptr<Face>> list; // UI thread only, as the whole engine
    return list;
}
bool same(const Font& a, const Font& b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.name == b.name;
}
const Face& face(const Font& font)
{
    for (const auto& f : faces())
        if (same(f->settings, font)) return *f;
    auto f = std::make_unique<Face>();
    f->settings = font;
    QFont q(mappedFamily(font.name));
    q.setPixelSize(std::max(1, int(std::lround(font.size * 20))));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setStyleHint(mappedFamily(font.name) == QLatin1String("Liberation Serif") ? QFont::Serif : QFont::SansSerif);
    // Outline metrics only: hinting would round advances to device pixels, which differ per device.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferMatch));
    q.setKerning(false);
    f->font = q;
    f->metrics = std::make_unique<QFontMetricsF>(q);
    f->glyphs = std::make_unique<GlyphCache>(q);
    faces().push_back(std::move(f));
    return *faces().back();
}

// Characters whose shaped glyph is the font's own glyph for them at its plain advance: left-to-right
// letters, digits, punctuation and symbols. Marks combine, control and format characters (soft hyphen,
// joiners, direction marks) are invisible or steer the shaping, other scripts may reorder or join.
bool plainCharacter(QChar ch)
{
    if (ch.isSurrogate()) return false;
    switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (ch.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false;
    }
    switch (ch.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}
} // namespace

GlyphCache::GlyphCache(const QFont& font) : m_raw(QRawFont::fromFont(font)) {}

GlyphCache::Glyph GlyphCache::lookUp(char16_t c) const
{
    const QChar ch(c);
    if (!m_raw.isValid() || !plainCharacter(ch)) return {0, 0};
    quint32 index = 0;
    int count = 1;
    if (!m_raw.glyphIndexesForChars(&ch, 1, &index, &count) || count != 1 || index == 0) return {0, 0};
    QPointF advance;
    if (!m_raw.advancesForGlyphIndexes(&index, &advance, 1)) return {0, 0};
    return {index, advance.x()};
}

const GlyphCache::Glyph& GlyphCache::glyph(char16_t c) const
{
    if (c < m_latin1.size()) {
        Glyph& g = m_latin1[c];
        if (g.advance < 0) g = lookUp(c);
        return g;
    }
    auto it = m_others.constFind(c);
    if (it == m_others.constEnd()) it = m_others.insert(c, lookUp(c));
    return *it;
}

bool GlyphCache::width(QStringView text, double& width) const
{
    double sum = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Looked-up Latin-1 characters straight from the table: most texts are nothing else.
        const Glyph& g = c < m_latin1.size() && m_latin1[c].advance >= 0 ? m_latin1[c] : glyph(c);
        if (g.index == 0) return false;
        sum += g.advance;
    }
    width = sum;
    return true;
}

bool GlyphCache::appendGlyphs(QStringView text, QPointF origin, std::vector<quint32>& glyphs,
                              std::vector<QPointF>& positions) const
{
    const size_t start = glyphs.size();
    glyphs.resize(start + size_t(text.size()));
    positions.resize(start + size_t(text.size()));
    double x = origin.x();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Glyph& g = c < m_latin1.size() && m_latin1[c].advance >= 0 ? m_latin1[c] : glyph(c);
        if (g.index == 0) {
            glyphs.resize(start);
            positions.resize(start);
            return false;
        }
        glyphs[start + size_t(i)] = g.index;
        positions[start + size_t(i)] = QPointF(x, origin.y());
        x += g.advance;
    }
    return true;
}

const GlyphCache* glyphCache(const QFont& font)
{
    for (const auto& f : faces())
        if (f->glyphs && f->font == font) return f->glyphs.get();
    return nullptr;
}

const GlyphCache* glyphCache(const QFontMetricsF& metrics)
{
    for (const auto& f : faces())
        if (f->metrics.get() == &metrics) return f->glyphs.get();
    return nullptr;
}

QFont reportFont(const Font& font)
{
    return face(font).font;
}

const QFontMetricsF& reportMetrics(const Font& font)
{
    return *face(font).metrics;
}

const QFontMetricsF& reportMetrics(const QFont& font)
{
    for (const auto& f : faces())
        if (f->font == font) return *f->metrics;
    // A font that no layout font made (a caller's own): measured as it is, kept for the next time.
    auto f = std::make_unique<Face>();
    f->font = font;
    f->settings.name = QString(); // never equal to a layout font's settings
    f->settings.size = -1;
    f->metrics = std::make_unique<QFontMetricsF>(font);
    faces().push_back(std::move(f));
    return *faces().back()->metrics;
}

std::vector<TextLine> breakLines(const QString& text, const QFont& font, double width, bool wrap, bool breakWords)
{
    return breakLines(text, reportMetrics(font), width, wrap, breakWords);
}

namespace {
double advanceOf(QStringView t, const QFontMetricsF& fm, const GlyphCache* glyphs)
{
    double w = 0;
    return glyphs && glyphs->width(t, w) ? w : fm.horizontalAdvance(t.toString());
}
} // namespace

bool isFigure(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto take = [&](char16_t c) {
        if (i < n && text[i] == c) { ++i; return true; }
        return false;
    };
    const bool paren = take(u'(');
    if (!take(u'-')) take(u'+');
    if (take(u'$')) take(u'-');
    // Digits, with group separators and a decimal point between them.
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') ++digits;
        else if (c == u',' && digits > 0 && !point) continue;
        else if (c == u'.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    take(u'%');
    if (paren && !take(u')')) return false;
    return i == n;
}

TextLine fittingStart(QStringView text, const QFontMetricsF& fm, double width)
{
    const GlyphCache* glyphs = glyphCache(fm);
    // Widths grow with the length: halve the range of lengths. The start `lo` long always fits.
    qsizetype lo = 0, hi = text.size();
    double loWidth = 0;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        const double w = advanceOf(text.left(mid), fm, glyphs);
        if (w <= width) {
            lo = mid;
            loWidth = w;
        } else {
            hi = mid - 1;
        }
    }
    // Never between the halves of a surrogate pair.
    if (lo > 0 && lo < text.size() && text[lo].isLowSurrogate()) {
        --lo;
        loWidth = advanceOf(text.left(lo), fm, glyphs);
    }
    return {text.left(lo).toString(), loWidth};
}

std::vector<TextLine> breakLines(const QString& text, const QFontMetricsF& fm, double width, bool wrap, bool breakWords)
{
    const GlyphCache* glyphs = glyphCache(fm);
    auto advance = [&](const QString& t) { return advanceOf(t, fm, glyphs); };
    std::vector<TextLine> out;
    // Most texts are one line that fits: measure once, no splitting. Line breaks are no glyphs, so a text
    // the glyph table measures has none.
    double full = 0;
    bool oneLine = glyphs && glyphs->width(text, full);
    if (!oneLine && !text.contains(u'\n') && !text.contains(u'\r')) {
        full = fm.horizontalAdvance(text);
        oneLine = true;
    }
    if (oneLine && (!wrap || width <= 0 || full <= width)) {
        out.push_back({text, full});
        return out;
    }
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normal.split(u'\n');
    for (const QString& para : paragraphs) {
        const double full = advance(para);
        if (!wrap || width <= 0 || full <= width) {
            out.push_back({para, full});
            continue;
        }
        // Greedy breaking at blanks; the blanks at a break are dropped.
        QString current;
        qsizetype i = 0;
        while (i < para.size()) {
            qsizetype j = para.indexOf(u' ', i);
            if (j < 0) j = para.size();
            QString word = para.mid(i, j - i);
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && advance(candidate) > width) {
                out.push_back({current, advance(current)});
                current = word;
            } else {
                current = candidate;
            }
            // A word wider than a whole line is cut where the line ends; its rest starts the next line.
            while (breakWords && current.size() > 1 && advance(current) > width) {
                TextLine head = fittingStart(current, fm, width);
                if (head.text.isEmpty()) head = {current.left(current[0].isHighSurrogate() ? 2 : 1), 0};
                if (head.text.size() >= current.size()) break;
                head.width = advance(head.text);
                current = current.mid(head.text.size());
                out.push_back(std::move(head));
            }
            i = j + 1;
        }
        out.push_back({current, advance(current)});
    }
    return out;
}

} // namespace report
