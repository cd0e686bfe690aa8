/*
 * Groups the expenditure rows by fiscal year: each group opens with a heading that names the year,
 * lists its components and closes with a sub-total and a line across the page. The engine does the
 * grouping and the adding; code only writes the year into the heading label, loads the logo and
 * sets the page number. The rows come from a data control that is bound from outside, as in
 * rptFullReport.
 */
#include "report_layouts/rptExpenditureDetail.h"
#include "report_layouts/PageFrame.h"

#include "platform/vb/Format.h"

namespace {

using namespace report;

constexpr int kWidth = 10080;

Control heading(const char* name, int left, int width, const char* caption)
{
    return label(QString::fromLatin1(name), left, 90, width, 270, QString::fromLatin1(caption), 10).bold();
}

// The shared footer controls, with the report name and the footer line moved out to the left edge.
// They are recognised by name, so if page_frame named them differently the loop would change
// nothing and give no error.
std::vector<Control> pageFooter()
{
    std::vector<Control> controls = page_frame::PageFooterControls(kWidth, 4230, true);
    for (Control& c : controls) {
        if (c.name == QLatin1String("lblReportName")) c.left = 0;
        // A line is placed by its end points, so its start is moved through x1 and not through
        // left.
        if (c.name == QLatin1String("Line6")) c.x1 = 0;
    }
    return controls;
}

} // namespace

// The name FiscalYearHeader ties three places together: the group section, the sub-total that sums
// over that group, and the hook in the constructor. They have to be renamed together.
// lblFiscalYear starts without a caption because its text depends on the group.
LayoutDescription rptExpenditureDetail::describe()
{
    return {QStringLiteral("rptExpenditureDetail"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2220,
                        page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("FiscalYearHeader"), 735, {
            heading("Label41", 0, 1620, "Fiscal Year"),
            heading("label1", 1710, 630, "ID").right(),
            heading("Label40", 2430, 1080, "Acct").right(),
            heading("Label10", 3600, 4770, "Component"),
            heading("Label28", 8460, 1620, "Expenditure").right(),
            label(QStringLiteral("lblFiscalYear"), 0, 450, 3600, 270, {}, 10).bold()}).groupOn(QStringLiteral("FiscalYear")),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 270, {
            field(QStringLiteral("txtID"), 1710, 0, 630, 270, QStringLiteral("ID")).right(),
            field(QStringLiteral("txtAccountNumber"), 2430, 0, 1080, 270, QStringLiteral("AccountNumber")).right(),
            // A long description wraps inside its column (the line grows) rather than running over the amount.
            field(QStringLiteral("txtComponent"), 3600, 0, 4770, 270, QStringLiteral("Component")).grow(),
            field(QStringLiteral("txtExpenditure"), 8460, 0, 1620, 270, QStringLiteral("Expenditure"))
                .format(QStringLiteral("$#,##0.00")).right(),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("FiscalYearFooter"), 570, {
            label(QStringLiteral("Label42"), 0, 90, 3600, 270, QStringLiteral("Sub Total")).bold(),
            field(QStringLiteral("Field1"), 8460, 90, 1620, 270, QStringLiteral("Expenditure"))
                .subTotal(QStringLiteral("FiscalYearHeader")).format(QStringLiteral("$#,##0.00")).bold().right(),
            line(QStringLiteral("Line4"), 0, 450, kWidth, 450)}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510, pageFooter()),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptExpenditureDetail::rptExpenditureDetail() : Report(describe())
{
    // Runs per group header, so the label is rewritten for each year; without it the heading would
    // have no year.
    onFormat(QStringLiteral("FiscalYearHeader"), [this] { FiscalYearHeader_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptExpenditureDetail::ReportStart() { page_frame::LoadLogo(*this); }

// Builds the caption from the current row, for example "2015 Fiscal Year" for 2015. The pattern
// 0000 prints the year as four plain digits, without a thousands separator.
void rptExpenditureDetail::FiscalYearHeader_Format()
{
    // The data control stands on the group's first row.
    control(QStringLiteral("lblFiscalYear")).caption =
        vb::Format(dataControl().Fields(QStringLiteral("FiscalYear")), QStringLiteral("0000")) +
        QStringLiteral(" Fiscal Year");
}

void rptExpenditureDetail::PageFooter_Format() { page_frame::SetPageNumber(*this); }
