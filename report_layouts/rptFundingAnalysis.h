#pragma once
// The funding analysis: the yearly cash-flow summary as one layout. Its year-range group runs twice over the
// component rows, years 1-15 of the projection and then, on a new page, years 16-30, each pass with its
// summary rows and its ending balance. Its creator gives DataControl1 the component rows (Component and Year1
// to Year30, as yearly_summary::ComponentQuery) and fills the page labels.
#include "platform/report/Report.h"

class rptFundingAnalysis : public report::Report {
public:
    rptFundingAnalysis();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void YearRangeHeader_Format();
    void YearRangeFooter_Format();
    void PageFooter_Format();

    short intPass = 1;     // 1 during years 1-15, 2 during years 16-30
    short intStartYear = 0;
};
