#include "platform/report/TextMetrics.h"

#include <QHash>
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
struct FontCache {
    QHash<QString, QFont> fonts;
    QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
};
FontCache& cache()
{
    static FontCache c; // UI thread only, as the whole engine
    return c;
}
QString keyOf(const QFont& f)
{
    return f.family() + QLatin1Char('|') + QString::number(f.pixelSize()) + (f.bold() ? u'b' : u'-')
        + (f.italic() ? u'i' : u'-');
}
} // namespace

QFont reportFont(const Font& font)
{
    const QString key = font.name + QLatin1Char('|') + QString::number(font.size) + (font.bold ? u'b' : u'-')
        + (font.italic ? u'i' : u'-');
    auto it = cache().fonts.constFind(key);
    if (it != cache().fonts.constEnd()) return *it;
    QFont f(mappedFamily(font.name));
    f.setPixelSize(std::max(1, int(std::lround(font.size * 20))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStyleHint(mappedFamily(font.name) == QLatin1String("Liberation Serif") ? QFont::Serif : QFont::SansSerif);
    // Outline metrics only: hinting would round advances to device pixels, which differ per device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferMatch));
    f.setKerning(false);
    cache().fonts.insert(key, f);
    return f;
}

const QFontMetricsF& reportMetrics(const QFont& font)
{
    const QString key = keyOf(font);
    auto it = cache().metrics.constFind(key);
    if (it != cache().metrics.constEnd()) return **it;
    auto m = std::make_shared<QFontMetricsF>(font);
    cache().metrics.insert(key, m);
    return *m;
}

std::vector<TextLine> breakLines(const QString& text, const QFont& font, double width, bool wrap)
{
    const QFontMetricsF& fm = reportMetrics(font);
    std::vector<TextLine> out;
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
