// Timings of the full report (not a ctest test): the main window on its fixture databases, the full report written
// as PDF through the report preparation for a study of 200 components, of 2,000 components, and of 200 components
// in a year table that 19 other associations crowd with 20,000 rows. Each study is timed with its report data
// rebuilt first and with it already built, and each figure is printed beside the one it is compared with.
#include "reports/ReportsFixture.h"
#include "report_layouts/CapturedLayout.h"

#include "report_layouts/LayoutReport.h"
#include "report_layouts/rptFullReport.h"
#include "reports/ReportExport.h"
#include "reports/reports.h"

#include "core/core.h"
#include "engine/engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace reports_test {
namespace {

// The step times of one request, in ms from its start.
struct Steps {
    QElapsedTimer clock;
    qint64 created = 0;   // the layout is created: the report data is built
    qint64 laidOut = 0;   // the pages are laid out
    qint64 written = 0;   // the PDF is written
};

class TimedFullReport : public LayoutReport {
public:
    explicit TimedFullReport(Steps* steps) : LayoutReport(std::make_unique<rptFullReport>()), m_steps(steps)
    {
        m_steps->created = m_steps->clock.elapsed();
    }
    void run() override
    {
        LayoutReport::run();
        m_steps->laidOut = m_steps->clock.elapsed();
        pages = int(layout().pages().size());
    }
    void writePdf(QIODevice& out) override
    {
        LayoutReport::writePdf(out);
        m_steps->written = m_steps->clock.elapsed();
    }
    static inline int pages = 0;

private:
    Steps* m_steps;
};

using layout_capture::AnswerFile;

// One request's figures, in ms beyond the pauses that the request makes on purpose.
struct Figures {
    qint64 create = 0;     // the layout is created (with the report data rebuilt first, when asked)
    qint64 layoutPdf = 0;  // the pages laid out and written as PDF
    qint64 request = 0;    // the whole request
    int pages = 0;
    long long pausedMs = 0; // the pauses the request asked for
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

class FullReportBench : public ReportsTest {
protected:
    // Association 7's 2011 study with `count` components.
    void setComponents(int count)
    {
        exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID = 7"));
        addRows(7, count, 100);
    }
    // Rows of other associations in the same year table: 19 associations, `rows` rows in all.
    void crowd(int rows)
    {
        for (int a = 0; a < 19; ++a) addRows(1001 + a, rows / 19 + (a < rows % 19 ? 1 : 0), 100 + 10000 * (a + 1));
    }
    // The request's deliberate pauses are counted apart from its work.
    Figures request(bool regenerate)
    {
        Steps steps;
        SetReportLayoutFactory([&steps](const QString&) -> std::unique_ptr<PreparedReport> {
            return std::make_unique<TimedFullReport>(&steps);
        });
        gblnRegenerate = regenerate;
        const long long slept = services.pauses.totalSleptMs;
        steps.clock.start();
        PrintReports(15, QStringLiteral("Full Reserve Study Report"));
        const qint64 total = steps.clock.elapsed();
        EXPECT_GT(steps.written, 0) << "the PDF was written";
        return {steps.created, steps.written - steps.created, total, TimedFullReport::pages,
                services.pauses.totalSleptMs - slept};
    }
    // The best of a few requests with the report data already built (the first one rebuilds it).
    std::pair<Figures, Figures> measure()
    {
        const Figures rebuilt = request(true);
        Figures best = request(false);
        for (int k = 0; k < 2; ++k) {
            const Figures next = request(false);
            if (next.request < best.request) best = next;
        }
        return {rebuilt, best};
    }

private:
    void addRows(int association, int count, int firstId)
    {
        const QString component = QStringLiteral(
            "INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, "
            "YearNew, EstUsefulYears, EstRemainYears, ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        data.BeginTrans();
        for (int k = 1; k <= count; ++k) {
            const int useful = 5 + k % 26;
            const int age = (k * 7) % (useful + 1);
            exec(component, {association, k * 10, 1000 + k, QStringLiteral("Component %1").arg(k), 500.0 + 137.25 * k,
                             2011 - age, useful, useful - age, firstId + k});
        }
        data.CommitTrans();
    }
};

void row(const char* study, const Figures& f)
{
    std::printf("  %-34s %7lld %8lld %8lld %6d\n", study, static_cast<long long>(f.create),
                static_cast<long long>(f.layoutPdf), static_cast<long long>(f.request), f.pages);
}

void ratio(const char* what, qint64 ms, qint64 baseMs, double target)
{
    const double r = double(ms) / double(std::max<qint64>(1, baseMs));
    std::printf("    %-52s %6lld ms beside %6lld ms = %5.2fx   target < %.1fx   %s\n", what, static_cast<long long>(ms),
                static_cast<long long>(baseMs), r, target, verdict(r < target));
}

TEST_F(FullReportBench, FullReportToPdfByStudySizeAndCrowdedYearTable)
{
    main_window_test::RunSeedScript(controlDb, QStringLiteral("resources/control/51_ReportItems.sql"));
    load();
    const QString pdf = gstrAppDir + QStringLiteral("full.pdf");
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModePDF;

    // The regeneration and the status messages pause on purpose (a second after each rebuilt table, 150 ms per
    // status text) so that the user sees the steps; those pauses are not waited here and not counted.
    setComponents(200);
    request(true); // the first request loads fonts and pictures for the run: not counted
    auto [small, smallBuilt] = measure();
    setComponents(2000);
    const auto [large, largeBuilt] = measure();
    setComponents(200);
    crowd(20000);
    const auto [crowded, crowdedBuilt] = measure();
    // Alone once more, right after the crowded run, so that both see the same state of the machine: the better of
    // the two alone runs is the baseline.
    exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID > 1000"));
    auto [small2, smallBuilt2] = measure();
    if (small2.request < small.request) small = small2;
    if (smallBuilt2.request < smallBuilt.request) smallBuilt = smallBuilt2;

    std::printf("Full report to PDF (ms beyond the deliberate pauses; already built: best of 3)\n");
    std::printf("  %-34s %7s %8s %8s %6s\n", "study", "create", "lay+PDF", "request", "pages");
    std::printf(" with the report data rebuilt first:\n");
    row("200 components", small);
    row("2,000 components", large);
    row("200 components, crowded year table", crowded);
    std::printf(" with the report data already built:\n");
    row("200 components", smallBuilt);
    row("2,000 components", largeBuilt);
    row("200 components, crowded year table", crowdedBuilt);
    std::printf(" 2,000 components beside 200 (pages %.1fx):\n", double(large.pages) / std::max(1, small.pages));
    ratio("request, data rebuilt", large.request, small.request, 12);
    ratio("request, data built", largeBuilt.request, smallBuilt.request, 12);
    ratio("layout and PDF", largeBuilt.layoutPdf, smallBuilt.layoutPdf, 12);
    std::printf(" crowded year table beside alone:\n");
    ratio("request, data rebuilt", crowded.request, small.request, 1.2);
    ratio("request, data built", crowdedBuilt.request, smallBuilt.request, 1.2);
    std::printf(" 2,000 components, layout and PDF: %lld ms   target < 1500 ms   %s\n",
                static_cast<long long>(largeBuilt.layoutPdf), verdict(largeBuilt.layoutPdf < 1500));
    std::printf(" pauses of a request, not waited here: %lld ms with the data rebuilt, %lld ms with it built\n",
                small.pausedMs, smallBuilt.pausedMs);
}

} // namespace
} // namespace reports_test
