#pragma once
// The Expense Detail: one line per operating expense item of the study year with its monthly and its yearly
// amount, whatever period the item was entered for, and the two totals at the end.
#include "platform/report/Report.h"
#include "platform/vb/Currency.h"

class rptExpenses : public report::Report {
public:
    rptExpenses();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void Detail_Format();
    void ReportFooter_Format();
    void PageFooter_Format();

    // The running totals of the run (money), cleared by ReportStart: sums of the rows' amounts as printed.
    vb::Currency curMonthlyTotal;
    vb::Currency curYearlyTotal;
};
