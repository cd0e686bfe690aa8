#pragma once
// The Contribution and Fund Breakdown: for the first projection year, per component its lives and cost with the
// fully funded balance, the current fund balance and the reserve contribution allocated to it; at the end the
// number of components and the totals of the three balances.
#include "platform/report/Report.h"

class rptContributionBreakdown : public report::Report {
public:
    rptContributionBreakdown();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void PageFooter_Format();
};
