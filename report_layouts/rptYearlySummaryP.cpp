/*
 * Stacks three ten-year tables of one study in a single detail section. The constructor passes the
 * layout to the base class and registers the detail handler; when that runs, each slot gets a new
 * subYearlySummaryP with the header text, the component query and its block number. The shell's
 * own header label serves as the source of that text.
 */
#include "report_layouts/rptYearlySummaryP.h"
#include "report_layouts/PageFrame.h"
#include "report_layouts/YearlySummary.h"
#include "report_layouts/subYearlySummaryP.h"

#include "core/core.h"

report::LayoutDescription rptYearlySummaryP::describe()
{
    using namespace report;
    return {QStringLiteral("rptYearlySummaryP"), 10860, {
        // Holds the header text for the tables; never printed.
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 0, {
            label(QStringLiteral("lblReportHeader"), 0, 0, 10800, 630, QStringLiteral("lblReportHeader"), 14.5)
                .bold()
                .center(),
            image(QStringLiteral("imgCompanyLogo"), 0, 0, 2520, 720)}).hidden(),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 1020, {
            subReport(QStringLiteral("SubReport1"), 0, 0, 10800, 270),
            pageBreak(QStringLiteral("PageBreak1"), 360).inactive(),
            subReport(QStringLiteral("SubReport2"), 0, 360, 10800, 270),
            subReport(QStringLiteral("SubReport3"), 0, 720, 10800, 270),
            pageBreak(QStringLiteral("PageBreak2"), 720).inactive()}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 0),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptYearlySummaryP::rptYearlySummaryP() : Report(describe())
{
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
}

void rptYearlySummaryP::ReportStart() { page_frame::LoadLogo(*this); }

void rptYearlySummaryP::Detail_Format()
{
    try {
        const int year = yearly_summary::StudyStartYear();
        const QString components = yearly_summary::ComponentQuery(year);
        // Passes 1 to 3 fill SubReport1 to SubReport3, so a further block needs another control in
        // describe().
        for (int block = 1; block <= 3; ++block) {
            auto table = std::make_shared<subYearlySummaryP>();
            control(QStringLiteral("SubReport%1").arg(block)).report = table;
            // The caption is copied while the detail is formatted, so the header text has to be
            // set on this report before then.
            table->control(QStringLiteral("lblReportHeader")).caption = control(QStringLiteral("lblReportHeader")).caption;
            yearly_summary::BindData(*table, components, yearly_summary::ComponentQueryParameters());
            table->setBlock(block, year);
        }
    } catch (const vb::VBError& e) {
        // A failure at block 2 leaves block 1 attached and block 3 without a table.
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}
