// Memory of a long run of PDF exports (not a ctest test): the Reserve Funding Summary written as PDF through the
// report preparation a few hundred times, as a user who prints a report for every association of a portfolio.
// Prints the resident size and the C library's heap in use after each block of exports with the growth per PDF
// in that block, and the growth per PDF after the first block (the plateau of fonts, caches and page buffers)
// beside the figure it is held to: a missed target fails the run, which then ends with a non-zero status.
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

// The growth per PDF after the first block (KB grown over the PDFs counted) beside the target; whether it
// was met. The verdict is the benchmark's: a missed target fails its test, so the program ends non-zero.
bool printGrowth(int firstBlock, int counted, long long rssGrownKb, long long heapGrownKb)
{
    constexpr double kTargetBytesPerPdf = 1024;
    const double rssPerPdf = double(rssGrownKb) * 1024 / counted;
    const double heapPerPdf = double(heapGrownKb) * 1024 / counted;
    const bool met = heapPerPdf < kTargetBytesPerPdf;
    std::printf("  growth per PDF after the first %d: RSS %.0f bytes, heap %.0f bytes   target < %.0f bytes   %s\n",
                firstBlock, rssPerPdf, heapPerPdf, kTargetBytesPerPdf, met ? "met" : "MISSED");
    return met;
}

// A block's row: the PDFs made so far, the sizes, and the growth per PDF since the block before, so that the
// run shows where the growth stops.
void printBlock(int made, long long rss, long long heap, int perBlock, long long rssBefore, long long heapBefore)
{
    if (rssBefore < 0) {
        std::printf("  %6d %10lld %12lld\n", made, rss, heap);
    } else {
        std::printf("  %6d %10lld %12lld %14.0f %15.0f\n", made, rss, heap, double(rss - rssBefore) * 1024 / perBlock,
                    double(heap - heapBefore) * 1024 / perBlock);
    }
    std::fflush(stdout); // a run of minutes shows its figures as they come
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
    std::printf("  %6s %10s %12s %14s %15s\n", "PDFs", "RSS KB", "heap KB", "RSS B/PDF", "heap B/PDF");
    long long rssAfterFirst = 0, heapAfterFirst = 0, rss = -1, heap = -1;
    for (int block = 1; block <= kBlocks; ++block) {
        for (int k = 0; k < kBlock; ++k) PrintReports(2, QStringLiteral("Reserve Funding Summary"));
        const long long rssBefore = rss, heapBefore = heap;
        rss = residentKb();
        heap = heapInUseKb();
        if (block == 1) {
            rssAfterFirst = rss;
            heapAfterFirst = heap;
        }
        printBlock(block * kBlock, rss, heap, kBlock, rssBefore, heapBefore);
    }
    SetExportFileDialog(nullptr);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(printGrowth(kBlock, (kBlocks - 1) * kBlock, rss - rssAfterFirst, heap - heapAfterFirst))
        << "the memory grows by more than its target per PDF";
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
    std::printf("  %6s %10s %12s %14s %15s\n", "PDFs", "RSS KB", "heap KB", "RSS B/PDF", "heap B/PDF");
    long long rssAfterFirst = 0, heapAfterFirst = 0, rss = -1, heap = -1;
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
        const long long rssBefore = rss, heapBefore = heap;
        rss = residentKb();
        heap = heapInUseKb();
        if (block == 1) {
            rssAfterFirst = rss;
            heapAfterFirst = heap;
        }
        printBlock(made, rss, heap, kBlock, rssBefore, heapBefore);
    }
    chooser.stop();
    // The run made what it was asked for (else its figures stand for less work), and its verdict is its own.
    EXPECT_EQ(made, kBlocks * kBlock);
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(printGrowth(kBlock, (kBlocks - 1) * kBlock, rss - rssAfterFirst, heap - heapAfterFirst))
        << "the memory grows by more than its target per PDF";
}

} // namespace reports_test
