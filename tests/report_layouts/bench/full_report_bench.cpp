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
#include <vector>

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
    // One request that rebuilds the report data, then one with it already built. A request runs first
    // uncounted: the first rebuild after another case replaces that case's report data, and after the 2,000
    // components that alone costs about 18 ms, which fell on whichever case came next (the crowded one).
    std::pair<Figures, Figures> measure()
    {
        request(true);
        const Figures rebuilt = request(true);
        return {rebuilt, request(false)};
    }
    void uncrowd() { exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID > 1000")); }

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

// The rounds of one case, and their medians figure by figure.
struct Runs {
    std::vector<Figures> all;
    static qint64 medianOf(std::vector<qint64> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    qint64 median(qint64 Figures::*figure) const
    {
        std::vector<qint64> v;
        for (const Figures& f : all) v.push_back(f.*figure);
        return medianOf(v);
    }
};

void row(const char* study, const Runs& r)
{
    std::printf("  %-34s %7lld %8lld %8lld %6d\n", study, static_cast<long long>(r.median(&Figures::create)),
                static_cast<long long>(r.median(&Figures::layoutPdf)), static_cast<long long>(r.median(&Figures::request)),
                r.all.front().pages);
}

// The ratio of the medians, with the spread of the rounds' own ratios (each round ran both cases one after the
// other, so a busy moment of the machine slows both alike).
void ratio(const char* what, const Runs& measured, const Runs& base, qint64 Figures::*figure, double target)
{
    const qint64 ms = measured.median(figure), baseMs = base.median(figure);
    const double r = double(ms) / double(std::max<qint64>(1, baseMs));
    std::vector<double> rounds;
    for (size_t k = 0; k < measured.all.size() && k < base.all.size(); ++k)
        rounds.push_back(double(measured.all[k].*figure) / double(std::max<qint64>(1, base.all[k].*figure)));
    std::sort(rounds.begin(), rounds.end());
    std::printf("    %-40s %6lld ms beside %6lld ms = %5.2fx (%.2f-%.2f)  target < %.1fx  %s\n", what,
                static_cast<long long>(ms), static_cast<long long>(baseMs), r, rounds.front(), rounds.back(), target,
                verdict(r < target));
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
    // The cases take turns, round after round: a load that comes and goes falls on all of them.
    constexpr int kRounds = 5;
    Runs small, smallBuilt, large, largeBuilt, crowded, crowdedBuilt;
    for (int round = 0; round < kRounds; ++round) {
        setComponents(200);
        auto [s, sb] = measure();
        small.all.push_back(s);
        smallBuilt.all.push_back(sb);
        setComponents(2000);
        auto [l, lb] = measure();
        large.all.push_back(l);
        largeBuilt.all.push_back(lb);
        setComponents(200);
        crowd(20000);
        auto [c, cb] = measure();
        crowded.all.push_back(c);
        crowdedBuilt.all.push_back(cb);
        uncrowd();
    }

    std::printf("Full report to PDF (ms beyond the deliberate pauses; medians of %d interleaved rounds)\n", kRounds);
    std::printf("  %-34s %7s %8s %8s %6s\n", "study", "create", "lay+PDF", "request", "pages");
    std::printf(" with the report data rebuilt first:\n");
    row("200 components", small);
    row("2,000 components", large);
    row("200 components, crowded year table", crowded);
    std::printf(" with the report data already built:\n");
    row("200 components", smallBuilt);
    row("2,000 components", largeBuilt);
    row("200 components, crowded year table", crowdedBuilt);
    std::printf(" 2,000 components beside 200 (pages %.1fx):\n",
                double(large.all.front().pages) / std::max(1, small.all.front().pages));
    ratio("request, data rebuilt", large, small, &Figures::request, 12);
    ratio("request, data built", largeBuilt, smallBuilt, &Figures::request, 12);
    ratio("layout and PDF", largeBuilt, smallBuilt, &Figures::layoutPdf, 12);
    std::printf(" crowded year table beside alone:\n");
    ratio("request, data rebuilt", crowded, small, &Figures::request, 1.2);
    ratio("request, data built", crowdedBuilt, smallBuilt, &Figures::request, 1.2);
    const qint64 largeLayout = largeBuilt.median(&Figures::layoutPdf);
    std::printf(" 2,000 components, layout and PDF: %lld ms   target < 1500 ms   %s\n",
                static_cast<long long>(largeLayout), verdict(largeLayout < 1500));
    std::printf(" pauses of a request, not waited here: %lld ms with the data rebuilt, %lld ms with it built\n",
                small.all.front().pausedMs, smallBuilt.all.front().pausedMs);
}

} // namespace
} // namespace reports_test
