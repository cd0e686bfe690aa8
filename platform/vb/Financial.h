#pragma once

namespace vb {

// Future value of a series of payments at a periodic rate: payments at the end of each period (type 0)
// or at the beginning (any other type); a rate of 0 is the plain sum -(pv + pmt * nper). Amounts paid
// out are negative, as in the old run time:
//   FV = -(pv * (1 + rate)^nper + pmt * (1 + rate * type) * ((1 + rate)^nper - 1) / rate).
double FV(double rate, double nper, double pmt, double pv = 0.0, int type = 0);

} // namespace vb
