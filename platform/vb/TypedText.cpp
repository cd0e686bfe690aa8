/*
 * Translates between the notation of a locale and the program's own for numbers and dates that
 * users type and see. ReadTypedNumber peels the marks off a text from the outside in and leaves
 * bare digits, which plainText joins with "." as the point. ReadTypedDate, ShownDate and
 * DateFormText all take order and separator from DateNotationOf, so what is read, shown and
 * prompted agrees. Nothing is kept between calls except compiled patterns, and unreadable input
 * gives an empty optional.
 */
#include "platform/vb/TypedText.h"

#include "platform/forms/Services.h"
#include "platform/vb/NumberText.h"

#include <QRegularExpression>

namespace vb {

namespace {

// Besides the space these are the no-break and the narrow no-break space, which some locales put
// between groups of digits.
bool isBlank(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }
bool isMinus(QChar c) { return c == u'-' || c == QChar(0x2212); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// QLocale returns its separators as strings; one that is not exactly one character long is
// replaced by the fallback.
QChar single(const QString& text, QChar fallback) { return text.size() == 1 ? text.at(0) : fallback; }

// The whole part's digits, when its separators stand only between groups of three after a first group of one
// to three; every separator of one text is of one kind (the locale's, or blanks).
std::optional<QString> groupedDigits(const QString& part, QChar group)
{
    QString digits;
    int run = 0;        // digits since the last separator
    int groups = 0;     // separators seen
    int kind = 0;       // 1 the locale's separator, 2 blanks
    for (const QChar c : part) {
        if (isDigit(c)) {
            digits += c;
            ++run;
            continue;
        }
        const int thisKind = c == group ? 1 : isBlank(c) ? 2 : 0;
        // Mixing kinds is refused: with "," as the separator, "1,234 567" is no number.
        if (!thisKind || (kind && thisKind != kind)) return std::nullopt;
        kind = thisKind;
        // The first group may be short, the later ones not: "12,345" passes, "1234,567" fails
        // here.
        if (groups == 0 ? (run < 1 || run > 3) : run != 3) return std::nullopt;
        ++groups;
        run = 0;
    }
    // The last group has no separator after it, so it is checked here; "12,34" fails. A part
    // without separators may have any length, even none, as in ".5".
    if (groups > 0 && run != 3) return std::nullopt;
    return digits;
}

} // namespace

// The percent mark does not show in this text; a caller has to look at percent and scale the value
// itself.
QString TypedNumber::plainText() const
{
    QString text = negative ? QStringLiteral("-") : QString();
    text += whole;
    if (hasPoint) text += QLatin1Char('.') + fraction;
    return text + exponent;
}

std::optional<TypedNumber> ReadTypedNumber(const QString& text, const QLocale& locale)
{
    const QChar point = single(locale.decimalPoint(), u'.');
    const QChar group = single(locale.groupSeparator(), u',');
    TypedNumber number;
    QString t = text.trimmed();
    // The percent mark comes off before the parentheses, so "(5)%" is read while "(5%)" keeps its
    // "%" and is refused further down.
    if (t.endsWith(u'%')) {
        number.percent = true;
        t = t.chopped(1).trimmed();
    }
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')')) {
        number.negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // A sign and a "$" in either order: "-$12.50", "$-12.50"; one sign only, none inside parentheses.
    bool dollar = false;
    bool sign = false;
    for (;;) {
        if (t.isEmpty()) break;
        const QChar c = t.at(0);
        if (!dollar && c == u'$') {
            // Characters not consumed here, such as a second sign or a minus inside parentheses,
            // stay in the text and make groupedDigits refuse it.
            dollar = true;
        } else if (!sign && !number.negative && (isMinus(c) || c == u'+')) {
            sign = true;
            number.negative = isMinus(c);
        } else {
            break;
        }
        t = t.mid(1).trimmed();
    }
    // An exponent after the digits: "E" or "e", an optional sign, digits.
    static const QRegularExpression exponent(QStringLiteral(R"([eE][+-]?\d+$)"));
    // Something must stand before the exponent, so "E5" is not stripped and fails as a whole part.
    // Unlike parseNumericText, this reader takes no "D".
    if (const QRegularExpressionMatch e = exponent.match(t); e.hasMatch() && e.capturedStart() > 0) {
        number.exponent = e.captured().toUpper();
        t = t.left(e.capturedStart());
    }
    // Only the first point splits the text; a second one lands in the fraction and is refused as a
    // non-digit. Where "," is the point and "." the separator, "1.234,5" gives 1234.5, and "1.5"
    // is refused rather than read as 15.
    const qsizetype at = t.indexOf(point);
    const QString wholePart = at < 0 ? t : t.left(at);
    if (at >= 0) {
        number.hasPoint = true;
        number.fraction = t.mid(at + 1);
        for (const QChar c : number.fraction)
            if (!isDigit(c)) return std::nullopt;
    }
    const std::optional<QString> whole = groupedDigits(wholePart, group);
    if (!whole) return std::nullopt;
    number.whole = *whole;
    // Catches texts made of marks alone, such as "$" or ".".
    if (number.whole.isEmpty() && number.fraction.isEmpty()) return std::nullopt;
    return number;
}

QString ShownNumber(const QString& programText, const QLocale& locale)
{
    const QChar point = single(locale.decimalPoint(), u'.');
    const QChar group = single(locale.groupSeparator(), u',');
    if (point == u'.' && group == u',') return programText;
    QString shown = programText;
    // Both characters are exchanged in one pass. Two replacements in turn would change some twice:
    // "1,234.5" must become "1.234,5", not end up with a single kind of separator.
    for (QChar& c : shown) {
        if (c == u'.') c = point;
        else if (c == u',') c = group;
    }
    return shown;
}

QString NumberExample(const QLocale& locale)
{
    return QStringLiteral("1250") + single(locale.decimalPoint(), u'.') + QStringLiteral("00");
}

DateNotation DateNotationOf(const QLocale& locale)
{
    DateNotation notation;
    if (locale.language() == QLocale::C) return notation;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd');
    const qsizetype m = format.indexOf(u'M');
    const qsizetype y = format.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0) return notation;
    // An order that matches neither test keeps the default of DateNotation, as does a format that
    // lacks one of the three letters.
    if (y < m && m < d) notation.order = DateNotation::Order::YearMonthDay;
    else if (d < m) notation.order = DateNotation::Order::DayMonthYear;
    // Letters and quotes are skipped because a Qt date format can hold quoted words; "dd.MM.yyyy"
    // gives ".".
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != u'\'') {
            notation.separator = c;
            break;
        }
    return notation;
}

bool HasDateSeparator(const QString& text, const QLocale& locale)
{
    return text.contains(u'/') || text.contains(u'-') || text.contains(u',') ||
           text.contains(DateNotationOf(locale).separator);
}

std::optional<QDate> ReadTypedDate(const QString& text, const QLocale& locale)
{
    const DateNotation notation = DateNotationOf(locale);
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Escaped because the pattern also uses the separator outside a character class, where a bare
    // "." would match any character.
    const QString sep = QRegularExpression::escape(QString(notation.separator));
    // Three numbers, or two for the current year; a day-first "05.04." may end in its separator.
    const QRegularExpression numeric(QStringLiteral(R"(^(\d{1,4})\s*([/\-)") + sep +
                                     QStringLiteral(R"(])\s*(\d{1,2})(?:\s*\2\s*(\d{1,4}))?\s*)") + sep +
                                     QStringLiteral("?$"));
    // Group 2 is the first separator, and the \2 in the pattern demands the same one again, so
    // "5.4/2011" does not match. Group 4 is missing when only two numbers were typed.
    const QRegularExpressionMatch m = numeric.match(t);
    const bool monthFirst = notation.order == DateNotation::Order::MonthDayYear;
    if (monthFirst && (!m.hasMatch() || m.captured(2) == u"/" || m.captured(2) == u"-")) {
        // The program's own reading, unchanged.
        const std::optional<QDateTime> read = detail::parseDateText(t);
        if (!read) return std::nullopt;
        // A time of day that parseDateText found is dropped here, whereas the month-name reading
        // at the end refuses one.
        return read->date();
    }
    if (m.hasMatch()) {
        const QString first = m.captured(1);
        const bool hasYear = m.hasCaptured(4);
        int year = 0, month = 0, day = 0;
        QString yearText;
        // Three or four digits in front can only be a year, so "2011-03-15" is read year first
        // even under a day-first locale. "2011-03" has no day and is refused.
        if (first.size() >= 3 || (hasYear && notation.order == DateNotation::Order::YearMonthDay)) {
            if (!hasYear) return std::nullopt;
            yearText = first;
            month = m.captured(3).toInt();
            day = m.captured(4).toInt();
        } else {
            yearText = hasYear ? m.captured(4) : QString::number(vb::Date().year());
            if (monthFirst) {
                month = first.toInt();
                day = m.captured(3).toInt();
            } else {
                day = first.toInt();
                month = m.captured(3).toInt();
            }
        }
        year = yearText.toInt();
        // Two-digit years fall in 1930 to 2029.
        if (yearText.size() <= 2) year = year < 30 ? 2000 + year : 1900 + year;
        // The length of the typed year decides whether it is expanded, not its value: "11" has
        // become 2011 by now, while "0011" is still 11 and fails. isValid turns down days such as
        // April 31.
        if (year < 100 || year > 9999 || !QDate::isValid(year, month, day)) return std::nullopt;
        return QDate(year, month, day);
    }
    // Month names read the same in every order; numbers joined by separators that the pattern above did not
    // take ("3/15/2011 10 pm") are no date here, never read month first.
    static const QRegularExpression joinedNumbers(QStringLiteral(R"(\d\s*[/.\-:]\s*\d)"));
    if (joinedNumbers.match(t).hasMatch()) return std::nullopt;
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    // Without a letter there can be no month name, so a bare number like "2011" never reaches
    // parseDateText.
    if (!letter.match(t).hasMatch()) return std::nullopt;
    const std::optional<QDateTime> read = detail::parseDateText(t);
    // Midnight cannot be told from no time at all, so it passes; any other time of day is refused.
    if (!read || read->time().msecsSinceStartOfDay() != 0) return std::nullopt;
    return read->date();
}

// The parts are padded with zeros to two, two and four digits, so April 5, 2011 shows as
// "05.04.2011" when the day comes first and "." separates. The four-digit year keeps ReadTypedDate
// from expanding it.
QString ShownDate(const QDate& date, const QLocale& locale)
{
    const DateNotation notation = DateNotationOf(locale);
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString s(notation.separator);
    switch (notation.order) {
    case DateNotation::Order::MonthDayYear: return month + s + day + s + year;
    case DateNotation::Order::DayMonthYear: return day + s + month + s + year;
    case DateNotation::Order::YearMonthDay: return year + s + month + s + day;
    }
    return month + s + day + s + year;
}

// The order of the parts must stay in step with ShownDate, or the prompt would ask for a form
// other than the one shown.
QString DateFormText(const QLocale& locale)
{
    const DateNotation notation = DateNotationOf(locale);
    const QString s(notation.separator);
    switch (notation.order) {
    case DateNotation::Order::MonthDayYear: return QStringLiteral("MM") + s + QStringLiteral("DD") + s + QStringLiteral("YYYY");
    case DateNotation::Order::DayMonthYear: return QStringLiteral("DD") + s + QStringLiteral("MM") + s + QStringLiteral("YYYY");
    case DateNotation::Order::YearMonthDay: return QStringLiteral("YYYY") + s + QStringLiteral("MM") + s + QStringLiteral("DD");
    }
    return QStringLiteral("MM/DD/YYYY");
}

} // namespace vb
