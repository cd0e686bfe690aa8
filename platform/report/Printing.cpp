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

#include <dlfcn.h>

namespace report {

namespace {
constexpr long kPrinterError = 482;
const QString kNotStarted = QStringLiteral("Printer error: the printer could not be started.");

// Qt hands the finished job to the print server when the painter ends and keeps the server's answer to itself
// (a queue that does not accept jobs refuses it there). The answer stays the print library's last status of
// this thread; it is read from the library Qt has loaded. Empty when the job was taken, or when no print
// server had it (a printer file, no print library).
QString serverRefusal(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty()) return {};
    void* library = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return {};
    const auto status = reinterpret_cast<int (*)()>(::dlsym(library, "cupsLastError"));
    const auto text = reinterpret_cast<const char* (*)()>(::dlsym(library, "cupsLastErrorString"));
    QString why;
    // IPP statuses from 0x0400 on are errors: of the request (0x04xx), of the server (0x05xx), of the library.
    if (status && status() >= 0x0400) {
        const char* said = text ? text() : nullptr;
        why = said && *said ? QString::fromUtf8(said)
                            : QStringLiteral("status 0x%1").arg(status(), 4, 16, QLatin1Char('0'));
    }
    ::dlclose(library);
    return why;
}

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
    if (!painter.begin(&printer)) vb::Raise(kPrinterError, kNotStarted);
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
    const bool finished = painter.end();
    if (const QString refused = serverRefusal(printer); !refused.isEmpty())
        vb::Raise(kPrinterError, QStringLiteral("Printer error: the print server refused the job: ") + refused);
    if (!finished) vb::Raise(kPrinterError, QStringLiteral("Printer error: the job could not be finished."));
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
        if (e.description() == kNotStarted) return noPrinter();
        // A queue that refuses jobs (or a job the printer could not finish): the user is told, the request
        // ends as a cancelled one.
        vb::MsgBox(QStringLiteral("The printer ") + printer.printerName() +
                       QStringLiteral(" did not take the report.\r\n") + e.description() +
                       QStringLiteral("\r\nThe report was not printed. Check that the printer's queue accepts jobs, "
                                      "or choose another printer."),
                   vb::vbExclamation | vb::vbOKOnly, title);
        return false;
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
