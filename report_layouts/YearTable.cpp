/*
 * Prints one block of the projection's year columns, with summary rows in the header and the
 * ending balance in the footer. The shell calls setBlock to point the captions and amount fields
 * at the block's years. When header and footer are formatted, fillPlaces creates a child report
 * for every block's range and puts it into its numbered place, and setBlock decides which place is
 * visible. Both compute the first projection column by the same rule and must keep doing so.
 */
#include "report_layouts/YearTable.h"
#include "report_layouts/YearlySummary.h"

#include "core/core.h"

// The factory is kept and called later, once per place each time places are filled.
YearTable::YearTable(report::LayoutDescription layout, int columns, int places, ChildFactory summaryRows)
    : Report(std::move(layout)), m_columns(columns), m_places(places), m_summaryRows(std::move(summaryRows))
{
    onFormat(QStringLiteral("ReportHeader"), [this] { ReportHeader_Format(); });
    // The closing rows are in the group footer, so ReportFooter_Format is tied to GroupFooter1 and
    // not to a report footer.
    onFormat(QStringLiteral("GroupFooter1"), [this] { ReportFooter_Format(); });
}

// The count must be at least the one given to the constructor, since setBlock looks up txtDat and
// txtTot for each of its columns.
void YearTable::addComponentColumns(std::vector<report::Control>& detail, std::vector<report::Control>& footer,
                                    int columns, int captionWidth)
{
    constexpr int kColumnWidth = 810;
    for (int n = 1; n <= columns; ++n) {
        const int left = captionWidth + kColumnWidth * (n - 1);
        const QString column = QStringLiteral("Year%1").arg(n);
        detail.push_back(report::field(QStringLiteral("txtDat%1").arg(n), left, 0, kColumnWidth, 270, column, 8)
                             .format(QStringLiteral("#,##0"))
                             .right());
        footer.push_back(report::field(QStringLiteral("txtTot%1").arg(n), left, 0, kColumnWidth, 270, column, 8.5)
                             .grandTotal()
                             .bold()
                             .format(QStringLiteral("#,##0"))
                             .right());
    }
}

void YearTable::ReportStart() { yearly_summary::CheckRowsAndRequery(*this); }

void YearTable::setBlock(int block, int startYear)
{
    // With 15 columns, block 2 starts at 15 * 1 + 1 = 16. For a study starting in 2011, lblYear0
    // then shows 2011 + 16 - 1 = 2026 and txtDat1 reads Year16.
    const int first = m_columns * (block - 1) + 1; // projection column of the first year column
    for (int k = 0; k < m_columns; ++k)
        control(QStringLiteral("lblYear%1").arg(k)).caption = yearly_summary::YearCaption(startYear + first - 1 + k);
    for (int n = 1; n <= m_columns; ++n) {
        const QString column = QStringLiteral("Year%1").arg(first + n - 1);
        control(QStringLiteral("txtDat%1").arg(n)).dataField = column;
        control(QStringLiteral("txtTot%1").arg(n)).dataField = column;
    }
    // Places are numbered from 2, so block 1 shows subRptHead2 and subRptFoot2, and block 2 those
    // ending in 3.
    for (const char* place : {"subRptFoot", "subRptHead"})
        for (int p = 1; p <= m_places; ++p)
            control(QLatin1String(place) + QString::number(p + 1)).visible = p == block;
}

void YearTable::fillPlaces(const QString& place, bool endingBalance)
{
    for (int r = 0; r < m_places; ++r) {
        std::shared_ptr<report::Report> child = m_summaryRows();
        // Here r counts from 0: in a table of 10 columns, r = 2 gives Year21 to Year30 and fills
        // the place ending in 4.
        const int first = m_columns * r + 1;
        yearly_summary::BindData(*child, endingBalance ? yearly_summary::EndingBalanceQuery(first, m_columns)
                                                       : yearly_summary::SummaryRowsQuery(first, m_columns));
        // The ending balance prints without a total line.
        child->section(QStringLiteral("ReportFooter")).visible = !endingBalance;
        // The child is moved away here, so its data and its footer must be set before this line.
        control(place + QString::number(r + 2)).report = std::move(child);
    }
}

void YearTable::ReportHeader_Format()
{
    try {
        fillPlaces(QStringLiteral("subRptHead"), false);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportHeader_Format"), e);
    }
}

void YearTable::ReportFooter_Format()
{
    try {
        fillPlaces(QStringLiteral("subRptFoot"), true);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Name() + QStringLiteral(":ReportFooter_Format"), e);
    }
}
