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
    std::optional<Balances> startBalances;   // the first pass projects the start dues

    for (;;) {
        vb::Currency gap = recorded.low - in.minimum;
        if (gap < zero) gap = -gap;
        if (gap <= in.tolerance) break;
        if (upper - lower < cent) break;
        ++result.passes;
        if (in.progress) in.progress(result.passes);
        const std::optional<Balances> projected = in.project(dues);
        if (!projected) return result;
        if (result.passes == 1) startBalances = projected;
        if (projected->low < in.minimum) {
            // Too low: raise the dues by half the bracket.
            lower = dues;
            dues = dues + (upper - lower) / 2.0;
        } else {
            recorded = *projected;
            met = DuesSearchResult{true, 0, dues, recorded};
            if (recorded.low > in.minimum) {
                // Too high: lower the dues half-way towards the lower bound.
                upper = dues;
                dues = dues - (dues - lower) / 2.0;
                if (dues < cent) dues = zero;
            }
        }
    }

    if (met) {
        result.dues = met->dues;
        result.balances = met->balances;
    } else {
        // No candidate met the minimum: the start dues, with the balances of their own projection.
        vb::Currency start = in.startDues;
        if (!startBalances) {
            startBalances = in.project(start);
            if (!startBalances) return result;
        }
        result.dues = in.startDues;
        result.balances = *startBalances;
    }
    result.completed = true;
    return result;
}

} // namespace engine
