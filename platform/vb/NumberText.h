#pragma once
// Building blocks shared by the conversions and Format: the decimal digits of a value and the number
// syntax of texts. Not meant for the system's own code.
#include "platform/vb/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace vb::detail {

// A magnitude as decimal digits: whole digits without leading zeros, fraction digits without trailing
// zeros; zero has neither.
struct Decimal {
    QString whole;
    QString fraction;
    bool isZero() const { return whole.isEmpty() && fraction.isEmpty(); }
};

// The decimal value of a double as the run time displays it: correctly rounded to that many significant
// digits (15 for double, 7 for single precision), so 2.675 reads as 2.675 and not as its binary neighbour.
Decimal decimalOf(double magnitude, int significantDigits);
Decimal decimalOfInteger(std::uint64_t magnitude);
Decimal decimalOfTicks(std::uint64_t ticks);
// Multiplies by 10^places (places >= 0), exactly.
Decimal shifted(Decimal value, int places);
// Rounds half away from zero to that many fraction digits.
Decimal roundedAwayFromZero(Decimal value, int places);

// A number in a text, as the run time reads it: blanks around it, an optional sign or enclosing
// parentheses, an optional "$", digits with "," separators, one ".", and an exponent (E or D).
struct NumericText {
    bool negative = false;
    QString digits;       // the mantissa: digits and at most one ".", no sign or separators
    int exponent = 0;     // power of ten applied to the mantissa
    bool hasExponent = false;
    // Infinity when the number leaves the double range (callers raise Overflow).
    double toDouble() const;
    Decimal magnitude() const;
};
std::optional<NumericText> parseNumericText(const QString& text);

// The general form of a number: up to that many significant digits without trailing zeros, E notation
// ("1E+15", "1.5E-07") for large and small magnitudes. Leading zero kept ("0.5") unless dropLeadingZero.
QString generalText(double value, int significantDigits, bool dropLeadingZero = false);

bool isCurrency(const QVariant& value);
bool isText(const QVariant& value);
bool isDateValue(const QVariant& value);
// A date value of a variant (QDate, QDateTime, QTime) as date and time.
QDateTime dateValueOf(const QVariant& value);

// The general form of a date: M/D/YYYY, then h:mm:ss AM/PM when it has a time of day; a time alone on
// 12/30/1899 shows the time only.
QString generalDateText(const QDateTime& value);
// English names, month 1 to 12 and day of week 1 (Sunday) to 7.
QString monthName(int month, bool abbreviated);
QString weekdayName(int dayOfWeek, bool abbreviated);
// A date text as users type it (see IsDate); nothing when it is no date.
std::optional<QDateTime> parseDateText(const QString& text);

// Round to nearest, ties to even, whatever rounding mode is in force.
double roundHalfEven(double value);

} // namespace vb::detail
