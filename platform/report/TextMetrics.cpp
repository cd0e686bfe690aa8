#include "platform/report/TextMetrics.h"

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
    faces().push_back(std::move(f));
    return *faces().back();
}
} // namespace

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

std::vector<TextLine> breakLines(const QString& text, const QFont& font, double width, bool wrap)
{
    return breakLines(text, reportMetrics(font), width, wrap);
}

std::vector<TextLine> breakLines(const QString& text, const QFontMetricsF& fm, double width, bool wrap)
{
    std::vector<TextLine> out;
    // Most texts are one line that fits: measure once, no splitting.
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        const double full = fm.horizontalAdvance(text);
        if (!wrap || width <= 0 || full <= width) {
            out.push_back({text, full});
            return out;
        }
    }
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList paragraphs = normal.split(u'\n');
    for (const QString& para : paragraphs) {
        const double full = fm.horizontalAdvance(para);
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
            const QString word = para.mid(i, j - i);
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                out.push_back({current, fm.horizontalAdvance(current)});
                current = word;
            } else {
                current = candidate;
            }
            i = j + 1;
        }
        out.push_back({current, fm.horizontalAdvance(current)});
    }
    return out;
}

} // namespace report
