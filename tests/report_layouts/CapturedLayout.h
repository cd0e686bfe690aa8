#pragma once
// What the layouts' tests look at: the real layout prepared by the real report preparation, with the preview
// and the printer replaced so that a test can read the laid-out pages, and the rows of those pages.
#include "report_layouts/LayoutReport.h"
#include "reports/ReportExport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <vector>

namespace layout_capture {

// Keeps the laid-out pages of the layout once the preparation is done with it.
class CapturedLayout : public LayoutReport {
public:
    CapturedLayout(std::unique_ptr<report::Report> layout, std::vector<report::Page>* pages)
        : LayoutReport(std::move(layout)), m_pages(pages) {}
    ~CapturedLayout() override
    {
        if (this->layout().hasRun()) *m_pages = this->layout().pages();
    }
    void preview() override { run(); }

private:
    std::vector<report::Page>* m_pages;
};

class AnswerFile : public ExportFileDialog {
public:
    explicit AnswerFile(QString path) : m_path(std::move(path)) {}
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return m_path;
    }

private:
    QString m_path;
};

// The texts a control printed, in page order (empty texts left out).
inline QStringList texts(const std::vector<report::Page>& pages, const QString& control)
{
    QStringList out;
    for (const report::Page& page : pages)
        for (const report::PageItem& item : page.items)
            if (item.control() == control && item.kind == report::PageItem::Kind::Text && !item.text.isEmpty())
                out << item.text;
    return out;
}

inline std::vector<const report::PageItem*> items(const std::vector<report::Page>& pages, const QString& control)
{
    std::vector<const report::PageItem*> out;
    for (const report::Page& page : pages)
        for (const report::PageItem& item : page.items)
            if (item.control() == control) out.push_back(&item);
    return out;
}

// The printed detail rows: a row begins at each text of `firstControl` (a control every row prints) and holds
// the texts of the detail section's controls up to the next one; a text of several lines is joined by "\n".
inline std::vector<QMap<QString, QString>> detailRows(const std::vector<report::Page>& pages,
                                                      const QString& firstControl,
                                                      const QString& section = QStringLiteral("Detail"))
{
    std::vector<QMap<QString, QString>> rows;
    for (const report::Page& page : pages)
        for (const report::PageItem& item : page.items) {
            if (item.section() != section || item.kind != report::PageItem::Kind::Text) continue;
            if (item.control() == firstControl) rows.emplace_back();
            if (rows.empty()) continue;
            QString& text = rows.back()[item.control()];
            text = text.isEmpty() ? item.text : text + QLatin1Char('\n') + item.text;
        }
    return rows;
}

inline QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders the first page of a PDF into the build folder's screenshots, kept with the test output; returns the
// picture's path (empty when pdftoppm failed).
inline QString keepFirstPage(const QString& pdf, const QString& name)
{
    const QString dir = QStringLiteral(RS_TEST_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString stem = dir + QLatin1Char('/') + name;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                         stem});
    p.waitForFinished(60000);
    const QString png = stem + QStringLiteral(".png");
    return p.exitCode() == 0 && QFileInfo::exists(png) ? png : QString();
}

} // namespace layout_capture
