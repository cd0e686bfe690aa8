// Timings of the full report (not a ctest test): the main window on its fixture databases with a study of 200
// components, the full report written as PDF through the report preparation, once with the report data rebuilt
// first and once with it already built. Each step is printed with its target.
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

void line(const char* step, qint64 ms, qint64 targetMs)
{
    if (targetMs > 0)
        std::printf("  %-44s %6lld ms   target < %lld ms   %s\n", step, static_cast<long long>(ms),
                    static_cast<long long>(targetMs), ms < targetMs ? "met" : "MISSED");
    else
        std::printf("  %-44s %6lld ms\n", step, static_cast<long long>(ms));
}

class FullReportBench : public ReportsTest {};

TEST_F(FullReportBench, TwoHundredComponentsToPdf)
{
    main_window_test::RunSeedScript(controlDb, QStringLiteral("resources/control/51_ReportItems.sql"));
    exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID = 7"));
    const QString component = QStringLiteral(
        "INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, "
        "YearNew, EstUsefulYears, EstRemainYears, ID) VALUES (7, ?, ?, ?, ?, ?, ?, ?, ?)");
    data.BeginTrans();
    for (int k = 1; k <= 200; ++k) {
        const int useful = 5 + k % 26;
        const int age = (k * 7) % (useful + 1);
        exec(component, {k * 10, 1000 + k, QStringLiteral("Component %1").arg(k), 500.0 + 137.25 * k, 2011 - age, useful,
                         useful - age, 100 + k});
    }
    data.CommitTrans();
    load();

    const QString pdf = gstrAppDir + QStringLiteral("full.pdf");
    AnswerFile answer(pdf);
    SetExportFileDialog(&answer);
    gintOutputMode = OutputModePDF;

    // The regeneration and the status messages pause on purpose (a second after each rebuilt table, 150 ms per
    // status text) so that the user sees the steps; those pauses are counted apart from the work.
    std::printf("Full report of 200 components to PDF\n");
    for (const bool regenerate : {true, false}) {
        Steps steps;
        SetReportLayoutFactory([&steps](const QString&) -> std::unique_ptr<PreparedReport> {
            return std::make_unique<TimedFullReport>(&steps);
        });
        gblnRegenerate = regenerate;
        const long long slept = services.pauses.totalSleptMs;
        steps.clock.start();
        PrintReports(15, QStringLiteral("Full Reserve Study Report"));
        const qint64 total = steps.clock.elapsed();
        ASSERT_GT(steps.written, 0) << "the PDF was written";

        std::printf(regenerate ? "With the report data rebuilt first:\n" : "With the report data already built:\n");
        line(regenerate ? "rebuild the report data, create the layout" : "create the layout", steps.created, 0);
        line("lay out the pages", steps.laidOut - steps.created, 0);
        line("write the PDF", steps.written - steps.laidOut, 0);
        line("whole request", total, regenerate ? 3000 : 2000);
        std::printf("  %d pages, %lld KB; pauses of the request, not waited here: %lld ms\n", TimedFullReport::pages,
                    static_cast<long long>(QFileInfo(pdf).size() / 1024), services.pauses.totalSleptMs - slept);
    }
}

} // namespace
} // namespace reports_test
