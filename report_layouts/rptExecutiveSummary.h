#pragma once
// The Executive Summary: one page with the study's parameters for the association and fiscal year, and the
// money that goes into the reserves per month, per year and per unit: contributions, the interest earned and
// their sum.
#include "platform/report/Report.h"

class rptExecutiveSummary : public report::Report {
public:
    rptExecutiveSummary();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void Detail_Format();
    void PageFooter_Format();
};
