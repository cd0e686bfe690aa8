#pragma once
// One 15-year block of the landscape yearly summary: the year captions, the summary rows, one row per component
// with its replacement costs, "     TOTAL EXPENDITURES" and the ending reserve balance.
#include "report_layouts/YearTable.h"

class subYearlySummary : public YearTable {
public:
    subYearlySummary();
    static report::LayoutDescription describe();
};
