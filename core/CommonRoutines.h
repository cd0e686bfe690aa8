#pragma once
// Small conversions shared by the whole system.
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

// Splits the text at the one-character delimiter into fields[1], fields[2], ... (fields is sized by the caller;
// index 0 is not used). The part after the last delimiter is stored only when its index equals expectedCount;
// entries beyond the fields found keep their values. An index past the end raises error 9.
void SplitFields(const QString& text, QList<QString>& fields, short expectedCount, const QString& delimiter);
// A date typed by the user as "MM/DD/YYYY" (gintReturn 0), or an invalid QVariant (gintReturn -1). A value without
// any of "/", "-" and "," is emptied and "Invalid Date Entered.  Please try again." goes to the active window's
// status bar.
QVariant ValidateDate(QVariant& value);
// There are no short path forms here: the path itself, after creating an empty file there when there is none.
QString GetShortFilePath(const QString& path);
// A formatted amount reduced to its number as text: digits, at most one ".", and "-" in front when the amount
// is negative (a leading "-" or enclosing parentheses). An empty or Null value gives Null when nullFlag is set,
// otherwise the integer 0. A text that is no number (no digits, or more than one ".") gives the empty text.
QVariant UnformatNumber(const QVariant& value, bool nullFlag);
// The number a value's text begins with, rounded to the nearest whole number (halves to even); Null gives 0.
std::int32_t NullToZero(const QVariant& value);
