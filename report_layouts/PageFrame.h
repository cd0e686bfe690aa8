#pragma once
// The page frame shared by the page layouts: the company logo and the header labels of the report header, and
// the page footer with report name, page number, page count and printing date. W is the frame width; P the left
// edge of the page-number label (4230 where W is 10080, 4770 where W is 9360 or 11430).
#include "platform/report/Report.h"

#include <vector>

namespace page_frame {

// imgCompanyLogo, lblReportHeader, lblReportPeriod, Line5 and lblPageHeader, all Arial.
std::vector<report::Control> ReportHeaderControls(int frameWidth);
// Line6, lblReportName, lblPageNumber, txtPageCount and lblReportDate in Arial 8; the page number and count
// are stored hidden in the layouts that print none.
std::vector<report::Control> PageFooterControls(int frameWidth, int pageNumberLeft, bool pageNumberShown);

// ReportStart's shared step: the company logo fitted into imgCompanyLogo, every failure passed over.
void LoadLogo(report::Report& layout);
// PageFooter_Format's shared step: "Page ", the page number ("#,##0") and " of " before the page count.
void SetPageNumber(report::Report& layout);

} // namespace page_frame
