/*
 * Supplies the yearly summary tables with their queries, data binding, caption and closing
 * sections, and colouring. The queries read ReserveOutput, where Type tells the rows apart: 1 for
 * components, 6 for the ending balance, and the other values above 2 for the summary rows.
 * Connection and association come from the globals gcnData and glngAssociationID at the time of
 * the call, so both must be set before a table is bound.
 */
#include "report_layouts/YearlySummary.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/main_window.h"

#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"

namespace yearly_summary {

// Reads the text now in the main window's field, so the result follows what is entered there;
// 06/30/2011 gives 2011.
int StudyStartYear()
{
    return vb::CDate(engineWindow().fieldText(MainWindowField::FYEndingDate)).date().year();
}

QString YearCaption(int year) { return vb::Str(year); }

QString ComponentQuery(int startYear)
{
    // The table name depends on the start year, and the brackets let it stand in the SQL as one
    // identifier. A component without a row in ReserveOutput has a null Type after the join, so
    // the condition Type = 1 leaves it out.
    const QString table = QLatin1Char('[') + PerYearTableName(startYear, PerYearTable::ReserveStudy) + QLatin1Char(']');
    return QStringLiteral("SELECT Component, ReserveOutput.* FROM ") + table +
           QStringLiteral(" LEFT JOIN ReserveOutput ON ") + table +
           QStringLiteral(".ID = ReserveOutput.ID WHERE Type = 1 AND AssociationID = ? ORDER BY ") + table +
           QStringLiteral(".Sequence, ") + table + QStringLiteral(".ID");
}

// The value for the single placeholder of ComponentQuery; the two must be passed together.
QVariantList ComponentQueryParameters() { return {glngAssociationID}; }

namespace {

// Renames the sums by their place in the block, so that the same child fields serve every block.
// With first 16 and count 15 it selects Sum(Year16) AS SumOfYear1 up to Sum(Year30) AS
// SumOfYear15. Types.Type is grouped along with Description because the condition and the sort
// order use it.
QString sumsQuery(int first, int count, const QString& having)
{
    QString sql = QStringLiteral("SELECT Description");
    for (int n = 1; n <= count; ++n)
        sql += QStringLiteral(", Sum(Year%1) AS SumOfYear%2").arg(first + n - 1).arg(n);
    // No association condition: ReserveOutput holds the one projection of the current association.
    return sql + QStringLiteral(" FROM Types INNER JOIN ReserveOutput ON Types.Type = ReserveOutput.Type "
                                "GROUP BY Description, Types.Type Having ") +
           having + QStringLiteral(" ORDER BY Types.Type");
}

} // namespace

QString SummaryRowsQuery(int first, int count)
{
    // Type 6 is left out here because EndingBalanceQuery fetches it for a row of its own; in the
    // sums it would be added to the total line.
    return sumsQuery(first, count, QStringLiteral("Types.Type > 2 AND Types.Type <> 6"));
}

QString EndingBalanceQuery(int first, int count) { return sumsQuery(first, count, QStringLiteral("Types.Type = 6")); }

void BindData(report::Report& child, const QString& sql, const QVariantList& params)
{
    report::DataControl& data = child.dataControl();
    data.setConnection(gcnData);
    data.setSource(sql, params);
}

void CheckRowsAndRequery(report::Report& table)
{
    // Starts as true so that a failed read counts as no rows and brings up the same message.
    bool empty = true;
    try {
        empty = table.dataControl().eof();
    } catch (const vb::VBError&) {
        // Rows that cannot be read are nothing to report either.
    }
    if (empty) {
        gstrMsgText = QStringLiteral("Nothing to report");
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrTitle));
        table.Close();
    }
    try {
        table.dataControl().Requery();
    } catch (const vb::VBError&) {
        // The rows stay as they were opened.
    }
}

void ColorNegatives(report::Report& layout, const QString& prefix, int count)
{
    for (int n = 1; n <= count; ++n) {
        report::Control& c = layout.control(prefix + QString::number(n));
        const QVariant v = c.value();
        // Null and empty values are sorted out before the conversion, so CDbl only gets a value
        // that has some text. They print black.
        const bool negative = !vb::IsNull(v) && !v.toString().isEmpty() && vb::CDbl(v) < 0;
        // Black is set explicitly because the same control prints the next row and would otherwise
        // stay red after a negative amount.
        c.foreColor = negative ? 255 : 0;
    }
}

// The captions are numbered from 0, as YearTable::setBlock looks them up, and show "YYYY" until it
// puts the years in.
void AddYearCaptions(std::vector<report::Control>& header, int top, int columns)
{
    constexpr int captionWidth = 2430, columnWidth = 810;
    header.push_back(report::label(QStringLiteral("Label3"), 900, top, 1530, 270, QStringLiteral("YEAR"), 8.5).bold());
    for (int k = 0; k < columns; ++k) {
        // Only in the table of 15 columns do the last two captions stand 90 further left: k = 13
        // gives 2430 + 10530 - 90 = 12870. With 10 columns nothing is shifted.
        const int left = captionWidth + columnWidth * k - (columns == 15 && k >= 13 ? 90 : 0);
        header.push_back(report::label(QStringLiteral("lblYear%1").arg(k), left, top, columnWidth, 270,
                                       QStringLiteral("YYYY"), 8.5)
                             .bold()
                             .right());
    }
}

report::Section CaptionRow(std::vector<report::Control> captions)
{
    return report::section(report::SectionKind::GroupHeader, QStringLiteral("GroupHeader1"), 270, std::move(captions))
        .repeated();
}

// YearTable ties its footer handler to the name GroupFooter1, so the name must stay the same in
// both.
report::Section ClosingRows(int height, std::vector<report::Control> controls)
{
    return report::section(report::SectionKind::GroupFooter, QStringLiteral("GroupFooter1"), height, std::move(controls))
        .together();
}

// The control only carries the data, which BindData gives it later; being hidden, its position
// does not matter to the printed page.
report::Control HiddenDataControl()
{
    report::Control data = report::dataControl().hidden();
    data.left = 5760;
    data.top = 1260;
    data.width = 270;
    data.height = 180;
    return data;
}

} // namespace yearly_summary
