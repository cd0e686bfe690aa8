#pragma once
// The arithmetic of the funding detail and percent funded, free of any database. Costs, years, needs and
// fully funded balances are single-precision floats, as the stored figures expect; totals are money.
#include "engine/ProjectionMath.h"
#include "platform/vb/Currency.h"

#include <QList>
#include <cstdint>

namespace engine {

struct FundingComponent {
    std::int32_t id = 0;
    float cost = 0;    // EstReplacementCost
    float useful = 0;  // EstUsefulYears
    float remain = 0;  // EstRemainYears
};

// One projection year's figures from ReserveOutput.
struct FundingYear {
    vb::Currency expenses;      // Total Expenditures with the sign reversed
    vb::Currency startBalance;
    vb::Currency contribution;
    vb::Currency interest;
};

struct FundingDetailRow {
    int year = 0;
    std::int32_t id = 0;
    int sequence = 0;           // 1-based position in the component list
    int remain = 0;
    vb::Currency cost;
    vb::Currency fullyFunded;
    vb::Currency currentFundBal;
    vb::Currency reserveContributions;
};

struct PercentFundedRow {
    int year = 0;
    vb::Currency startBalance;
    vb::Currency fullyFunded;
    float percentFunded = 0;    // a fraction rounded to four places
    vb::Currency contribution;
    vb::Currency interest;
    vb::Currency expenses;
};

struct FundingResult {
    QList<FundingDetailRow> detail;   // year by year, components in list order
    QList<PercentFundedRow> percent;  // one per year
};

// years[1..30]; firstYear is the fiscal year of projection year 1.
FundingResult ComputeFunding(int firstYear, float inflationRate, QList<FundingComponent> components,
                             const std::array<FundingYear, kProjectionYears + 1>& years);

} // namespace engine
