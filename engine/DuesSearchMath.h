#pragma once
// The bracket search of the estimated monthly dues, free of the window and the database: the caller hands
// in how to project a candidate and how to show progress.
#include "platform/vb/Currency.h"

#include <functional>
#include <optional>

namespace engine {

struct Balances {
    vb::Currency low;   // lowest ending balance of the 30 years
    vb::Currency high;  // highest ending balance
};

struct DuesSearchInput {
    vb::Currency startDues;   // the dues box
    vb::Currency minimum;     // the minimum recommended reserve balance
    vb::Currency tolerance;   // a cent per unit
    Balances first;           // balances of the first (writing) projection
    // Projects one candidate (0 is projected as 0.001, and the candidate reads 0.001 afterwards); no value
    // when the projection did not complete.
    std::function<std::optional<Balances>(vb::Currency& dues)> project;
    // Called with the number of passes begun, at the start of every pass.
    std::function<void(int passes)> progress;
};

struct DuesSearchResult {
    bool completed = false;   // false: a projection failed and the search stopped
    bool minimumMet = false;  // false: no dues up to the upper bound kept the lowest balance at the minimum
    int passes = 0;
    vb::Currency dues;        // the estimate: dues of the last projection that met the minimum
    Balances balances;        // that projection's balances; when none met it, those of the highest dues tried
};

constexpr std::int64_t kUpperDuesTicks = 99999LL * vb::Currency::kScale;

// Halves the bracket [0, 99,999] until the recorded lowest balance lies within the tolerance of the
// minimum or the bracket is narrower than a cent. The estimate is a candidate that was projected and met
// the minimum, with its own balances. When none did, there is no estimate: the dues are 0 and the balances
// are those of the highest dues projected (the first projection's when no pass ran).
DuesSearchResult SearchDues(const DuesSearchInput& in);

} // namespace engine
