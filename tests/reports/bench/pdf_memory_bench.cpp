// Memory of a long run of PDF exports (not a ctest test): the Reserve Funding Summary written as PDF through the
// report preparation a few hundred times, as a user who prints a report for every association of a portfolio.
// Prints the resident size and the C library's heap in use after each block of exports, and the growth per
// PDF after the first block (the plateau of fonts, caches and page buffers) beside the figure it is held to.
// The second run goes through the real Reports window as a user does: Print Reports in the main window, the
// report chosen, Create PDF File a few times, Return, and again.
#include "reports/ReportsFixture.h"

#include "report_layouts/CapturedLayout.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "platform/forms/Services.h"
#include "main_window/MainMenu.h"
#include "reports/frmReports.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

namespace reports_test {
namespace {

long long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

long long heapInUseKb() { return static_cast<long long>(mallinfo2().uordblks / 1024); }

class PdfMemoryBench : public ReportsTest {};

// The growth per PDF after the first block (KB grown over the PDFs counted) beside the target.
void printGrowth(int firstBlock, int counted, long long rssGrownKb, long long heapGrownKb)
{
    constexpr double kTargetBytesPerPdf = 1024;
    const double rssPerPdf = double(rssGrownKb) * 1024 / counted;
    const double heapPerPdf = double(heapGrownKb) * 1024 / counted;
    std::printf("  growth per PDF after the first %d: RSS %.0f bytes, heap %.0f bytes   target < %.0f bytes   %s\n",
                firstBlock, rssPerPdf, heapPerPdf, kTargetBytesPerPdf, heapPerPdf < kTargetBytesPerPdf ? "met" : "MISSED");
}

frmReports* shownReportsWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* reports = qobject_cast<frmReports*>(top); reports && reports->isVisible()) return reports;
    return nullptr;
}

} // namespace

TEST_F(PdfMemoryBench, ResidentSizeOverAFewHundredPdfs)
{
    constexpr int kBlock = 50;
    constexpr int kBlocks = 6;
    // Held to: no growth beyond noise once the first block has set up what every PDF shares.
    load();
    addThreeComponents();
    layout_capture::AnswerFile chosen(gstrAppDir + QStringLiteral("summary.pdf"));
    SetExportFileDialog(&chosen);
    gintOutputMode = OutputModePDF;
    std::printf("  %6s %10s %12s\n", "PDFs", "RSS KB", "heap KB");
    long long rssAfterFirst = 0, heapAfterFirst = 0, rss = 0, heap = 0;
    for (int block = 1; block <= kBlocks; ++block) {
        for (int k = 0; k < kBlock; ++k) PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        rss = residentKb();
        heap = heapInUseKb();
        if (block == 1) {
            rssAfterFirst = rss;
            heapAfterFirst = heap;
        }
        std::printf("  %6d %10lld %12lld\n", block * kBlock, rss, heap);
    }
    SetExportFileDialog(nullptr);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    printGrowth(kBlock, (kBlocks - 1) * kBlock, rss - rssAfterFirst, heap - heapAfterFirst);
}

TEST_F(PdfMemoryBench, ResidentSizeOverAFewHundredPdfsThroughTheReportsWindow)
{
    constexpr int kPerWindow = 2;
    constexpr int kWindowsPerBlock = 25;
    constexpr int kBlocks = 6;
    constexpr int kBlock = kPerWindow * kWindowsPerBlock;
    MainMenu& w = loadAndShow();
    addThreeComponents();
    // As the program runs: its own pauses, busy pointer and clock, and the desktop's file chooser, answered
    // with the file's name as a user types it; each PDF is removed once written.
    vb::setPauseService(nullptr);
    vb::setDesktopService(nullptr);
    vb::setClockService(nullptr);
    const QString pdf = gstrAppDir + QStringLiteral("summary.pdf");
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&pdf] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                dialog->selectFile(pdf);
                static_cast<QDialog*>(dialog)->accept(); // as the Save button does
            }
    });
    chooser.start();
    // A question of the chooser (a file of that name is there) is answered Yes, and said once.
    QTimer question;
    question.setInterval(20);
    QObject::connect(&question, &QTimer::timeout, [] {
        static bool said = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                if (!said) std::printf("  the file chooser asks: %s\n", qPrintable(box->text()));
                said = true;
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
                else box->accept();
            }
    });
    question.start();
    std::printf("  through the Reports window, %d PDFs each time it is opened\n", kPerWindow);
    std::printf("  %6s %10s %12s\n", "PDFs", "RSS KB", "heap KB");
    long long rssAfterFirst = 0, heapAfterFirst = 0, rss = 0, heap = 0;
    int made = 0;
    for (int block = 1; block <= kBlocks; ++block) {
        for (int opened = 0; opened < kWindowsPerBlock; ++opened) {
            // The window is modal: it is driven from inside its own event loop.
            QTimer::singleShot(0, &w, [&made, &pdf] {
                frmReports* reports = shownReportsWindow();
                if (!reports) {
                    ADD_FAILURE() << "the Reports window is not shown";
                    return;
                }
                const int index = reports->cboReportNames->findText(QStringLiteral("Reserve Funding Summary"));
                reports->cboReportNames->setCurrentIndex(index);
                emit reports->cboReportNames->activated(index);
                for (int k = 0; k < kPerWindow; ++k) {
                    reports->mnuPDF->trigger();
                    QFile::remove(pdf);
                    ++made;
                }
                reports->mnuReturn->trigger();
            });
            w.mnuPrint->trigger();
            QCoreApplication::processEvents();
        }
        rss = residentKb();
        heap = heapInUseKb();
        if (block == 1) {
            rssAfterFirst = rss;
            heapAfterFirst = heap;
        }
        std::printf("  %6d %10lld %12lld\n", made, rss, heap);
        std::fflush(stdout); // a run of minutes shows its figures as they come
    }
    chooser.stop();
    EXPECT_EQ(made, kBlocks * kBlock);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    printGrowth(kBlock, (kBlocks - 1) * kBlock, rss - rssAfterFirst, heap - heapAfterFirst);
}

} // namespace reports_test
