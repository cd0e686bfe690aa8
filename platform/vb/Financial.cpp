/*
 * Computes a future value in closed form, handling a zero rate apart because the formula divides
 * by it.
 */
#include "platform/vb/Financial.h"

#include <cmath>

namespace vb {

double FV(double rate, double nper, double pmt, double pv, int type)
{
    if (rate == 0.0) return -(pv + pmt * nper);
    const double growth = std::pow(1.0 + rate, nper);
    const double due = type != 0 ? 1.0 + rate : 1.0;
    return -(pv * growth + pmt * due * (growth - 1.0) / rate);
}

} // namespace vb
