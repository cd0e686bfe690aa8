#include "report_layouts/subYearlySummary.h"
#include "report_layouts/subYSData.h"
#include "report_layouts/YearlySummary.h"

namespace {
constexpr int kColumns = 15;
constexpr int kCaptionWidth = 2430; // twips; the year columns follow
} // namespace

report::LayoutDescription subYearlySummary::describe()
{
    using namespace report;
    std::vector<Control> header;
    yearly_summary::AddYearCaptions(header, 0, kColumns);
    header.push_back(subReport(QStringLiteral("subRptHead2"), 0, 270, 14580, 1080));
    header.push_back(subReport(QStringLiteral("subRptHead3"), 0, 270, 14580, 1080));
    header.push_back(label(QStringLiteral("Label2"), 0, 1350, kCaptionWidth, 270, QStringLiteral("     EXPENDITURES"), 8));

    std::vector<Control> detail = {yearly_summary::HiddenDataControl(),
                                   field(QStringLiteral("txtComponent"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("Component"), 8)};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("     TOTAL EXPENDITURES"), 8.5).bold()};
    addComponentColumns(detail, footer, kColumns, kCaptionWidth);
    footer.push_back(subReport(QStringLiteral("subRptFoot2"), 0, 360, 14580, 270));
    footer.push_back(subReport(QStringLiteral("subRptFoot3"), 0, 360, 14580, 270));

    return {QStringLiteral("subYearlySummary"), 14595, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 1590, header),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 210, detail),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 645, footer),
    }};
}

subYearlySummary::subYearlySummary()
    : YearTable(describe(), kColumns, 2, [] { return std::make_shared<subYSData>(); })
{
}
