#pragma once
// The Reserve Component List: one line per reserve component of the study year with its id, account number,
// description, useful and remaining life and estimated replacement cost, and the number of components at the end.
#include "platform/report/Report.h"

class rptComponentList : public report::Report {
public:
    rptComponentList();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void PageFooter_Format();
};
