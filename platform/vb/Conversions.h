#pragma once
// The old run time's conversions, as the system relies on them. Numbers are read with "." as the
// decimal point and "," as the thousands separator whatever the locale.
#include "platform/vb/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace vb {

// Integer conversions round halves to the even neighbour and raise Overflow (6) outside their range,
// Type mismatch (13) for a text that is no number, Invalid use of Null (94) for Null.
std::int16_t CInt(const QVariant& value);
std::int32_t CLng(const QVariant& value);
Currency CCur(const QVariant& value);
float CSng(const QVariant& value);
double CDbl(const QVariant& value);
// The number a text begins with (blanks skipped, stops at the first character that cannot continue it); 0 if none.
double Val(const QString& text);
// A number as text with a leading blank when it is not negative.
QString Str(double value);
bool IsNumeric(const QVariant& value);

// Dates as users type them: month first (M/D/YY, M/D/YYYY, M-D-YYYY, "March 15, 2011", "Mar 15 2011", ...);
// two-digit years are 1930 to 2029.
bool IsDate(const QVariant& value);
// Raises Type mismatch (13) for a value that is no date.
QDateTime CDate(const QVariant& value);
// Month and day outside their range roll over into the next or previous year/month, as the old run time did.
QDate DateSerial(int year, int month, int day);
int Year(const QDateTime& value);
int Month(const QDateTime& value);
int Day(const QDateTime& value);

} // namespace vb
