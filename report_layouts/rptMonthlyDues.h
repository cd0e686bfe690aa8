#pragma once
// Monthly Dues per Unit: the dues per unit and month that the projection needs in each of its 30 years, as three
// columns of ten years, each year beside its amount.
#include "platform/report/Report.h"

class rptMonthlyDues : public report::Report {
public:
    rptMonthlyDues();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void Detail_Format();
    void PageFooter_Format();

    // The amount field of projection year `year` (1 to 30).
    static QString amountFieldName(int year);
};
