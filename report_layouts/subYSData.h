#pragma once
// The summary rows, or the ending-balance row, of one 15-year block of the landscape yearly summary.
#include "report_layouts/SummaryRows.h"

class subYSData : public SummaryRows {
public:
    subYSData();
};
