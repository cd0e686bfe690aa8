/*
 * Computes the reserve projection in a shared array indexed by row kind and year, along with the
 * cost and monthly amounts that go with it. ProjectYears runs four phases over that array:
 * expenses and dues come first, contributions add the two, and balances use the contributions
 * together with the expenditure totals from the inputs. Each year's ending balance opens the next
 * year, so years must be filled in ascending order.
 */
#include "engine/ProjectionMath.h"
#include "engine/engine.h"

#include "platform/vb/Financial.h"
#include "platform/vb/VBError.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

// Money times a whole number is exact, as the old currency arithmetic was.
vb::Currency TimesWhole(vb::Currency value, std::int64_t factor)
{
    // Multiplies the underlying integer ticks, so nothing is rounded, and a product beyond 64 bits
    // raises the overflow error instead of wrapping.
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(value.ticks(), factor, &ticks)) vb::Raise(vb::errOverflow);
    return vb::Currency::fromTicks(ticks);
}

} // namespace

vb::Currency InflatedCost(vb::Currency cost, int year, float rate)
{
    const double start = cost.toDouble();
    if (std::fabs(start) > double(std::numeric_limits<float>::max())) vb::Raise(vb::errOverflow);
    float c = float(start);
    // Runs year - 1 times: 1,000 at a rate of 0.5 for year 3 goes to 1,500 and then 2,250.
    for (int step = 1; step < year; ++step) {
        const double next = double(c) * double(rate) + double(c);
        // The range is tested while the value is still a double, because converting one that does
        // not fit into a float is undefined.
        if (!std::isfinite(next) || std::fabs(next) > double(std::numeric_limits<float>::max()))
            vb::Raise(vb::errOverflow);
        c = float(next);
    }
    return vb::Currency::fromDouble(double(c));
}

YearValues ComponentYears(vb::Currency cost, int remain, int useful, float rate)
{
    YearValues years{};
    int r = remain;
    for (int y = 1; y <= kProjectionYears; ++y) {
        // With remain 2 and useful 5 the first match is year 3; r then becomes 7, so the next is
        // year 8, then 13. A useful life of 0 gives one replacement only, and a negative remain
        // never matches, leaving every year 0.
        if (y == r + 1) {
            years[y] = InflatedCost(cost, y, rate);
            r = useful + y - 1;
        }
    }
    return years;
}

vb::Currency YearlyDues(const Dues& dues, std::int32_t units)
{
    const std::int32_t unitMonths = units * 12;  // at most 32,767 x 12: fits 32 bits
    // Saved money is multiplied exactly: 150.00 for 20 units is 150.00 x 240 = 36,000.00. Typed
    // dues stay in double and are rounded to money once, after the multiplication.
    if (const auto* money = std::get_if<vb::Currency>(&dues)) return TimesWhole(*money, unitMonths);
    return vb::Currency::fromDouble(std::get<double>(dues) * double(unitMonths));
}

void ProjectYears(const YearLoopInputs& in, ProjectionArray& a)
{
    ProjectExpenses(in, a);
    ProjectDues(in, a);
    ProjectContributions(a);
    ProjectBalances(in, a);
}

// Expenses and dues grow by an increment rounded to money every year.
void ProjectExpenses(const YearLoopInputs& in, ProjectionArray& a)
{
    // Starts negative, so each increment is negative too and the expense moves further from zero:
    // 1,000.00 a month at 3% gives -12,000.00, then -12,360.00.
    vb::Currency expense = -TimesWhole(in.monthlyExpense, 12);
    for (int y = 1; y <= kProjectionYears; ++y) {
        a[ReserveOutputYearlyExpenses][y] = expense;
        expense += expense * in.inflationRate;
    }
}

void ProjectDues(const YearLoopInputs& in, ProjectionArray& a)
{
    vb::Currency dues = YearlyDues(in.dues, in.units);
    for (int y = 1; y <= kProjectionYears; ++y) {
        a[ReserveOutputAnnualProvision][y] = dues;
        dues += dues * in.duesInflationRate;
    }
}

void ProjectContributions(ProjectionArray& a)
{
    // Expenses are already negative, so adding leaves what the dues have over, and the result is
    // negative when they fall short.
    for (int y = 1; y <= kProjectionYears; ++y)
        a[ReserveOutputContribution][y] = a[ReserveOutputYearlyExpenses][y] + a[ReserveOutputAnnualProvision][y];
}

void ProjectBalances(const YearLoopInputs& in, ProjectionArray& a)
{
    for (int y = 1; y <= kProjectionYears; ++y) a[ReserveOutputTotalExpenditures][y] = in.totalExpenditures[y];
    const double periods = double(in.periods);
    // Tax is taken off each period's rate: 6% interest, 25% tax and 12 periods give 0.75 x 0.005 =
    // 0.00375.
    const double rate = (1.0 - in.taxRate) * (in.interestRate / periods);
    for (int y = 1; y <= kProjectionYears; ++y) {
        a[ReserveOutputStartingBalance][y] = y == 1 ? in.reserveBalance : a[ReserveOutputEndingBalance][y - 1];
        // The year's replacements leave the reserve at its start; contributions come in at the start of
        // every period.
        const vb::Currency base = a[ReserveOutputStartingBalance][y] + a[ReserveOutputTotalExpenditures][y];
        const vb::Currency contribution = a[ReserveOutputContribution][y];
        // FV counts money paid in as negative, so both amounts are negated to get a positive
        // balance; the final 1 places payments at the start of each period.
        const double future = vb::FV(rate, periods, -(contribution.toDouble() / periods), -base.toDouble(), 1);
        vb::Currency interest = vb::Currency::fromDouble(future) - base - contribution;
        // An overdrawn base would produce negative interest; it is held at 0, so the reserve is
        // never charged.
        if (interest < vb::Currency()) interest = vb::Currency();
        a[ReserveOutputInterest][y] = interest;
        a[ReserveOutputEndingBalance][y] = a[ReserveOutputStartingBalance][y] + contribution
                                           + a[ReserveOutputTotalExpenditures][y] + interest;
    }
}

vb::Currency MonthlyAmount(vb::Currency amount, int unit)
{
    switch (unit) {
    // Multiplying before dividing keeps the yearly amount exact: in the weekly case, 12.00 gives
    // 624.00 a year and 52.00 a month.
    case 0: return TimesWhole(amount, 365) / 12.0;
    case 1: return TimesWhole(amount, 52) / 12.0;
    case 2: return amount;
    case 3: return amount / 12.0;
    default: return vb::Currency();
    }
}

} // namespace engine
