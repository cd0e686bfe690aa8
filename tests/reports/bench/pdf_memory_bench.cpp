// Memory of a long run of PDF exports (not a ctest test): the Reserve Funding Summary written as PDF through the
// report preparation a few hundred times, as a user who prints a report for every association of a portfolio.
// Prints the resident size and the C library's heap in use after each block of exports, and the growth per
// PDF after the first block (the plateau of fonts, caches and page buffers) beside the figure it is held to.
#include "reports/ReportsFixture.h"

#include "report_layouts/CapturedLayout.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"

#include <QFile>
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

} // namespace

TEST_F(PdfMemoryBench, ResidentSizeOverAFewHundredPdfs)
{
    constexpr int kBlock = 50;
    constexpr int kBlocks = 6;
    // Held to: no growth beyond noise once the first block has set up what every PDF shares.
    constexpr double kTargetBytesPerPdf = 1024;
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
    const int counted = (kBlocks - 1) * kBlock;
    const double rssPerPdf = double(rss - rssAfterFirst) * 1024 / counted;
    const double heapPerPdf = double(heap - heapAfterFirst) * 1024 / counted;
    std::printf("  growth per PDF after the first %d: RSS %.0f bytes, heap %.0f bytes   target < %.0f bytes   %s\n",
                kBlock, rssPerPdf, heapPerPdf, kTargetBytesPerPdf,
                heapPerPdf < kTargetBytesPerPdf ? "met" : "MISSED");
}

} // namespace reports_test
