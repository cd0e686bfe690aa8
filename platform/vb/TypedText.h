#pragma once
// Numbers and dates as the user types and reads them, in the desktop's notation (QLocale::system(): the
// separators of LC_NUMERIC, the order of day and month of LC_TIME). The conversions of Conversions.h read the
// program's own texts (stored values, SQL, the reports' forms) and stay as they are; what a user types into a
// field is read here, and what a field shows is written here, so that a shown value reads back as itself.
//
// In the C locale and en_US both give the program's own forms: "$1,234.50", "3.50%", "1,200", "MM/DD/YYYY".
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace vb {

// A typed number, exactly as typed: no binary rounding on the way.
struct TypedNumber {
    bool negative = false;  // a leading minus, or the whole text in parentheses
    bool percent = false;   // ended in "%"
    QString whole;          // digits before the decimal separator, as typed (may be empty: ".5")
    QString fraction;       // digits after it, as typed (trailing zeros kept)
    bool hasPoint = false;  // a decimal separator was typed
    QString exponent;       // "E+07" as typed after the digits, or empty
    // "-1234.50": the digits with "." as the point and "-" in front when negative, for the conversions of
    // Conversions.h, which read it exactly.
    QString plainText() const;
};

// Reads a typed amount, rate or count: an optional sign or enclosing parentheses, an optional "$", the digits,
// an optional exponent ("1.5E+07", as the general form of a large number shows it), an optional "%" at the
// end. The locale's group separator counts only between groups of three digits after
// one to three leading ones ("1,234", "12,345.5"); a blank or no-break space may stand for it in any locale,
// with the same rule. The locale's decimal separator is the only decimal point. So in en_US "3,5" and
// "250,00" are no numbers, and in de_DE "3,5" is 3.5 and "24.000" 24000. Nothing for a text that is no number.
std::optional<TypedNumber> ReadTypedNumber(const QString& text, const QLocale& locale = QLocale::system());

// A text made by Format in the program's own separators (an amount, rate or count: "$1,234.50", "3.50%")
// in the locale's separators ("$1.234,50", "3,50%"), so that ReadTypedNumber reads it as the same value.
QString ShownNumber(const QString& programText, const QLocale& locale = QLocale::system());

// The example of a number the refusals give: "1250.00" in en_US, "1250,00" in de_DE.
QString NumberExample(const QLocale& locale = QLocale::system());

// The desktop's order of day, month and year and the separator it writes between them. The C locale, whose
// own short form names the month, takes the program's MM/DD/YYYY.
struct DateNotation {
    enum class Order { MonthDayYear, DayMonthYear, YearMonthDay } order = Order::MonthDayYear;
    QChar separator = QLatin1Char('/');
};
DateNotation DateNotationOf(const QLocale& locale = QLocale::system());

// A typed date: three numbers (or day and month, for the current year) in the desktop's order, separated by
// "/", "-" or the desktop's separator; two-digit years are 1930 to 2029. Month names ("March 15, 2011",
// "15-Mar-2011") and the stored form "2011-03-15" read the same everywhere. In the month-first notation the
// text is read as Conversions.h's IsDate reads it. Nothing for a text that is no date.
std::optional<QDate> ReadTypedDate(const QString& text, const QLocale& locale = QLocale::system());
// True when the text holds one of the separators a typed date may have ("/", "-", ",", the desktop's).
bool HasDateSeparator(const QString& text, const QLocale& locale = QLocale::system());

// A date as the fields show it: two-digit day and month and four-digit year in the desktop's order
// ("03/15/2011" in en_US, "15/03/2011" in en_GB, "15.03.2011" in de_DE).
QString ShownDate(const QDate& date, const QLocale& locale = QLocale::system());
// How that form is named in a refusal: "MM/DD/YYYY", "DD/MM/YYYY", "DD.MM.YYYY".
QString DateFormText(const QLocale& locale = QLocale::system());

} // namespace vb
