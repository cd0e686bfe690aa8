/*
 * Builds the layout of a ten-year table, with a header section of its own, and gives it to
 * YearTable along with a maker of subYSDataP subreports. The head and foot slots are generated by
 * two loops that have to cover the same numbers.
 */
#include "report_layouts/subYearlySummaryP.h"
#include "report_layouts/subYSDataP.h"
#include "report_layouts/YearlySummary.h"

namespace {
constexpr int kColumns = 10;
constexpr int kPrintWidth = 10530;
// Of the 10530 twips, 8100 remain after the caption, or 810 for each of the 10 years.
constexpr int kCaptionWidth = 2430; // twips; the year columns follow
} // namespace

report::LayoutDescription subYearlySummaryP::describe()
{
    using namespace report;
    // rptYearlySummaryP finds this label by name and replaces its caption, so the name has to
    // stay.
    std::vector<Control> header = {
        label(QStringLiteral("lblReportHeader"), 0, 0, 10800, 630, QStringLiteral("lblReportHeader"), 12).bold().center(),
        image(QStringLiteral("imgCompanyLogo"), 0, 0, 2520, 720)};
    std::vector<Control> captions;
    yearly_summary::AddYearCaptions(captions, 0, kColumns);
    std::vector<Control> summaryRows;
    // Gives subRptHead2 to subRptHead4, all at one position and ending at 1080, where the label
    // below begins.
    for (int p = 2; p <= 4; ++p)
        summaryRows.push_back(subReport(QStringLiteral("subRptHead%1").arg(p), 0, 0, kPrintWidth, 1080));
    summaryRows.push_back(label(QStringLiteral("Label2"), 0, 1080, kCaptionWidth, 270, QStringLiteral("     EXPENDITURES"), 8));

    std::vector<Control> detail = {report::dataControl().hidden(),
                                   field(QStringLiteral("txtComponent"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("Component"), 8).grow()};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("     TOTAL EXPENDITURES"), 8.5).bold()};
    addComponentColumns(detail, footer, kColumns, kCaptionWidth);
    for (int p = 2; p <= 4; ++p)
        footer.push_back(subReport(QStringLiteral("subRptFoot%1").arg(p), 0, 360, kPrintWidth, 270));

    return {QStringLiteral("subYearlySummaryP"), kPrintWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 810, header),
        yearly_summary::CaptionRow(captions),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupHeader2"), 1395, summaryRows),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 210, detail),
        yearly_summary::ClosingRows(690, footer),
    }};
}

// The 3 agrees with the slots numbered 2 to 4 in describe(); change both together.
subYearlySummaryP::subYearlySummaryP()
    : YearTable(describe(), kColumns, 3, [] { return std::make_shared<subYSDataP>(); })
{
}
