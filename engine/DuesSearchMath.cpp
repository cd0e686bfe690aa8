#include "engine/DuesSearchMath.h"

namespace engine {

DuesSearchResult SearchDues(const DuesSearchInput& in)
{
    const vb::Currency zero;
    const vb::Currency cent = vb::Currency::fromTicks(100);
    DuesSearchResult result;
    Balances recorded = in.first;
    vb::Currency dues = in.startDues;
    vb::Currency lower;
    vb::Currency upper = vb::Currency::fromTicks(kUpperDuesTicks);
    std::optional<DuesSearchResult> met;     // the last candidate whose lowest balance met the minimum
    std::optional<Balances> highest;         // the balances of the highest dues projected
    vb::Currency highestDues;

    for (;;) {
        vb::Currency gap = recorded.low - in.minimum;
        if (gap < zero) gap = -gap;
        if (gap <= in.tolerance) break;
        if (upper - lower < cent) break;
        ++result.passes;
        if (in.progress) in.progress(result.passes);
        const std::optional<Balances> projected = in.project(dues);
        if (!projected) return result;
        if (!highest || dues >= highestDues) {
            highest = projected;
            highestDues = dues;
        }
        if (projected->low < in.minimum) {
            // Too low: raise the dues by half the bracket.
            lower = dues;
            dues = dues + (upper - lower) / 2.0;
        } else {
            recorded = *projected;
            met = DuesSearchResult{true, true, 0, dues, recorded};
            if (recorded.low > in.minimum) {
                // Too high: lower the dues half-way towards the lower bound.
                upper = dues;
                dues = dues - (dues - lower) / 2.0;
                if (dues < cent) dues = zero;
            }
        }
    }

    if (met) {
        result.minimumMet = true;
        result.dues = met->dues;
        result.balances = met->balances;
    } else if (highest) {
        // No candidate met the minimum: nothing is suggested, the closest balances tried are shown.
        result.balances = *highest;
    } else {
        // No pass ran: the first projection already lay within the tolerance. The estimate is the box's
        // dues, shown with the balances of their own projection.
        vb::Currency start = in.startDues;
        const std::optional<Balances> own = in.project(start);
        if (!own) return result;
        result.minimumMet = true;
        result.dues = in.startDues;
        result.balances = *own;
    }
    result.completed = true;
    return result;
}

} // namespace engine
