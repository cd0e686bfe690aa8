/*
 * Prints one line per projection year, with a rating word worked out while the line is formatted.
 * describe() binds the amounts to data columns but leaves the study parameters and the rating
 * unbound. ReportHeader_Format fills the parameters from the shared reserve-parameters recordset,
 * and Detail_Format derives the rating from the percentage of the current row through
 * PercentFundedRating. Both handlers find their controls by the names given in describe(), so a
 * renamed control has to change in both places.
 */
#include "report_layouts/rptPercentFunded.h"
#include "report_layouts/PageFrame.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

namespace {

using namespace report;

// The third parameter box starts at 8820 and is 2610 wide, so it ends exactly at this width.
constexpr int kWidth = 11430;

// Takes its control by value, so the caller's control expression is copied and the styled copy
// returned.
Control parameter(Control c) { return c.fontSize(8.5).bold(); }

// One line of a column heading. Taller headings are stacked from several of these at tops 180
// apart, the last at 720, so that headings of one, two or three lines share a bottom edge. Right
// alignment is the default because the amounts below are right-aligned too.
Control heading(const char* name, int left, int width, int top, const char* caption, bool centred = false)
{
    Control c = label(QString::fromLatin1(name), left, top, width, 180, QString::fromLatin1(caption), 8.5).bold();
    return centred ? c.center() : c.right();
}

// One field of the detail line. A null pattern leaves the value unformatted, as for the year; an
// empty column name makes a field that the code must fill, as for txtRating.
Control cell(const char* name, int left, int width, const char* column, const char* pattern, bool centred = false)
{
    Control c = field(QString::fromLatin1(name), left, 0, width, 270, QString::fromLatin1(column), 8);
    if (pattern) c.format(QString::fromLatin1(pattern));
    return centred ? c.center() : c.right();
}

// A value of the reserve-parameters row the main window stands on, through its format; empty when the
// recordset stands on no row or the value is missing.
QString parameterText(const char* column, const char* pattern)
{
    // The order matters: whether the recordset exists and is open is settled before its position
    // is asked for, and the value is read only when it stands on a row.
    if (grsReserveParameters.isNothing() || !grsReserveParameters.isOpen() || grsReserveParameters.eof()
        || grsReserveParameters.bof())
        return {};
    // The percent sign in a pattern multiplies by 100, so a stored rate of 0.025 prints as 2.50%.
    // The part after the semicolon is for negative rates.
    return vb::Format(grsReserveParameters.value(QString::fromLatin1(column)), QString::fromLatin1(pattern));
}

} // namespace

QString PercentFundedRating(float p)
{
    // The limits are float literals on purpose of the comparison: 0.7 in single precision lies
    // slightly below 0.7 in double precision, so against a double limit a stored 0.7 would fall
    // under "Fair". Here it equals the limit and rates "Strong". Each limit belongs to the higher
    // rating, and a negative percentage rates "Weak".
    if (p < 0.3f) return QStringLiteral("Weak");
    if (p < 0.7f) return QStringLiteral("Fair");
    if (p < 1.3f) return QStringLiteral("Strong");
    return QStringLiteral("Too High");
}

LayoutDescription rptPercentFunded::describe()
{
    std::vector<Control> header = page_frame::ReportHeaderControls(kWidth);
    const std::vector<Control> studyParameters = {
        parameter(label(QStringLiteral("Label40"), 0, 2520, 1620, 270, QStringLiteral("Fiscal Year Ending: ")).right()),
        parameter(field(QStringLiteral("txtFiscalYear"), 1620, 2520, 1170, 270)),
        shape(QStringLiteral("Shape1"), 3420, 2430, 2610, 450),
        parameter(label(QStringLiteral("Label41"), 3780, 2520, 1170, 270, QStringLiteral("Interest Rate:")).right()),
        parameter(field(QStringLiteral("txtInterest"), 4950, 2520, 990, 270).right()),
        shape(QStringLiteral("Shape2"), 6120, 2430, 2610, 450),
        parameter(label(QStringLiteral("Label42"), 6390, 2520, 1260, 270, QStringLiteral("Inflation Rate:")).right()),
        parameter(field(QStringLiteral("txtInflation"), 7650, 2520, 990, 270).right()),
        shape(QStringLiteral("Shape3"), 8820, 2430, 2610, 450),
        parameter(label(QStringLiteral("Label43"), 8910, 2520, 1440, 270, QStringLiteral("Dues Increases:")).right()),
        parameter(field(QStringLiteral("txtDuesIncrease"), 10350, 2520, 990, 270).right())};
    // The study parameters share the report header with the common page-frame controls; they sit
    // from 2430 downwards, within the section height of 3060.
    header.insert(header.end(), studyParameters.begin(), studyParameters.end());
    return {QStringLiteral("rptPercentFunded"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 3060, header),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupPageHeader"), 990, {
            heading("label1", 180, 450, 720, "Year", true),
            heading("Label16", 720, 1350, 360, "Beginning"), heading("Label18", 720, 1350, 540, "Reserve"),
            heading("Label10", 720, 1350, 720, "Balance"),
            heading("Label20", 2160, 1350, 360, "Fully"), heading("Label21", 2160, 1350, 540, "Funded"),
            heading("Label19", 2160, 1350, 720, "Balance"),
            heading("Label24", 3600, 810, 540, "Percent"), heading("Label22", 3600, 810, 720, "Funded"),
            heading("Label25", 4500, 810, 720, "Rating", true),
            heading("Label30", 5400, 1350, 360, "Annual"), heading("Label31", 5400, 1350, 540, "Reserve"),
            heading("Label29", 5400, 1350, 720, "Contributions"),
            heading("Label27", 6840, 1350, 360, "Loans or"), heading("Label26", 6840, 1350, 540, "Special"),
            heading("Label23", 6840, 1350, 720, "Assessments"),
            heading("Label32", 8280, 1350, 540, "Interest"), heading("Label28", 8280, 1350, 720, "Income"),
            heading("Label39", 9720, 1350, 360, "Projected"), heading("Label38", 9720, 1350, 540, "Reserve"),
            heading("Label33", 9720, 1350, 720, "Expenses")}).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 270, {
            cell("txtYear", 180, 450, "Year", nullptr, true),
            cell("txtStartReserveBalance", 720, 1350, "StartReserveBalance", "$#,##0.00"),
            cell("txtFullyFundedBalance", 2160, 1350, "FullyFundedBalance", "$#,##0.00"),
            cell("txtPercentFunded", 3600, 810, "PercentFunded", "0.00%"),
            cell("txtRating", 4500, 810, "", nullptr, true),
            cell("txtAnnualReserveContribution", 5400, 1350, "AnnualReserveContribution", "$#,##0.00"),
            cell("txtSpecialAssessments", 6840, 1350, "SpecialAssessments", "$#,##0.00"),
            cell("txtInterestIncome", 8280, 1350, "InterestIncome", "$#,##0.00"),
            cell("txtReserveExpenses", 9720, 1350, "ReserveExpenses", "$#,##0.00"),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 0).hidden(),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510,
                page_frame::PageFooterControls(kWidth, 4770, false)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptPercentFunded::rptPercentFunded() : Report(describe())
{
    // The report header needs its own handler because its parameter fields have no data column.
    onFormat(QStringLiteral("ReportHeader"), [this] { ReportHeader_Format(); });
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptPercentFunded::ReportStart() { page_frame::LoadLogo(*this); }

void rptPercentFunded::ReportHeader_Format()
{
    // Each field is filled separately, so one missing parameter leaves its own field empty and the
    // others still print.
    control(QStringLiteral("txtFiscalYear")).setText(parameterText("FYEndingDate", "MM/DD/YYYY"));
    control(QStringLiteral("txtInflation")).setText(parameterText("InflationRate", "#0.00%;-#0.00%"));
    control(QStringLiteral("txtInterest")).setText(parameterText("InterestRate", "#0.00%;-#0.00%"));
    control(QStringLiteral("txtDuesIncrease")).setText(parameterText("InflationDues", "#0.00%;-#0.00%"));
}

void rptPercentFunded::Detail_Format()
{
    try {
        Control& percent = control(QStringLiteral("txtPercentFunded"));
        Control& rating = control(QStringLiteral("txtRating"));
        // A year with nothing to be funded has no percent funded (the projection stores 0 for the quotient it
        // could not form), so neither a percentage nor a rating prints for it.
        const QVariant fullyFunded = control(QStringLiteral("txtFullyFundedBalance")).value();
        // The Null tests come first, so the currency conversion does not see a Null. Testing the
        // percentage alone would not do: a stored 0 can also be a real result, a year with an
        // empty reserve but something to fund, which should print 0.00% and "Weak".
        if (vb::IsNull(percent.value()) || vb::IsNull(fullyFunded) || vb::CCur(fullyFunded) == vb::Currency()) {
            // Clearing the value suppresses the percentage that the data binding supplied.
            percent.setValue(QVariant());
            // The rating is unbound, so it is set on both paths; otherwise this row could carry
            // the word of an earlier one.
            rating.setText(QString());
            return;
        }
        // The rating works on the stored fraction, not on the printed text: 0.8 prints as 80.00%
        // and rates "Strong".
        rating.setText(PercentFundedRating(vb::CSng(percent.value())));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void rptPercentFunded::PageFooter_Format() { page_frame::SetPageNumber(*this); }
