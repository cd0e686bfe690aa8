/*
 * Prints two 15-year tables of one study on wide pages. The constructor hands the layout to the
 * base class and hooks up the section handlers, ReportStart loads the logo, and Detail_Format puts
 * a fresh subYearlySummary into each slot, bound to the component query. The query text and start
 * year are worked out once, so both tables rest on the same study.
 */
#include "report_layouts/rptYearlySummary.h"
#include "report_layouts/PageFrame.h"
#include "report_layouts/YearlySummary.h"
#include "report_layouts/subYearlySummary.h"

#include "core/core.h"

report::LayoutDescription rptYearlySummary::describe()
{
    using namespace report;
    return {QStringLiteral("rptYearlySummary"), 14760, {
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 720, {
            label(QStringLiteral("lblReportHeader"), 0, 0, 14670, 540, QStringLiteral("lblReportHeader"), 14.5)
                .bold()
                .center(),
            image(QStringLiteral("imgCompanyLogo"), 0, 0, 2520, 720)}),
        // No data: the detail prints once and holds both blocks, one after the other.
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 630, {
            subReport(QStringLiteral("SubReport1"), 0, 0, 14580, 270),
            pageBreak(QStringLiteral("PageBreak1"), 360).inactive(),
            subReport(QStringLiteral("SubReport2"), 0, 360, 14580, 270)}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 450, {
            line(QStringLiteral("Line6"), 0, 90, 14760, 90),
            label(QStringLiteral("lblReportName"), 0, 180, 6390, 270, QStringLiteral("lblReportName"), 8),
            label(QStringLiteral("lblPageNumber"), 6480, 180, 1260, 270, QStringLiteral("lblPageNumber"), 8).right(),
            field(QStringLiteral("txtPageCount"), 7740, 180, 540, 270, {}, 8).pageCount(),
            label(QStringLiteral("lblReportDate"), 12510, 180, 2250, 270, QStringLiteral("lblReportDate"), 8).right()}),
    }};
}

rptYearlySummary::rptYearlySummary() : Report(describe())
{
    // The handler is tied to its section by text alone, so the name must match one in describe().
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptYearlySummary::ReportStart() { page_frame::LoadLogo(*this); }

void rptYearlySummary::Detail_Format()
{
    try {
        const int year = yearly_summary::StudyStartYear();
        const QString components = yearly_summary::ComponentQuery(year);
        // The bound matches the SubReport controls in describe(): block 1 fills SubReport1 and
        // block 2 fills SubReport2.
        for (int block = 1; block <= 2; ++block) {
            auto table = std::make_shared<subYearlySummary>();
            control(QStringLiteral("SubReport%1").arg(block)).report = table;
            yearly_summary::BindData(*table, components, yearly_summary::ComponentQueryParameters());
            // Both tables get the same unshifted start year; only the block number tells them
            // apart.
            table->setBlock(block, year);
        }
    } catch (const vb::VBError& e) {
        // Only VB errors end here; a table attached before the failure stays in its slot.
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void rptYearlySummary::PageFooter_Format() { page_frame::SetPageNumber(*this); }
