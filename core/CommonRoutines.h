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
// A date typed by the user, read in the desktop's order of day and month, as the fields show dates ("MM/DD/YYYY"
// in en_US and the C locale, "DD/MM/YYYY" in en_GB, "DD.MM.YYYY" in de_DE; gintReturn 0), or an invalid
// QVariant (gintReturn -1). A text without any of "/", "-", "," and the desktop's date separator is emptied and
// "Invalid Date Entered.  Please try again." goes to the active window's status bar.
QVariant ValidateDate(QVariant& value);
// There are no short path forms here: the path itself, after creating an empty file there when there is none.
QString GetShortFilePath(const QString& path);
// A formatted amount reduced to its number as text: digits, at most one ".", and "-" in front when the amount
// is negative (a leading "-" or enclosing parentheses). A text is read in the desktop's separators
// (vb::ReadTypedNumber): "$1,234.50" in en_US, "$1.234,50" in de_DE. An empty or Null value gives Null when
// nullFlag is set, otherwise the integer 0. A text that is no number there (no digits, two decimal points, a
// group separator that does not stand between groups of three) gives the empty text.
QVariant UnformatNumber(const QVariant& value, bool nullFlag);
// The number a value's text begins with, rounded to the nearest whole number (halves to even); Null gives 0.
std::int32_t NullToZero(const QVariant& value);
