#pragma once
// The old run time's Format for the patterns the system uses. Display rounding is half away from zero on
// the value's decimal digits (money exactly, a double as its 15 significant digits, a single as 7), so
// 2.675 shows as 2.68 and 0.125 as 0.13; "." and "," always, never the locale's separators.
#include "platform/vb/Conversions.h"

#include <QString>
#include <QVariant>

namespace vb {

// Numeric patterns of up to three ";"-separated sections (positive; negative; zero):
//   "0" digit or zero, "#" digit or nothing, "." decimal point (kept even with no digit after it: "#0."
//   gives "1235."), "," between digit places for thousands separators, "%" multiplies by 100; anything
//   else, "\x" and "..." print as they stand ("$#,##0.00;($#,##0.00)", "#0.00%;-#0.00%", "#,##0", "#0",
//   "00", "0000", "0.0%", "$#,##0", "#0.00", ...).
//   A negative value with no negative section gets a leading "-" ("-$5.00"). The section follows the sign of
//   the value before rounding, so -0.001 shows as "($0.00)" and as "-0" under "#0", as the old run time did.
// Date and time patterns, letters in either case: d dd ddd dddd, m mm mmm mmmm (minutes right after an
// hour), yy yyyy, y (day of year), q, w, h hh, n nn, s ss, AM/PM am/pm A/P a/p, ddddd and dddddd (short and
// long date), ttttt (time), c (general date); "/" and ":" print as they stand ("MM/DD/YYYY", "YYYYMM",
// "hh:mm:ss", "mmmm d, yyyy").
// Named formats: "General Number", "Currency", "Fixed", "Standard", "Percent", "General Date",
// "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time".
// A Null value formats as an empty text; an empty pattern gives CStr; a text that reads as a number
// is formatted as that number ("$1,250.00" keeps its value), one that reads as a date as that date, and
// any other text comes back as it is. A number under a date pattern is a serial date and a date under a
// numeric pattern its serial number.
QString Format(const QVariant& value, const QString& pattern = {});
template <RunTimeNumber T>
QString Format(T value, const QString& pattern = {})
{
    return Format(QVariant::fromValue(value), pattern);
}

namespace detail {
// The same without the fast path of the common numeric patterns: the reference the fast path is
// checked against.
QString formatGeneral(const QVariant& value, const QString& pattern);
} // namespace detail

} // namespace vb
