#pragma once
// One 10-year table of the cash-flow yearly summary: the block's header text, the year captions, the reserve
// funds rows, one row per component with its replacement costs, "     TOTAL EXPENDITURES" and the ending
// reserve balance.
#include "report_layouts/YearTable.h"

class subYearlySummaryP : public YearTable {
public:
    subYearlySummaryP();
    static report::LayoutDescription describe();
};
