#pragma once
// The old run time's conversions, as the system relies on them. Numbers are read with "." as the
// decimal point and "," as the thousands separator whatever the locale.
//
// Values travel as QVariant: Null is an invalid or null variant (a database Null); money is a
// vb::Currency held with QVariant::fromValue; dates are QDate, QDateTime or QTime. Texts that stand
// for numbers may carry a currency sign, thousands separators and enclosing parentheses for a
// negative amount ("($1,250.00)"), so an amount shown by Format reads back with its value.
#include "platform/vb/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <type_traits>

namespace vb {

// Plain numbers and money, passed straight to the conversions below (QVariant has no constructor for
// every integer type, and none for money).
template <class T>
concept RunTimeNumber = std::is_arithmetic_v<T> || std::is_same_v<T, Currency>;

bool IsNull(const QVariant& value);

// Integer conversions round halves to the even neighbour and raise Overflow (6) outside their range,
// Type mismatch (13) for a text that is no number, Invalid use of Null (94) for Null.
// True is -1 and False 0; a date converts to its serial number (days since 12/30/1899).
std::int16_t CInt(const QVariant& value);
std::int32_t CLng(const QVariant& value);
// Rounds to four places, ties to even; a text without exponent is read exactly.
Currency CCur(const QVariant& value);
float CSng(const QVariant& value);
double CDbl(const QVariant& value);
// The value as the run time joins it to a text: numbers in their general form (up to 15 significant
// digits, 7 for single precision, no thousands separators), money without trailing zeros, "True"/"False",
// dates as M/D/YYYY followed by the time as h:mm:ss AM/PM when it has one. Null raises 94.
QString CStr(const QVariant& value);

// The number a text begins with: blanks, tabs and line feeds are skipped wherever they stand, reading
// stops at the first character that cannot continue the number ("12abc" 12, "1,200" 1); 0 if none.
double Val(const QString& text);
// A number as text with a leading blank when it is not negative (" 7", "-7", " 2.5", " .5").
QString Str(double value);
// True for numbers, money, Booleans and texts that read as a number as described above.
bool IsNumeric(const QVariant& value);

// Dates as users type them: month first (M/D/YY, M/D/YYYY, M-D-YYYY, "March 15, 2011", "Mar 15 2011",
// "15-Mar-2011", M/D without a year for the current year), the ISO form "YYYY-MM-DD" the data layer
// stores, each optionally followed by a time ("10:30", "10:30:15 PM"), or a time alone (on 12/30/1899).
// Two-digit years are 1930 to 2029. A day or month out of range makes the text no date.
bool IsDate(const QVariant& value);
// Raises Type mismatch (13) for a value that is no date, 94 for Null; numbers are serial dates.
QDateTime CDate(const QVariant& value);
// Month and day outside their range roll over into the next or previous year/month, as the old run time
// did (month 13 is January of the next year, day 0 the last day of the previous month); years 0 to 99
// follow the two-digit window. Raises Invalid procedure call (5) for a result outside years 100 to 9999.
QDate DateSerial(int year, int month, int day);
int Year(const QDateTime& value);
int Month(const QDateTime& value);
int Day(const QDateTime& value);
int Year(const QDate& value);
int Month(const QDate& value);
int Day(const QDate& value);

// Serial dates: whole days since 12/30/1899 plus the time of day as a fraction.
double DateToSerial(const QDateTime& value);
// Raises Overflow (6) outside the run time's date range (years 100 to 9999).
QDateTime SerialToDate(double serial);

template <RunTimeNumber T> std::int16_t CInt(T value) { return CInt(QVariant::fromValue(value)); }
template <RunTimeNumber T> std::int32_t CLng(T value) { return CLng(QVariant::fromValue(value)); }
template <RunTimeNumber T> Currency CCur(T value) { return CCur(QVariant::fromValue(value)); }
template <RunTimeNumber T> float CSng(T value) { return CSng(QVariant::fromValue(value)); }
template <RunTimeNumber T> double CDbl(T value) { return CDbl(QVariant::fromValue(value)); }
template <RunTimeNumber T> QString CStr(T value) { return CStr(QVariant::fromValue(value)); }

} // namespace vb
