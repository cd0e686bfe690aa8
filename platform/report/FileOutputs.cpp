// PDF and text files of a laid-out report.
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"
#include "platform/vb/VBError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

namespace {

[[noreturn]] void raiseWrite(const QString& fileName, const QString& reason)
{
    vb::Raise(75, QStringLiteral("Path/File access error: %1 (%2)").arg(fileName, reason));
}

// The buffered last bytes are flushed first: the save file keeps no error of its own from that flush, and would
// put a short file in place.
void commit(QSaveFile& file)
{
    if (!file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        raiseWrite(file.fileName(), why);
    }
    if (!file.commit()) raiseWrite(file.fileName(), file.errorString());
}

// Qt's PDF writer takes a compression buffer of some tens of MB for every page and frees it again. Left to
// its defaults the C library maps and unmaps (or grows and trims) that memory per page, which costs several
// times the writing itself; kept on the heap, the next page reuses it.
void keepPageBuffers()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    (void)once;
#endif
}

} // namespace

void Report::exportPdf(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) raiseWrite(fileName, file.errorString());
    exportPdf(file);
    commit(file);
}

void Report::exportPdf(QIODevice& out)
{
    Run();
    keepPageBuffers();
    QPdfWriter writer(&out);
    const PaperSize paper = paperSize();
    const PaperSize portrait = pageSettings.paper;
    const QPageSize size = portrait.width == 12240 && portrait.height == 15840
        ? QPageSize(QPageSize::Letter)
        : QPageSize(QSizeF(portrait.width / 1440.0, portrait.height / 1440.0), QPageSize::Inch);
    writer.setPageLayout(QPageLayout(size, paper.width > paper.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    // One device unit per twip: the painter draws the laid-out coordinates as they stand.
    writer.setResolution(1440);
    writer.setTitle(Tag.isEmpty() ? Name() : Tag);
    QPainter painter;
    if (!painter.begin(&writer)) raiseWrite(Name(), QStringLiteral("the PDF could not be started"));
    for (size_t i = 0; i < pages().size(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(painter, pages()[i]);
    }
    painter.end();
}

// The whole text of a text item, before any cut at its box.
namespace {
const QString& textOf(const PageItem& it) { return it.whole.isEmpty() ? it.text : it.whole; }
} // namespace

// Each page's texts on a character grid of about 12 columns to the inch, in reading order. Texts whose tops
// lie within half a grid line of each other share a line; a wider gap leaves blank lines at 6 lines to the
// inch. Each text keeps to the edge its box aligns it by: left-aligned texts start, right-aligned texts end,
// centred texts centre on one character column for every text of the page so aligned at that place, so the
// figures of a column stand right-aligned under each other. Where texts of a line would run together at
// that grid, the columns from there on move right, keeping at least one blank between two texts.
QString pageText(const Page& page)
{
    constexpr double column = 120, row = 240;
    struct Text {
        const PageItem* item;
        int anchor = 0; // index into the anchors, in their order on the page
        int offset = 0; // characters from the text's start to its anchor
        int length = 0;
    };
    std::vector<Text> texts;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Text && !it.text.trimmed().isEmpty()) texts.push_back({&it});
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Text& a, const Text& b) { return a.item->rect.top() < b.item->rect.top(); });

    // Where each text is held: its box's left edge, right edge or centre (at one place: ends before
    // centres before starts, so a text ending where the next box starts comes first).
    using AnchorKey = std::pair<long, int>; // twips, 0 end / 1 centre / 2 start
    std::map<AnchorKey, int> anchorIndex;
    std::vector<AnchorKey> keys(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        Text& t = texts[i];
        const PageItem& it = *t.item;
        // A text file has no width limit: a text cut at its box is written whole, held where the page
        // holds it (the cut text's place tells its alignment).
        t.length = int(textOf(it).size());
        const double width = reportMetrics(it.font()).horizontalAdvance(it.text);
        if (std::fabs(it.origin.x() - it.rect.left()) < 0.5 || it.rect.width() <= 0) {
            keys[i] = {std::lround(it.origin.x()), 2};
        } else if (std::fabs(it.origin.x() + width - it.rect.right()) < 0.5) {
            keys[i] = {std::lround(it.rect.right()), 0};
            t.offset = t.length;
        } else {
            keys[i] = {std::lround(it.rect.center().x()), 1};
            t.offset = t.length / 2;
        }
        anchorIndex.emplace(keys[i], 0);
    }
    std::vector<AnchorKey> anchors;
    for (auto& [key, index] : anchorIndex) {
        index = int(anchors.size());
        anchors.push_back(key);
    }
    for (size_t i = 0; i < texts.size(); ++i) texts[i].anchor = anchorIndex[keys[i]];

    // The lines, in order, and the blank lines before each.
    std::vector<std::vector<Text*>> lines;
    std::vector<int> blanks;
    double lineTop = 0;
    for (Text& t : texts) {
        const double top = t.item->rect.top();
        if (lines.empty() || top - lineTop >= row / 2) {
            blanks.push_back(lines.empty() ? 0 : std::max(0, int(std::floor((top - lineTop) / row + 0.5)) - 1));
            lines.emplace_back();
            lineTop = top;
        }
        lines.back().push_back(&t);
    }

    // Each anchor's character column: its place on the grid, moved right as far as the anchors before it
    // moved, and further where a text of a line needs room after the text before it.
    std::vector<std::vector<std::pair<int, int>>> after(anchors.size()); // (earlier anchor, least distance)
    std::vector<int> least(anchors.size(), 0);
    for (auto& line : lines) {
        std::stable_sort(line.begin(), line.end(),
                         [](const Text* a, const Text* b) { return a->item->origin.x() < b->item->origin.x(); });
        for (size_t k = 0; k < line.size(); ++k) {
            least[size_t(line[k]->anchor)] = std::max(least[size_t(line[k]->anchor)], line[k]->offset);
            if (k == 0) continue;
            const Text& a = *line[k - 1];
            const Text& b = *line[k];
            if (a.anchor < b.anchor)
                after[size_t(b.anchor)].push_back(
                    {a.anchor, a.length - a.offset + (textOf(*a.item).endsWith(u' ') ? 0 : 1) + b.offset});
        }
    }
    const size_t n = anchors.size();
    std::vector<int> col(n, 0), grid(n, 0);
    std::vector<bool> pushed(n, false);
    auto apart = [&](size_t i, int c) {
        for (const auto& [earlier, distance] : after[i]) c = std::max(c, col[size_t(earlier)] + distance);
        return c;
    };
    for (size_t i = 0; i < n; ++i) {
        grid[i] = int(std::floor(anchors[i].first / column + 0.5));
        int c = std::max(grid[i], least[i]);
        if (i > 0) c = std::max(c, col[i - 1] + grid[i] - grid[i - 1]);
        const int needs = apart(i, c);
        pushed[i] = needs > c;
        col[i] = needs;
    }
    // An anchor that only moved along with those before it takes its place between the nearest pushed
    // anchors around it, in proportion to where it stands on the page (a year caption set a little left
    // of its column stays over that column's figures).
    for (size_t i = 0, prev = n; i < n; ++i) {
        if (!pushed[i]) continue;
        if (prev < n && anchors[i].first > anchors[prev].first)
            for (size_t j = prev + 1; j < i; ++j)
                col[j] = col[prev] + int(std::lround(double(anchors[j].first - anchors[prev].first)
                                                     * (col[i] - col[prev]) / double(anchors[i].first - anchors[prev].first)));
        prev = i;
    }
    for (size_t i = 0; i < n; ++i) {
        int c = std::max(col[i], least[i]);
        if (i > 0) c = std::max(c, col[i - 1]);
        col[i] = apart(i, c);
    }

    QString out;
    for (size_t l = 0; l < lines.size(); ++l) {
        out += QString(blanks[l], u'\n');
        QString text;
        for (const Text* t : lines[l]) {
            int start = std::max(0, col[size_t(t->anchor)] - t->offset);
            // Texts whose boxes overlap on the page still keep a blank between them; a text that ends in
            // a blank ("Page 1 of ") runs on into the next one when the grid leaves one more.
            if (!text.isEmpty() && text.endsWith(u' ') && start <= text.size() + 1) start = int(text.size());
            else if (!text.isEmpty() && start <= text.size()) start = int(text.size()) + 1;
            text += QString(start - text.size(), u' ') + textOf(*t->item);
        }
        while (text.endsWith(u' ')) text.chop(1);
        out += text + u'\n';
    }
    return out;
}

void Report::exportText(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) raiseWrite(fileName, file.errorString());
    exportText(file);
    commit(file);
}

void Report::exportText(QIODevice& out)
{
    Run();
    QString all;
    for (size_t i = 0; i < pages().size(); ++i) {
        if (i > 0) all += u'\f';
        all += pageText(pages()[i]);
    }
    const QByteArray bytes = all.toUtf8();
    if (out.write(bytes) != bytes.size()) raiseWrite(Name(), out.errorString());
}

} // namespace report
