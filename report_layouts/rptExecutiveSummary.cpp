/*
 * Prints a single block of captions and figures in the Detail section, partly read from the row
 * and partly computed from it. Fields with a column name are filled by the data control; those
 * with an empty column name are filled by Detail_Format, which reads the bound fields back,
 * derives the monthly, yearly and per-unit amounts and writes them into their controls. Missing
 * inputs travel through the arithmetic as an empty optional, so a gap in the data shows as an
 * empty field and not as zero.
 */
#include "report_layouts/rptExecutiveSummary.h"
#include "report_layouts/PageFrame.h"

#include "core/core.h"

#include "platform/vb/Conversions.h"

#include <optional>

namespace {

using namespace report;

// The lefts below leave 90 between neighbours: a figure ends at 4320 + 1440 = 5760 and its words
// start at 5850; a yearly figure ends at 7740 + 1350 = 9090 and "per Year" starts at 9180.
constexpr int kWidth = 11430;
constexpr int kCaptionLeft = 270;
constexpr int kFigureLeft = 4320;
constexpr int kWordsLeft = 5850;
constexpr int kYearLeft = 7740;
constexpr int kPerYearLeft = 9180;

// The default width ends the caption at 270 + 3960 = 4230, short of the figures at 4320.
Control caption(const char* name, int top, const char* text, int left = kCaptionLeft, int width = 3960)
{
    return label(QString::fromLatin1(name), left, top, width, 270, QString::fromLatin1(text), 10).bold();
}

// An empty column name marks a figure that Detail_Format computes. The pattern belongs to the
// control, so computed values are set as plain numbers and formatted only for print.
Control figure(const char* name, int top, const char* column, const char* pattern, int left = kFigureLeft,
               int width = 1440)
{
    return field(QString::fromLatin1(name), left, top, width, 270, QString::fromLatin1(column), 10)
        .bold()
        .right()
        .format(QString::fromLatin1(pattern));
}

// A figure of the row as a number; none when it is missing.
using Figure = std::optional<double>;

// Reads what the control holds now, so the bound fields must already carry the row's values.
// Content that is present but not a number raises a VBError, which Detail_Format catches.
Figure figureOf(const Control& c)
{
    const QVariant v = c.value();
    if (vb::IsNull(v)) return std::nullopt;
    return vb::CDbl(v);
}

// A zero divisor gives a missing figure, not an infinite one; this is what keeps a study with 0
// units from printing nonsense.
Figure quotient(Figure a, Figure b)
{
    if (!a || !b || *b == 0) return std::nullopt;
    return *a / *b;
}

// One missing part makes the sum missing too; counting it as zero would print a partial amount as
// if it were complete.
Figure sum(Figure a, Figure b)
{
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// An invalid QVariant stands for a missing figure and clears the field.
QVariant valueOf(Figure f) { return f ? QVariant(*f) : QVariant(); }

} // namespace

// The names given here are the ones Detail_Format looks up, so a renamed control must be renamed
// there too. txtReserveAlloc is wider than the yearly figures above it but starts further left,
// and 7650 + 1440 gives the same right edge of 9090.
LayoutDescription rptExecutiveSummary::describe()
{
    const char* money = "$#,##0.00";
    const char* rate = "0.00%";
    return {QStringLiteral("rptExecutiveSummary"), kWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 2205,
                page_frame::ReportHeaderControls(kWidth)),
        report::section(SectionKind::PageHeader, QStringLiteral("PageHeader"), 0).hidden(),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 3885, {
            caption("Label40", 270, "Fiscal Year Ending: ", kCaptionLeft, 2070),
            figure("txtFiscalYear", 270, "FYEndingDate", "mm/dd/yyyy"),
            caption("Label43", 540, "Total Units:"),
            figure("txtUnits", 540, "Units", "#,##0"),
            caption("Label44", 810, "Annual Inflation Rate:"),
            figure("txtInflation", 810, "InflationRate", rate),
            caption("Label60", 1080, "Annual Assessment Increase Rate:"),
            figure("txtAnnualAssessIncrease", 1080, "InflationDues", rate),
            caption("Label45", 1350, "Interest Rate on Reserve Deposit:"),
            figure("txtInterest", 1350, "InterestRate", rate),
            caption("Label46", 1620, "Tax Rate on Interest:"),
            figure("txtTaxRate", 1620, "TaxRate", rate),
            caption("Label47", 1890, "Contingency:").hidden(),
            figure("txtContingency", 1890, "Contingency", rate),
            caption("Label48", 2160, "Beginning Balance:"),
            figure("txtStartReserveBalance", 2160, "ReserveBalance", money),
            caption("Label49", 2430, "Reserve Contributions:"),
            figure("txtMonthlyReserveContribution", 2430, "", money),
            caption("Label50", 2430, "per month", kWordsLeft, 1170),
            figure("txtAnnualReserveContribution", 2430, "AnnualProvision", money, kYearLeft, 1350),
            caption("Label51", 2430, "per Year", kPerYearLeft, 1170),
            figure("txtContPerUnit", 2700, "", money),
            caption("Label52", 2700, "per unit monthly", kWordsLeft, 1890),
            caption("Label53", 2970, "Average Net Interest Earned:"),
            figure("txtMOInterestIncome", 2970, "", money),
            caption("Label54", 2970, "per month", kWordsLeft, 1170),
            figure("txtInterestIncome", 2970, "AnnualInterest", money, kYearLeft, 1350),
            caption("Label55", 2970, "per Year", kPerYearLeft, 1170),
            caption("Label56", 3240, "Allocation to Reserves:"),
            figure("txtMonthlyReserveAlloc", 3240, "", money),
            caption("Label57", 3240, "per month", kWordsLeft, 1170),
            figure("txtReserveAlloc", 3240, "", money, 7650, 1440),
            caption("Label58", 3240, "per Year", kPerYearLeft, 1170),
            figure("txtAllocUnit", 3510, "", money),
            caption("Label59", 3510, "per unit monthly", kWordsLeft, 1890),
            report::dataControl().hidden()}),
        report::section(SectionKind::PageFooter, QStringLiteral("PageFooter"), 510,
                page_frame::PageFooterControls(kWidth, 4770, false)),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 0),
    }};
}

rptExecutiveSummary::rptExecutiveSummary() : Report(describe())
{
    // Runs the computation when the section is formatted, which is when the row's values can be
    // read from its fields.
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("PageFooter"), [this] { PageFooter_Format(); });
}

void rptExecutiveSummary::ReportStart() { page_frame::LoadLogo(*this); }

// Works from three bound inputs to six derived figures. With 12,000 a year in contributions, 600
// interest and 10 units: 1,000 per month, 50 interest per month, 100 per unit monthly, then 1,050
// per month and 12,600 per year allocated, and 105 per unit monthly.
void rptExecutiveSummary::Detail_Format()
{
    try {
        // Unrounded figures, each from the fields set before it; the money format rounds only what prints. A
        // figure whose inputs are missing, or a per-unit figure of a study without units, prints empty.
        const auto set = [this](const char* name, Figure f) {
            control(QString::fromLatin1(name)).setValue(valueOf(f));
            return f;
        };
        // The inputs are read before anything is written, so a value that is not a number stops
        // the work before the first derived field is set.
        const Figure annual = figureOf(control(QStringLiteral("txtAnnualReserveContribution")));
        const Figure interest = figureOf(control(QStringLiteral("txtInterestIncome")));
        const Figure units = figureOf(control(QStringLiteral("txtUnits")));
        const Figure monthly = set("txtMonthlyReserveContribution", quotient(annual, 12));
        const Figure monthlyInterest = set("txtMOInterestIncome", quotient(interest, 12));
        set("txtContPerUnit", quotient(monthly, units));
        // Needs both monthly figures from above; the per-unit allocation is in turn derived from
        // this result.
        const Figure monthlyAllocation = set("txtMonthlyReserveAlloc", sum(monthly, monthlyInterest));
        set("txtReserveAlloc", sum(annual, interest));
        set("txtAllocUnit", quotient(monthlyAllocation, units));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void rptExecutiveSummary::PageFooter_Format() { page_frame::SetPageNumber(*this); }
