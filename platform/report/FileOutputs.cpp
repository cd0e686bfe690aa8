// PDF and text files of a laid-out report.
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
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

void commit(QSaveFile& file)
{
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
    Run();
    keepPageBuffers();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) raiseWrite(fileName, file.errorString());
    {
        QPdfWriter writer(&file);
        const PaperSize paper = paperSize();
        const PaperSize portrait = pageSettings.paper;
        const QPageSize size = portrait.width == 12240 && portrait.height == 15840
            ? QPageSize(QPageSize::Letter)
            : QPageSize(QSizeF(portrait.width / 1440.0, portrait.height / 1440.0), QPageSize::Inch);
        writer.setPageLayout(QPageLayout(size,
                                         paper.width > paper.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        // One device unit per twip: the painter draws the laid-out coordinates as they stand.
        writer.setResolution(1440);
        writer.setTitle(Tag.isEmpty() ? Name() : Tag);
        QPainter painter;
        if (!painter.begin(&writer)) raiseWrite(fileName, QStringLiteral("the PDF could not be started"));
        for (size_t i = 0; i < pages().size(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(painter, pages()[i]);
        }
        painter.end();
    }
    commit(file);
}

// Each page's texts on a character grid of 12 columns to the inch, in reading order. Texts whose tops lie
// within half a grid line of each other share a line; a wider gap leaves blank lines at 6 lines to the
// inch. A text that would overlap the one before it on its line moves right behind it.
QString pageText(const Page& page)
{
    constexpr double column = 120, row = 240;
    std::vector<const PageItem*> texts;
    for (const PageItem& it : page.items)
        if (it.kind == PageItem::Kind::Text && !it.text.trimmed().isEmpty()) texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem* a, const PageItem* b) { return a->rect.top() < b->rect.top(); });
    QString out;
    double lineTop = 0;
    std::vector<const PageItem*> line;
    auto flush = [&] {
        std::stable_sort(line.begin(), line.end(),
                         [](const PageItem* a, const PageItem* b) { return a->origin.x() < b->origin.x(); });
        QString text;
        for (const PageItem* it : line) {
            int col = std::max(0, int(std::floor(it->origin.x() / column + 0.5)));
            if (!text.isEmpty()) {
                if (text.endsWith(u' ') && col <= text.size() + 1) col = int(text.size());
                else if (col <= text.size()) col = int(text.size()) + 1;
            }
            text += QString(col - text.size(), u' ') + it->text;
        }
        while (text.endsWith(u' ')) text.chop(1);
        out += text + u'\n';
        line.clear();
    };
    for (const PageItem* it : texts) {
        if (!line.empty() && it->rect.top() - lineTop >= row / 2) {
            flush();
            const int blank = int(std::floor((it->rect.top() - lineTop) / row + 0.5)) - 1;
            out += QString(std::max(0, blank), u'\n');
        }
        if (line.empty()) lineTop = it->rect.top();
        line.push_back(it);
    }
    if (!line.empty()) flush();
    return out;
}

void Report::exportText(const QString& fileName)
{
    Run();
    QString all;
    for (size_t i = 0; i < pages().size(); ++i) {
        if (i > 0) all += u'\f';
        all += pageText(pages()[i]);
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) raiseWrite(fileName, file.errorString());
    const QByteArray bytes = all.toUtf8();
    if (file.write(bytes) != bytes.size()) raiseWrite(fileName, file.errorString());
    commit(file);
}

} // namespace report
