#pragma once
// The 30-year yearly summary (landscape): the projection of the current association in two blocks of 15 fiscal
// years, one column per year, under a page header with the title and the logo.
#include "platform/report/Report.h"

class rptYearlySummary : public report::Report {
public:
    rptYearlySummary();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void Detail_Format();
    void PageFooter_Format();
};
