/*
 * Builds the layout of a 15-year table and passes it to YearTable with the column count and a
 * maker of summary-row subreports. The captions, detail and footer controls are gathered in
 * vectors first, because shared helpers work on them before the sections are put together.
 */
#include "report_layouts/subYearlySummary.h"
#include "report_layouts/subYSData.h"
#include "report_layouts/YearlySummary.h"

namespace {
constexpr int kColumns = 15;
// Rows of 14580 twips leave 12150 after the caption, which is 810 for each of the 15 years.
constexpr int kCaptionWidth = 2430; // twips; the year columns follow
} // namespace

report::LayoutDescription subYearlySummary::describe()
{
    using namespace report;
    std::vector<Control> captions;
    yearly_summary::AddYearCaptions(captions, 0, kColumns);
    const std::vector<Control> summaryRows = {
        subReport(QStringLiteral("subRptHead2"), 0, 0, 14580, 1080),
        subReport(QStringLiteral("subRptHead3"), 0, 0, 14580, 1080),
        label(QStringLiteral("Label2"), 0, 1080, kCaptionWidth, 270, QStringLiteral("     EXPENDITURES"), 8)};

    std::vector<Control> detail = {yearly_summary::HiddenDataControl(),
                                   field(QStringLiteral("txtComponent"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("Component"), 8).grow()};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("     TOTAL EXPENDITURES"), 8.5).bold()};
    // Has to run before the sections are built from these vectors, or the year columns would be
    // missing.
    addComponentColumns(detail, footer, kColumns, kCaptionWidth);
    footer.push_back(subReport(QStringLiteral("subRptFoot2"), 0, 360, 14580, 270));
    footer.push_back(subReport(QStringLiteral("subRptFoot3"), 0, 360, 14580, 270));

    return {QStringLiteral("subYearlySummary"), 14595, {
        // Fills the places of the summary rows; prints nothing of its own.
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 0),
        yearly_summary::CaptionRow(captions),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupHeader2"), 1320, summaryRows),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 210, detail),
        yearly_summary::ClosingRows(645, footer),
    }};
}

// The 2 matches the slots numbered 2 and 3 in describe(); the lambda makes a new subYSData on each
// call.
subYearlySummary::subYearlySummary()
    : YearTable(describe(), kColumns, 2, [] { return std::make_shared<subYSData>(); })
{
}
