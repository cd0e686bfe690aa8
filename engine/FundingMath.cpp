#include "engine/FundingMath.h"

#include <algorithm>
#include <numeric>

namespace engine {
namespace {

vb::Currency Money(float value) { return vb::Currency::fromDouble(double(value)); }

} // namespace

FundingResult ComputeFunding(int firstYear, float inflationRate, QList<FundingComponent> components,
                             const std::array<FundingYear, kProjectionYears + 1>& years)
{
    FundingResult result;
    const qsizetype n = components.size();
    if (n == 0) return result;
    QList<float> need(n);
    QList<qsizetype> order(n);

    for (int y = 1; y <= kProjectionYears; ++y) {
        const FundingYear& year = years[y];
        vb::Currency totalFunded;  // T
        vb::Currency totalNeed;    // D
        const qsizetype first = result.detail.size();
        for (qsizetype k = 0; k < n; ++k) {
            FundingComponent& c = components[k];
            if (y > 1) {
                // The product and the sum in double, rounded to single once a year.
                c.cost = float(double(c.cost) * double(inflationRate) + double(c.cost));
                c.remain = c.remain == 0.0f ? c.useful - 1.0f : c.remain - 1.0f;
            }
            const float age = c.useful - c.remain;
            // A component without useful years has no annual need (the entry window refuses 0).
            need[k] = c.useful == 0.0f ? 0.0f : c.cost / c.useful;
            const float funded = need[k] * age;
            totalFunded += Money(funded);
            if (c.useful != 0.0f) totalNeed += vb::Currency::fromDouble(double(c.cost) / double(c.useful));

            FundingDetailRow row;
            row.year = firstYear + y - 1;
            row.id = c.id;
            row.sequence = int(k + 1);
            row.remain = int(c.remain);
            row.cost = Money(c.cost);
            row.fullyFunded = Money(funded);
            result.detail.append(row);
        }

        // Each component's share of one twelfth of the year's contribution and interest, by its need.
        const float ratio = totalNeed == vb::Currency()
            ? 0.0f
            : float((year.contribution + year.interest).toDouble() / 12.0 / totalNeed.toDouble());

        // The starting balance goes to the components due soonest first, the larger fully funded balance
        // first among equals; once one cannot be funded in full, the rest get nothing.
        std::iota(order.begin(), order.end(), first);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const FundingDetailRow& ra = result.detail[a];
            const FundingDetailRow& rb = result.detail[b];
            if (ra.remain != rb.remain) return ra.remain < rb.remain;
            return ra.fullyFunded > rb.fullyFunded;
        });
        vb::Currency left = year.startBalance;
        for (qsizetype index : order) {
            FundingDetailRow& row = result.detail[index];
            if (row.fullyFunded <= left) {
                row.currentFundBal = row.fullyFunded;
                left -= row.fullyFunded;
            } else {
                row.currentFundBal = left;
                left = vb::Currency();
            }
            row.reserveContributions = Money(need[row.sequence - 1] * ratio);
        }

        PercentFundedRow percent;
        percent.year = firstYear + y - 1;
        percent.startBalance = year.startBalance;
        percent.fullyFunded = totalFunded;
        // Nothing to be funded yet (every component new): 0 rather than a division by zero.
        percent.percentFunded = totalFunded == vb::Currency()
            ? 0.0f
            : float(vb::Currency::fromDouble(year.startBalance.toDouble() / totalFunded.toDouble()).toDouble());
        percent.contribution = year.contribution;
        percent.interest = year.interest;
        percent.expenses = year.expenses;
        result.percent.append(percent);
    }
    return result;
}

} // namespace engine
