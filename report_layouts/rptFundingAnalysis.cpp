/*
 * Prints thirty projection years through a layout of fifteen year columns by running one group
 * twice over the same component rows. describe() lays the columns out bound to the first fifteen
 * years, and ReportStart sets the pass and the starting year. YearRangeHeader_Format points the
 * columns at the years of the current pass before the rows print; YearRangeFooter_Format closes
 * the pass and, after the first, rewinds the data so that the group begins again. intPass ties the
 * two handlers together: the footer works out its own years from it before raising it.
 */
#include "report_layouts/rptFundingAnalysis.h"
#include "report_layouts/PageFrame.h"
#include "report_layouts/YearlySummary.h"
#include "report_layouts/subYSData.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/vb/Conversions.h"

namespace {

// Two passes of 15 cover Year1 to Year30. Another value must still fit that range and the field
// names built below.
constexpr int kColumns = 15;
constexpr int kCaptionWidth = 2430; // twips; the year columns follow, 810 wide each
// Fifteen columns of 810 after the caption's 2430 end at 14580, the width given to both
// sub-reports.
constexpr int kColumnWidth = 810;

// The detail fields of year columns 1 to 15, as the layout names them.
QString detailField(int n) { return n == 1 ? QStringLiteral("txt2005") : QStringLiteral("Field%1").arg(n - 1); }
// The year-range footer's totals of year columns 1 to 15.
QString totalField(int n) { return QStringLiteral("Field%1").arg(n + 16); }

} // namespace

report::LayoutDescription rptFundingAnalysis::describe()
{
    using namespace report;
    std::vector<Control> header;
    yearly_summary::AddYearCaptions(header, 90, kColumns);
    header.push_back(subReport(QStringLiteral("subRptHead"), 0, 360, 14580, 1080));
    header.push_back(label(QStringLiteral("Label2"), 0, 1530, kCaptionWidth, 270, QStringLiteral("     EXPENDITURES"), 8));

    std::vector<Control> detail = {yearly_summary::HiddenDataControl(),
                                   field(QStringLiteral("txtComponent"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("Component"), 8).grow()};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 270,
                                         QStringLiteral("     TOTAL EXPENDITURES"), 8.5).bold()};
    // Column n gets one detail field and one total: n = 1 gives txt2005 and Field17, n = 2 gives
    // Field1 and Field18, n = 15 gives Field14 and Field31. The two name ranges do not meet, so a
    // control can be looked up by name alone.
    for (int n = 1; n <= kColumns; ++n) {
        const int left = kCaptionWidth + kColumnWidth * (n - 1);
        const QString column = QStringLiteral("Year%1").arg(n);
        detail.push_back(field(detailField(n), left, 0, kColumnWidth, 270, column, 8).format(QStringLiteral("#,##0")).right());
        // The total is scoped to the year-range group, not to the whole report, because the
        // component rows are read once per pass.
        footer.push_back(field(totalField(n), left, 0, kColumnWidth, 270, column, 8.5)
                             .subTotal(QStringLiteral("YearRangeHeader"))
                             .bold()
                             .format(QStringLiteral("#,##0"))
                             .right());
    }
    // Empty in the layout; YearRangeFooter_Format puts the ending balance of the current pass
    // here.
    footer.push_back(subReport(QStringLiteral("subRptFoot"), 0, 360, 14580, 270));

    return {QStringLiteral("rptFundingAnalysis"), 14760, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 525, {
            label(QStringLiteral("lblReportHeader"), 0, 0, 14490, 540, QStringLiteral("lblReportHeader"), 16)
                .fontName(QStringLiteral("Times New Roman MT Extra Bold"))
                .bold()
                .center()}),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("YearRangeHeader"), 1800, header),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 210, detail),
        report::section(SectionKind::GroupFooter, QStringLiteral("YearRangeFooter"), 630, footer),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 450, {
            line(QStringLiteral("Line3"), 90, 90, 14580, 90),
            label(QStringLiteral("lblReportName"), 90, 180, 6030, 270, QStringLiteral("lblReportName"), 8),
            label(QStringLiteral("lblPageNumber"), 6120, 180, 1260, 270, QStringLiteral("lblPageNumber"), 8).right(),
            field(QStringLiteral("txtPageCount"), 7380, 180, 540, 270, {}, 8).pageCount(),
            label(QStringLiteral("lblReportDate"), 12240, 180, 2250, 270, QStringLiteral("lblReportDate"), 8).right()}),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptFundingAnalysis::rptFundingAnalysis() : Report(describe())
{
    // Handlers are attached by section name, so these strings must match the names in describe().
    onFormat(QStringLiteral("YearRangeHeader"), [this] { YearRangeHeader_Format(); });
    onFormat(QStringLiteral("YearRangeFooter"), [this] { YearRangeFooter_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptFundingAnalysis::ReportStart()
{
    yearly_summary::CheckRowsAndRequery(*this);
    try {
        intStartYear = short(vb::CDate(grsReserveParameters.value(QStringLiteral("FYEndingDate"))).date().year());
    } catch (const vb::VBError&) {
        // Passed over like every failure of the start; the captions then count from 0.
    }
    // Puts a report object that has already run back to the first fifteen years.
    intPass = 1;
}

void rptFundingAnalysis::YearRangeHeader_Format()
{
    try {
        // Pass 1 gives column 1, pass 2 gives column 16.
        const int first = kColumns * (intPass - 1) + 1; // projection column of the first year column
        // The labels count from 0 while the projection columns count from 1, hence the - 1. With a
        // start year of 2005 the first pass passes on 2005 to 2019 and the second 2020 to 2034.
        for (int k = 0; k < kColumns; ++k)
            control(QStringLiteral("lblYear%1").arg(k)).caption = yearly_summary::YearCaption(intStartYear + first - 1 + k);
        for (int n = 1; n <= kColumns; ++n) {
            // Detail field and total move to the same column together; if one were left behind,
            // the total would add up another year than the one printed above it.
            const QString column = QStringLiteral("Year%1").arg(first + n - 1);
            control(detailField(n)).dataField = column;
            control(totalField(n)).dataField = column;
        }
        // A new sub-report per pass, bound to the summary rows of the same fifteen years as the
        // columns.
        auto rows = std::make_shared<subYSData>();
        yearly_summary::BindData(*rows, yearly_summary::SummaryRowsQuery(first, kColumns));
        rows->section(QStringLiteral("ReportFooter")).visible = true;
        control(QStringLiteral("subRptHead")).report = rows;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":YearRangeHeader_Format"), e);
    }
}

void rptFundingAnalysis::YearRangeFooter_Format()
{
    try {
        const int first = kColumns * (intPass - 1) + 1;
        auto balance = std::make_shared<subYSData>();
        yearly_summary::BindData(*balance, yearly_summary::EndingBalanceQuery(first, kColumns));
        // The same sub-report class serves the head and the foot of the group; its ReportFooter
        // section is shown there and hidden here.
        balance->section(QStringLiteral("ReportFooter")).visible = false;
        control(QStringLiteral("subRptFoot")).report = balance;
        // Tested after the balance query is built, so the query still uses the years of the pass
        // that is ending. In the second pass the condition fails and the data is not rewound
        // again, which ends the repetition.
        if (intPass == 1) {
            // The second pass reads the component rows again from the first, on a new page.
            intPass = 2;
            section(QStringLiteral("YearRangeFooter")).newPage = report::NewPage::After;
            dataControl().MoveFirst();
            dataControl().Requery();
        }
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":YearRangeFooter_Format"), e);
    }
}

void rptFundingAnalysis::PageFooter_Format() { page_frame::SetPageNumber(*this); }
