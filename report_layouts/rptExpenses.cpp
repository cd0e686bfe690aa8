#include "report_layouts/rptExpenses.h"
#include "report_layouts/PageFrame.h"

#include "platform/vb/Conversions.h"

namespace {

using namespace report;

constexpr int kWidth = 9360;

Control heading(const char* name, int left, int width, int top, const char* caption, bool leftAligned = false)
{
    Control c = label(QString::fromLatin1(name), left, top, width, 180, QString::fromLatin1(caption), 8.5).bold();
    if (!leftAligned) c.center();
    return c;
}

Control amount(const char* name, int left, int top, double points)
{
    return field(QString::fromLatin1(name), left, top, 1350, 270, {}, points).format(QStringLiteral("$#,##0.00")).right();
}

// The yearly and monthly amount of one item entered per day, week, month or year; false for any other period
// (an empty one included), which counts as nothing. Raises when the amount of a known period is not a number.
bool expenseAmounts(const QVariant& unit, const QVariant& amount, vb::Currency& yearly, vb::Currency& monthly)
{
    if (vb::IsNull(unit)) return false;
    const double period = vb::CDbl(unit);
    if (period == 2) {
        monthly = vb::CCur(amount);
        yearly = monthly * 12;
        return true;
    }
    if (period == 0) yearly = vb::CCur(amount) * 365;
    else if (period == 1) yearly = vb::CCur(amount) * 52;
    else if (period == 3) yearly = vb::CCur(amount);
    else return false;
    monthly = yearly / 12.0;
    return true;
}

} // namespace

LayoutDescription rptExpenses::describe()
{
    // A long item name wraps inside its column (the row grows) rather than running over the amounts.
    Control item = field(QStringLiteral("txtComponent"), 990, 0, 5220, 270, QStringLiteral("ExpenseItem"), 10).grow();
    return {QStringLiteral("rptExpenses"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2250,
                page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::GroupHeader, QStringLiteral("GroupPageHeader"), 945, {
            heading("Label15", 0, 900, 540, "ACCOUNT"), heading("Label3", 0, 900, 720, "NUMBER"),
            heading("Label9", 990, 5220, 720, "EXPENSE ITEM", true),
            heading("Label16", 6570, 1350, 360, "MONTHLY"), heading("Label18", 6570, 1350, 540, "EXPENSE"),
            heading("Label10", 6570, 1350, 720, "AMOUNT"),
            heading("Label20", 8010, 1350, 360, "YEARLY"), heading("Label21", 8010, 1350, 540, "EXPENSE"),
            heading("Label19", 8010, 1350, 720, "AMOUNT")}).repeated(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 330, {
            field(QStringLiteral("txtAccountNumber"), 0, 0, 900, 270, QStringLiteral("AccountNumber"), 9).right(),
            item,
            amount("txtMonthlyExpense", 6570, 0, 10),
            amount("txtYearlyExpense", 8010, 0, 10),
            report::dataControl().hidden()}),
        report::section(SectionKind::GroupFooter, QStringLiteral("GroupPageFooter"), 0).hidden(),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 495,
                page_frame::PageFooterControls(kWidth, 4770, true)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 450, {
            line(QStringLiteral("Line1"), 90, 90, kWidth, 90).hidden(),
            label(QStringLiteral("Label36"), 5220, 180, 1170, 270, QStringLiteral("TOTALS"), 10).bold(),
            amount("txtMonthlyTotal", 6570, 180, 10).bold(),
            amount("txtYearlyTotal", 8010, 180, 10).bold()}),
    }};
}

rptExpenses::rptExpenses() : Report(describe())
{
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("ReportFooter"), [this] { ReportFooter_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptExpenses::ReportStart()
{
    page_frame::LoadLogo(*this);
    curMonthlyTotal = 0;
    curYearlyTotal = 0;
}

void rptExpenses::Detail_Format()
{
    // The amount fields keep their values from row to row: a row that cannot be computed prints them empty
    // rather than with the previous item's amounts.
    Control& monthlyField = control(QStringLiteral("txtMonthlyExpense"));
    Control& yearlyField = control(QStringLiteral("txtYearlyExpense"));
    monthlyField.setValue(QVariant());
    yearlyField.setValue(QVariant());
    try {
        DataControl& data = dataControl();
        const QVariant unit = data.Fields(QStringLiteral("Unit"));
        const QVariant amount = data.Fields(QStringLiteral("ExpenseAmount"));
        vb::Currency yearly;
        vb::Currency monthly;
        if (!expenseAmounts(unit, amount, yearly, monthly)) yearly = monthly = vb::Currency();
        curYearlyTotal += yearly;
        curMonthlyTotal += monthly;
        monthlyField.setValue(QVariant::fromValue(monthly));
        yearlyField.setValue(QVariant::fromValue(yearly));
    } catch (const vb::VBError&) {
        // A row that fails adds nothing and the report goes on with the next one.
    }
}

void rptExpenses::ReportFooter_Format()
{
    control(QStringLiteral("txtMonthlyTotal")).setValue(QVariant::fromValue(curMonthlyTotal));
    control(QStringLiteral("txtYearlyTotal")).setValue(QVariant::fromValue(curYearlyTotal));
}

void rptExpenses::PageFooter_Format() { page_frame::SetPageNumber(*this); }
