#pragma once
// The Reserve Funding Summary: one line per reserve component of the study year with its cost, useful and
// remaining life, the year it was new and the year it is due, the fully funded balance and the balance still to
// be funded; at the end the totals and the overall percent funded against the projection's starting reserve.
#include "platform/report/Report.h"
#include "platform/vb/Currency.h"

class rptSummary : public report::Report {
public:
    rptSummary();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void Detail_Format();
    void ReportFooter_Format();
    void PageFooter_Format();

    // The running totals of the run (money), cleared by ReportStart.
    vb::Currency curTotalFF;
    vb::Currency curTotalFFBal;
};
