#pragma once
// The Percent Funded detail: one line per projection year with the beginning reserve balance, the fully funded
// balance, the percent funded and its rating, the contributions, special assessments, interest and expenses; the
// report header shows the study's fiscal-year ending date and its interest, inflation and dues increase rates.
#include "platform/report/Report.h"

#include <QString>
#include <QVariant>

class rptPercentFunded : public report::Report {
public:
    rptPercentFunded();
    static report::LayoutDescription describe();

    void ReportStart() override;
    void ReportEnd() override {}

    void ReportHeader_Format();
    void Detail_Format();
    void PageFooter_Format();
};

// The rating word of a percent funded (a fraction, 1 is 100 %), compared in single precision as it is stored:
// "Weak" below 0.3, "Fair" below 0.7, "Strong" below 1.3, "Too High" from there on.
QString PercentFundedRating(float percentFunded);
