/*
 * Prints one line per component with three balances beside its lives and cost, and closes with the
 * row count and the sums of the three balances. The sums come from grand-total fields over the
 * same columns as the rows, so no code adds them up. Code runs only to load the logo at the start
 * and to set the page number in the page footer. The data control has to be bound from outside
 * before the run, as rptFullReport does.
 */
#include "report_layouts/rptContributionBreakdown.h"
#include "report_layouts/PageFrame.h"

namespace {

using namespace report;

constexpr int kWidth = 10080;
// Shared by the row figures and the totals, so a sum prints in the same form as the column above
// it.
const QString kMoney = QStringLiteral("$#,##0.00");

Control heading(const char* name, int left, int width, int top, const char* caption)
{
    return label(QString::fromLatin1(name), left, top, width, 180, QString::fromLatin1(caption), 8.5).bold().right();
}

// A figure or number of the row, aligned right so that digits line up under the right-aligned
// headings.
Control cell(const char* name, int left, int width, const char* column)
{
    return field(QString::fromLatin1(name), left, 0, width, 270, QString::fromLatin1(column), 8).right();
}

// A sum over the whole report. It stands 90 down to clear the line drawn at the top of the footer,
// and its width of 990 is that of the balance columns: given the same left as its column, both end
// at the same right edge, for example 6930 + 990 = 7920.
Control total(const char* name, int left, const char* column)
{
    return field(QString::fromLatin1(name), left, 90, 990, 270, QString::fromLatin1(column), 8)
        .grandTotal()
        .format(kMoney)
        .right();
}

} // namespace

// The money columns are 990 wide with 90 between them: 5850 + 990 = 6840, and the next starts at
// 6930. The last one ends at 9090 + 990 = 10080, exactly the layout's width, so there is no room
// to widen a column without shifting the others. A column that moves must take its stacked
// headings, its field and its total along.
LayoutDescription rptContributionBreakdown::describe()
{
    // A long description wraps inside its column (the line grows) rather than running over the figures.
    Control component = field(QStringLiteral("txtComponent"), 1260, 0, 2790, 270, QStringLiteral("Component"), 8).grow();
    // Built apart from the list because its alignment has to be changed from the right-hand
    // default of heading().
    Control componentHeading = heading("Label10", 1260, 2790, 720, "Component");
    componentHeading.alignment = Alignment::Left;
    // Starts 90 after the count field, which ends at 630 + 450 = 1080, so that number and caption
    // read as one phrase.
    Control footerCaption = label(QStringLiteral("Label41"), 1170, 90, 4050, 270, QStringLiteral("Total Funded Components"), 8);
    return {QStringLiteral("rptContributionBreakdown"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2220,
                        page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupPageHeader"), 975, {
            heading("label1", 0, 360, 720, "ID"),
            heading("Label40", 450, 720, 720, "Acct"),
            componentHeading,
            heading("Label31", 4140, 630, 540, "Useful"), heading("Label29", 4140, 630, 720, "Life"),
            heading("Label27", 4770, 990, 360, "Remaining"), heading("Label26", 4860, 900, 540, "Useful"),
            heading("Label23", 4860, 900, 720, "Life"),
            heading("Label32", 5850, 990, 540, "Estimated"), heading("Label28", 5850, 990, 720, "Cost"),
            heading("Label44", 6930, 990, 360, "Fully"), heading("Label43", 6930, 990, 540, "Funded"),
            heading("Label42", 6930, 990, 720, "Balance"),
            heading("Label47", 8010, 990, 360, "Current"), heading("Label46", 8010, 990, 540, "Fund"),
            heading("Label45", 8010, 990, 720, "Balance"),
            heading("Label50", 9090, 990, 360, "Reserve"), heading("Label49", 9090, 990, 540, "Contribu-"),
            heading("Label48", 9090, 990, 720, "tions")}).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 270, {
            cell("txtID", 0, 360, "ID"),
            cell("txtAccountNumber", 450, 720, "AccountNumber"),
            component,
            cell("txtEstUsefulYears", 4140, 630, "EstUsefulYears"),
            cell("txtEstRemainYears", 4860, 900, "EstRemainYears"),
            cell("txtEstReplacementCost", 5850, 990, "EstReplacementCost").format(kMoney),
            cell("txtFullyFundedBalance", 6930, 990, "FullyFundedBalance").format(kMoney),
            cell("txtCurrentFundBal", 8010, 990, "CurrentFundBal").format(kMoney),
            cell("txtReserveContributions", 9090, 990, "ReserveContributions").format(kMoney),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 0).hidden(),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510,
                        page_frame::PageFooterControls(kWidth, 4230, false)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 360, {
            line(QStringLiteral("Line7"), 0, 0, 9990, 0),
            field(QStringLiteral("txtCount"), 630, 90, 450, 270, QStringLiteral("ID"), 8)
                .grandTotal(SummaryFunction::Count).right(),
            footerCaption,
            total("Field1", 6930, "FullyFundedBalance"),
            total("Field2", 8010, "CurrentFundBal"),
            total("Field3", 9090, "ReserveContributions")}),
    }};
}

rptContributionBreakdown::rptContributionBreakdown() : Report(describe())
{
    // Registered under the section's name; renaming the section in describe() alone would leave
    // this hook without its section.
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptContributionBreakdown::ReportStart() { page_frame::LoadLogo(*this); }

void rptContributionBreakdown::PageFooter_Format() { page_frame::SetPageNumber(*this); }
