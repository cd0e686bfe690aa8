/*
 * Lays out a table of summed amounts, one caption and a row of year columns, with a total line of
 * the same geometry, and colours the amounts as each section is formatted. The fields read
 * Description and SumOfYear1, SumOfYear2 and so on, the column names that the queries of
 * yearly_summary give their results. That source must be bound before the report starts, because
 * ReportStart only runs it again.
 */
#include "report_layouts/SummaryRows.h"
#include "report_layouts/YearlySummary.h"

#include "core/core.h"

namespace {
constexpr int kCaptionWidth = 2430; // twips; the year columns follow, 810 wide each
constexpr int kColumnWidth = 810;
} // namespace

// Runs while the base class is still being constructed, so it is static and takes all it needs as
// arguments.
report::LayoutDescription SummaryRows::describe(const QString& name, int printWidth, int columns)
{
    using namespace report;
    std::vector<Control> detail = {yearly_summary::HiddenDataControl(),
                                   field(QStringLiteral("txtDescription"), 0, 0, kCaptionWidth, 180,
                                         QStringLiteral("Description"), 8)};
    std::vector<Control> footer = {label(QStringLiteral("Label1"), 0, 0, kCaptionWidth, 200,
                                         QStringLiteral("    TOTAL RESERVE FUNDS"), 8)};
    for (int n = 1; n <= columns; ++n) {
        // Column 1 starts at 2430 and column 3 at 2430 + 2 * 810 = 4050; fifteen columns end at
        // 14580.
        const int left = kCaptionWidth + kColumnWidth * (n - 1);
        const QString column = QStringLiteral("SumOfYear%1").arg(n);
        // The sums of the projection's money: printed from their exact amounts.
        detail.push_back(field(QStringLiteral("txtY%1").arg(n), left, 0, kColumnWidth, 180, column, 8)
                             .asMoney()
                             .format(QStringLiteral("#,##0"))
                             .right());
        // Bound to the same column as the detail field above it, but totalled over the rows.
        footer.push_back(field(QStringLiteral("txtTot%1").arg(n), left, 0, kColumnWidth, 180, column, 8)
                             .grandTotal()
                             .asMoney()
                             .format(QStringLiteral("#,##0"))
                             .right());
    }
    return {name, printWidth, {
        report::section(SectionKind::ReportHeader, QStringLiteral("ReportHeader"), 0),
        report::section(SectionKind::Detail, QStringLiteral("Detail"), 255, detail),
        report::section(SectionKind::ReportFooter, QStringLiteral("ReportFooter"), 255, footer),
    }};
}

SummaryRows::SummaryRows(const QString& name, int printWidth, int columns)
    : Report(describe(name, printWidth, columns)), m_columns(columns)
{
    // The section names must be those given in describe. The handlers hold this object's address,
    // so it must not be copied or moved to another place.
    onFormat(QStringLiteral("Detail"), [this] { Detail_Format(); });
    onFormat(QStringLiteral("ReportFooter"), [this] { ReportFooter_Format(); });
}

void SummaryRows::ReportStart()
{
    try {
        dataControl().Requery();
    } catch (const vb::VBError&) {
        // The rows as they were opened.
    }
}

void SummaryRows::Detail_Format()
{
    try {
        // m_columns is the count describe was given, so txtY1 up to the last name looked up all
        // exist.
        yearly_summary::ColorNegatives(*this, QStringLiteral("txtY"), m_columns);
    } catch (const vb::VBError& e) {
        // Name() tells apart the derived reports that share this handler.
        ReportUnexpectedError(Name() + QStringLiteral(":Detail_Format"), e);
    }
}

void SummaryRows::ReportFooter_Format()
{
    try {
        yearly_summary::ColorNegatives(*this, QStringLiteral("txtTot"), m_columns);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportFooter_Format"), e);
    }
}
