#include "platform/report/Printing.h"

#include "platform/forms/Services.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/vb/VBError.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {
constexpr long kPrinterError = 482;

void setUpPaper(QPrinter& printer, const PaperSize& paper)
{
    const bool landscape = paper.width > paper.height;
    const double w = (landscape ? paper.height : paper.width) / 1440.0;
    const double h = (landscape ? paper.width : paper.height) / 1440.0;
    const QPageSize size = qFuzzyCompare(w, 8.5) && qFuzzyCompare(h, 11.0)
        ? QPageSize(QPageSize::Letter) : QPageSize(QSizeF(w, h), QPageSize::Inch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}
} // namespace

void printPages(const std::vector<Page>& pages, const PaperSize& paper, QPrinter& printer, const QString& title,
                int fromPage, int toPage)
{
    setUpPaper(printer, paper);
    if (printer.docName().isEmpty()) printer.setDocName(title);
    const int count = int(pages.size());
    const int first = fromPage > 0 ? std::min(fromPage, count) : 1;
    const int last = toPage > 0 ? std::min(toPage, count) : count;
    QPainter painter;
    if (!painter.begin(&printer)) vb::Raise(kPrinterError, QStringLiteral("Printer error: the printer could not be started."));
    const double scale = printer.resolution() / 1440.0;
    bool firstPage = true;
    for (int i = first; i <= last && count > 0; ++i) {
        if (!firstPage) printer.newPage();
        firstPage = false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, pages[size_t(i - 1)]);
        painter.restore();
    }
    painter.end();
}

bool printWithPrinter(const std::vector<Page>& pages, const PaperSize& paper, const QString& title, bool showDialog,
                      QWidget* parent)
{
    // A desktop without a print queue, or whose print server is away, is common: the user is told and
    // the request ends as a cancelled one.
    const auto noPrinter = [&title] {
        vb::MsgBox(QStringLiteral("No printer is available: no printer is installed, or the print server cannot "
                                  "be reached.\r\nThe report was not printed."),
                   vb::vbExclamation | vb::vbOKOnly, title);
        return false;
    };
    if (QPrinterInfo::availablePrinters().isEmpty()) return noPrinter();
    QPrinter printer(QPrinter::HighResolution);
    setUpPaper(printer, paper);
    int from = 0, to = 0;
    if (showDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, std::max(1, int(pages.size())));
        if (dialog.exec() != QDialog::Accepted) return false;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
    }
    try {
        printPages(pages, paper, printer, title, from, to);
    } catch (const vb::VBError& e) {
        if (e.number() != kPrinterError) throw;
        return noPrinter();
    }
    return true;
}

void Report::printTo(QPrinter& printer, int fromPage, int toPage)
{
    Run();
    printPages(pages(), paperSize(), printer, Tag.isEmpty() ? Name() : Tag, fromPage, toPage);
}

bool Report::PrintReport(bool showDialog)
{
    Run();
    return printWithPrinter(pages(), paperSize(), Tag.isEmpty() ? Name() : Tag, showDialog);
}

} // namespace report
