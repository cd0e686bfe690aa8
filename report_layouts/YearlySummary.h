#pragma once
// What the yearly summaries share: the study's start year, the component query of the year-column tables, the
// summary-row queries over table Types, the binding of a child's data control, the "Nothing to report" start of
// a year-column table and the red figures of the summary rows.
//
// The summaries print one column per projection year. A block that starts at projection column `first` shows
// Year<first> to Year<first + count - 1> of ReserveOutput under the years start + first - 1 onwards.
#include "platform/report/Report.h"

#include <QString>
#include <QVariantList>
#include <vector>

namespace yearly_summary {

// The calendar year of the main window's fiscal-year ending date: the first projection year.
int StudyStartYear();

// A year caption: the number with its sign position, a blank before 2011.
QString YearCaption(int year);

// The current association's components of the year's component table that have a component row in
// ReserveOutput, by Sequence then ID: Component and every column of ReserveOutput. The association is bound.
QString ComponentQuery(int startYear);
QVariantList ComponentQueryParameters();

// The summary rows (kinds above 2 but 6, captioned by Types) or the ending-balance row (kind 6) of the
// projection columns first .. first + count - 1, under the aliases SumOfYear1 .. SumOfYear<count>.
QString SummaryRowsQuery(int first, int count);
QString EndingBalanceQuery(int first, int count);

// The year-column tables' caption row at `top`: "YEAR" over the component captions, then lblYear0 ..
// lblYear<columns - 1> over the year columns (2430 twips in, 810 wide). In a 15-column table the last two
// captions stand 90 twips left of their columns.
void AddYearCaptions(std::vector<report::Control>& header, int top, int columns);

// The sections that frame a year-column table's rows. The caption row (the controls AddYearCaptions made,
// 270 high) is a header of the whole table that repeats at the top of every page the table continues on;
// the closing rows (the expenditure totals and the ending balance, `height` high) keep together with the
// table's last component row. Their hooks: ReportFooter_Format fills the closing rows' places.
report::Section CaptionRow(std::vector<report::Control> captions);
report::Section ClosingRows(int height, std::vector<report::Control> controls);

// The hidden data control of a year-column table or its summary rows, where their layouts place it.
report::Control HiddenDataControl();

// Sets a child's DataControl1 to read the data database with the query.
void BindData(report::Report& child, const QString& sql, const QVariantList& params = {});

// ReportStart of a year-column table: without component rows (or rows that cannot be read) the warning
// "Nothing to report" and the table closes itself; then the rows are read afresh. Failures are passed over.
void CheckRowsAndRequery(report::Report& table);

// Fields <prefix>1 .. <prefix><count> print red below zero, black otherwise (Null counts as not below).
void ColorNegatives(report::Report& layout, const QString& prefix, int count);

} // namespace yearly_summary
