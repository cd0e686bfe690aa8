#pragma once
// The Annual Expenditure Detail: for each fiscal year of the projection with replacements, a heading with the
// year, one line per component replaced in it with its (negative) expenditure, and the year's sub-total.
#include "platform/report/Report.h"

class rptExpenditureDetail : public report::Report {
public:
    rptExpenditureDetail();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void FiscalYearHeader_Format();
    void PageFooter_Format();
};
