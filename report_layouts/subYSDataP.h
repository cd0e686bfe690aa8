#pragma once
// The summary rows, or the ending-balance row, of one 10-year table of the cash-flow yearly summary.
#include "report_layouts/SummaryRows.h"

class subYSDataP : public SummaryRows {
public:
    subYSDataP();
};
