#pragma once
// One table of year columns of the yearly summaries (subYearlySummary, 15 columns, two places for the summary
// rows; subYearlySummaryP, 10 columns, three places): the year captions, the summary rows with their total,
// one row per component with its replacement costs, the expenditure totals and the ending-balance row.
// Every table builds the summary children of all the ranges of the report; the shell shows the places of
// the table's own range and hides the others, and a hidden place runs nothing.
#include "platform/report/Report.h"

#include <functional>
#include <memory>

class YearTable : public report::Report {
public:
    void ReportStart() override;
    void ReportHeader_Format();
    void ReportFooter_Format();

    // The shell's settings of block b (1 to the number of places) of a study starting in startYear: the year
    // captions, the projection columns of the component amounts and their totals, the places shown.
    void setBlock(int block, int startYear);

    int columns() const { return m_columns; }

    // The component rows' year columns, from the caption column's right edge: each year's replacement cost in
    // the detail (txtDat1...) and its total in the footer (txtTot1...), the names setBlock rebinds.
    static void addComponentColumns(std::vector<report::Control>& detail, std::vector<report::Control>& footer,
                                    int columns, int captionWidth);

protected:
    using ChildFactory = std::function<std::shared_ptr<report::Report>()>;
    YearTable(report::LayoutDescription layout, int columns, int places, ChildFactory summaryRows);

private:
    // Fills the places <place>2, <place>3, ... with summary children of each range.
    void fillPlaces(const QString& place, bool endingBalance);
    int m_columns;
    int m_places;
    ChildFactory m_summaryRows;
};
