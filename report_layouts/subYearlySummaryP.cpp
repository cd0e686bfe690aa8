#include "report_layouts/subYearlySummaryP.h"
#include "report_layouts/subYSDataP.h"
#include "report_layouts/YearlySummary.h"

namespace {
constexpr int kColumns = 10;
constexpr int kPrintWidth = 10530;
constexpr int kCaptionWidth = 2430; // twips; the year columns follow
} // namespace

report::LayoutDescription subYearlySummaryP::describe()
{
    using namespace report;
    std::vector<Control> header = {
        label(QStringLiteral("lblReportHeader"), 0, 0, 10800, 630, QStringLiteral("lblReportHeader"), 12).bold().center(),
        image(QStringLiteral("imgCompanyLogo"), 0, 0, 2520, 720)};
    yearly_summary::AddYearCaptions(header, 810, kColumns);
    for (int p = 2; p <= 4; ++p)
        header.push_back(subReport(QStringLiteral("subRptHead%1").arg(p), 0, 1080, kPrintWidth, 1080));
    header.push_back(label(QStringLiteral("Label2"), 0, 2160, kCaptionWidth, 270, QStringLiteral("     EXPENDITURES"), 8));

    std::vector<Control> detail = {report::dataControl().hidden(),
                                   field(QStringLiteral("txtComponent"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("Component"), 8)};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("     TOTAL EXPENDITURES"), 8.5).bold()};
    addComponentColumns(detail, footer, kColumns, kCaptionWidth);
    for (int p = 2; p <= 4; ++p)
        footer.push_back(subReport(QStringLiteral("subRptFoot%1").arg(p), 0, 360, kPrintWidth, 270));

    return {QStringLiteral("subYearlySummaryP"), kPrintWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2475, header),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 210, detail),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 690, footer),
    }};
}

subYearlySummaryP::subYearlySummaryP()
    : YearTable(describe(), kColumns, 3, [] { return std::make_shared<subYSDataP>(); })
{
}
