#pragma once
// The cash-flow yearly summary of the full report (portrait): the projection of the current association in
// three tables of ten study years, one below the other, each under the block's header text, which the full
// report writes into lblReportHeader. The shell itself prints nothing outside its tables.
#include "platform/report/Report.h"

class rptYearlySummaryP : public report::Report {
public:
    rptYearlySummaryP();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void Detail_Format();
};
