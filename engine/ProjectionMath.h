#pragma once
// The arithmetic of the thirty-year projection, free of any database or window, so that every figure can be
// checked on its own. Money is vb::Currency; the replacement-cost inflation runs in single precision with
// each yearly step formed in double and rounded back to float, exactly as the stored figures expect.
#include "platform/vb/Currency.h"

#include <array>
#include <cstdint>
#include <variant>

namespace engine {

constexpr int kProjectionYears = 30;
constexpr int kProjectionKinds = 9;  // row kinds 0 to 8; only 2 to 8 carry values
using YearValues = std::array<vb::Currency, kProjectionYears + 1>;  // index 0 unused
using ProjectionArray = std::array<YearValues, kProjectionKinds>;

// The cost in today's money inflated by (year - 1) yearly steps of c = float(double(c) * r + double(c)).
// Year 1 or less gives the cost after its passage through single precision.
vb::Currency InflatedCost(vb::Currency cost, int year, float rate);

// The component's value in every projection year by the replacement-year rule: first replacement in year
// remain + 1, then every `useful` years; 0 in the other years.
YearValues ComponentYears(vb::Currency cost, int remain, int useful, float rate);

// Monthly dues as the projection receives them: money (saved dues, the search's candidates) or the
// cleaned text of the dues box, which the old arithmetic took as a double.
using Dues = std::variant<vb::Currency, double>;

struct YearLoopInputs {
    double inflationRate = 0;       // of costs and expenses
    double duesInflationRate = 0;
    double interestRate = 0;
    double taxRate = 0;
    vb::Currency reserveBalance;    // starting balance of year 1
    vb::Currency monthlyExpense;    // one month's operating expenses, positive
    Dues dues = vb::Currency();     // monthly dues per unit (never 0: the caller has made it 0.001)
    std::int32_t units = 0;
    int periods = 12;               // interest compounding periods per year
    YearValues totalExpenditures{}; // row 2: minus the replacements of each year
};

// Fills rows 2 to 8 of years 1 to 30 of `a` (row 2 copied from the inputs); the other cells are left as
// they are, so the caller zeroes the array first. The phases one by one, in this order, for callers that
// name the phase of a failure: row 7, row 8, row 4, rows 3, 5 and 6.
void ProjectYears(const YearLoopInputs& in, ProjectionArray& a);
void ProjectExpenses(const YearLoopInputs& in, ProjectionArray& a);
void ProjectDues(const YearLoopInputs& in, ProjectionArray& a);
void ProjectContributions(ProjectionArray& a);
void ProjectBalances(const YearLoopInputs& in, ProjectionArray& a);

// Yearly dues income of year 1: dues x (units x 12), with units x 12 in 32 bits.
vb::Currency YearlyDues(const Dues& dues, std::int32_t units);

// One expense item's monthly amount by its period code (0 day, 1 week, 2 month, 3 year; others 0).
vb::Currency MonthlyAmount(vb::Currency amount, int unit);

} // namespace engine
