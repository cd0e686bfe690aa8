#pragma once
// The summary rows of one year-column table (subYSData, 15 columns; subYSDataP, 10): one row per captioned
// kind of the projection with its amounts, and the "    TOTAL RESERVE FUNDS" line of their sums, which the
// ending-balance row hides. Amounts below zero print red.
#include "platform/report/Report.h"

class SummaryRows : public report::Report {
public:
    void ReportStart() override;
    void Detail_Format();
    void ReportFooter_Format();

protected:
    SummaryRows(const QString& name, int printWidth, int columns);

private:
    static report::LayoutDescription describe(const QString& name, int printWidth, int columns);
    int m_columns;
};
