/*
 * Lays out a portrait table with one line per row of the bound query, column headings in a group
 * header marked as repeated, and a closing line that counts the rows. The layout is built once by
 * the static describe() and handed to the base class; after that only the logo at the start and
 * the page number in the footer are filled by code. The query is not set here: rptFullReport, for
 * one, binds the data control, changes the sort order to ID and hides this page footer in favour
 * of its own.
 */
#include "report_layouts/rptComponentList.h"
#include "report_layouts/PageFrame.h"

namespace {

using namespace report;

constexpr int kWidth = 10080;

// One line of a column heading, 180 high. Headings of several words are stacked from separate
// labels at tops 360, 540 and 720, so the last lines of the columns share one baseline and end at
// 900, inside the 960 high header.
Control heading(const char* name, int left, int width, int top, const char* caption)
{
    return label(QString::fromLatin1(name), left, top, width, 180, QString::fromLatin1(caption), 8.5).bold().right();
}

// A right-aligned field at the top of the row, 270 high like the Detail section itself.
Control cell(const char* name, int left, int width, const char* column)
{
    return field(QString::fromLatin1(name), left, 0, width, 270, QString::fromLatin1(column), 8).right();
}

} // namespace

LayoutDescription rptComponentList::describe()
{
    // A long description wraps inside its column (the line grows) rather than running over the lives.
    Control component = field(QStringLiteral("txtComponent"), 1350, 0, 3330, 270, QStringLiteral("Component"), 8).grow();
    // heading() aligns right to suit the figures; the description is text and starts at the left,
    // so its heading is turned back to match.
    Control componentHeading = heading("Label10", 1350, 3330, 720, "Component");
    componentHeading.alignment = Alignment::Left;
    return {QStringLiteral("rptComponentList"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2220,
                        page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0,
                        {line(QStringLiteral("Line1"), 0, 0, kWidth, 0).hidden()}).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupPageHeader"), 960, {
            heading("label1", 0, 450, 720, "ID"),
            heading("Label40", 540, 720, 720, "Acct"),
            componentHeading,
            heading("Label31", 6570, 630, 540, "Useful"), heading("Label29", 6570, 630, 720, "Life"),
            heading("Label27", 7650, 990, 360, "Remaining"), heading("Label26", 7650, 990, 540, "Useful"),
            heading("Label23", 7650, 990, 720, "Life"),
            heading("Label32", 8730, 1350, 540, "Estimated"), heading("Label28", 8730, 1350, 720, "Cost")}).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 270, {
            cell("txtID", 0, 450, "ID"),
            cell("txtAccountNumber", 540, 720, "AccountNumber"),
            component,
            cell("txtEstUsefulYears", 6570, 720, "EstUsefulYears"),
            cell("txtEstRemainYears", 7560, 1080, "EstRemainYears"),
            cell("txtEstReplacementCost", 8730, 1350, "EstReplacementCost").format(QStringLiteral("$#,##0.00")),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 0).hidden(),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510,
                        page_frame::PageFooterControls(kWidth, 4230, false)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 360, {
            line(QStringLiteral("Line7"), 0, 0, 9990, 0),
            field(QStringLiteral("txtCount"), 810, 90, 450, 270, QStringLiteral("ID"), 8)
                .grandTotal(SummaryFunction::Count).right(),
            label(QStringLiteral("Label41"), 1359, 90, 4050, 270, QStringLiteral("Total Funded Components"), 8)}),
    }};
}

rptComponentList::rptComponentList() : Report(describe())
{
    // The hook is found by section name, so this string must stay equal to the one in describe().
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptComponentList::ReportStart() { page_frame::LoadLogo(*this); }

void rptComponentList::PageFooter_Format() { page_frame::SetPageNumber(*this); }
