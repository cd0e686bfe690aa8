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

} // namespace

void Report::exportPdf(const QString& fileName)
{
    Run();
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

// Each page's texts on a character grid (12 columns to the inch, 6 lines to the inch) in reading order;
// a text that would overlap the one before it on its line moves right behind it. Pages end with a form
// feed between them.
QString pageText(const Page& page)
{
    constexpr double column = 120, row = 240;
    std::map<int, std::vector<std::pair<double, QString>>> lines;
    for (const PageItem& it : page.items) {
        if (it.kind != PageItem::Kind::Text || it.text.trimmed().isEmpty()) continue;
        const int r = int(std::floor(it.rect.top() / row + 0.5));
        lines[r].push_back({it.origin.x(), it.text});
    }
    QString out;
    int lastRow = -1;
    for (auto& [r, texts] : lines) {
        std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (lastRow < 0) lastRow = r - 1; // the page's text starts at its first line
        out += QString(r - lastRow - 1, u'\n');
        QString line;
        for (const auto& [x, text] : texts) {
            int col = std::max(0, int(std::floor(x / column + 0.5)));
            if (col < line.size() || (!line.isEmpty() && col == line.size() && !line.endsWith(u' ')))
                col = line.isEmpty() ? 0 : int(line.size()) + 1;
            line += QString(col - line.size(), u' ');
            line += text;
        }
        while (line.endsWith(u' ')) line.chop(1);
        out += line + u'\n';
        lastRow = r;
    }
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
