// Date conversions of Conversions.h: the date texts users type, serial dates and DateSerial.
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/VBError.h"

#include <QRegularExpression>
#include <cmath>

namespace vb {

using namespace detail;

namespace {

// Serial day 0. A time with no date is stored on this day, so generalDateText leaves the date out
// when it sees the day together with a time.
const QDate kSerialEpoch(1899, 12, 30);
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Years below 100 follow the two-digit window 1930-2029.
int windowedYear(int year)
{
    // 29 becomes 2029 and 30 becomes 1930; negative years pass through unchanged.
    if (year >= 0 && year < 100) return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// Full names, their first three letters and "Sept"; 0 for anything else.
int monthOfName(const QString& word)
{
    const QString w = word.toLower();
    if (w == u"sept") return 9;
    for (int m = 1; m <= 12; ++m) {
        const QString name = QString::fromLatin1(kMonths[m - 1]).toLower();
        if (w == name || w == name.left(3)) return m;
    }
    return 0;
}

// The window is applied before the range check, so a typed 24 counts as 2024 instead of failing
// the minimum of 100. Days the calendar lacks, such as February 30, give nullopt.
std::optional<QDate> makeDate(int year, int month, int day)
{
    year = windowedYear(year);
    if (year < kMinYear || year > kMaxYear || !QDate::isValid(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

int currentYear() { return vb::Date().year(); }

std::optional<QDate> parseDatePart(const QString& t)
{
    // The back-reference \2 makes both separators match: 1/2/2024 and 1-2-2024 are read, 1/2-2024
    // is not.
    static const QRegularExpression numeric(QStringLiteral(R"(^(\d{1,4})([/-])(\d{1,2})(?:\2(\d{1,4}))?$)"));
    static const QRegularExpression monthFirst(
        QStringLiteral(R"(^([a-z]+)\.?(?:\s+|\s*-\s*)(\d{1,2})(?:(?:\s*,\s*|\s+|\s*-\s*)(\d{1,4}))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^(\d{1,2})(?:\s+|\s*-\s*)([a-z]+)\.?(?:(?:\s*,\s*|\s+|\s*-\s*)(\d{1,4}))?$)"),
        QRegularExpression::CaseInsensitiveOption);

    if (const auto m = numeric.match(t); m.hasMatch()) {
        const QString first = m.captured(1);
        const bool hasYear = m.hasCaptured(4);
        if (first.size() >= 3) {
            // The stored form: year, month, day.
            if (!hasYear) return std::nullopt;
            return makeDate(first.toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        }
        // Month comes first, with no second try as day first: 3/4 is March 4 of the current year,
        // and 13/4/2024 is rejected.
        return makeDate(hasYear ? m.captured(4).toInt() : currentYear(), first.toInt(), m.captured(3).toInt());
    }
    if (const auto m = monthFirst.match(t); m.hasMatch()) {
        const int month = monthOfName(m.captured(1));
        if (!month) return std::nullopt;
        return makeDate(m.hasCaptured(3) ? m.captured(3).toInt() : currentYear(), month, m.captured(2).toInt());
    }
    if (const auto m = dayFirst.match(t); m.hasMatch()) {
        const int month = monthOfName(m.captured(2));
        if (!month) return std::nullopt;
        return makeDate(m.hasCaptured(3) ? m.captured(3).toInt() : currentYear(), month, m.captured(1).toInt());
    }
    return std::nullopt;
}

std::optional<QTime> parseTimePart(const QString& t)
{
    // A fraction of a second is accepted but not captured, so it is dropped.
    static const QRegularExpression clock(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d{1,3})?)?\s*([ap]m?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The half-day letter is required here; a bare "5" is not a time.
    static const QRegularExpression hourOnly(QStringLiteral(R"(^(\d{1,2})\s*([ap]m?)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    int h = 0, mi = 0, s = 0;
    QString half;
    if (const auto m = clock.match(t); m.hasMatch()) {
        h = m.captured(1).toInt();
        mi = m.captured(2).toInt();
        s = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
        half = m.captured(4).toLower();
    } else if (const auto m2 = hourOnly.match(t); m2.hasMatch()) {
        h = m2.captured(1).toInt();
        half = m2.captured(2).toLower();
    } else {
        return std::nullopt;
    }
    if (!half.isEmpty()) {
        // With a half-day marker the hour must be 1 to 12. The remainder turns 12 into 0 before
        // the afternoon adds 12, so 12 AM is hour 0 and 12 PM is hour 12.
        if (h < 1 || h > 12) return std::nullopt;
        h = h % 12 + (half.startsWith(u'p') ? 12 : 0);
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    return QTime(h, mi, s);
}

} // namespace

namespace detail {

QString monthName(int month, bool abbreviated)
{
    // Months count from 1 and wrap past 12, so 13 gives January; callers must pass at least 1.
    const QString name = QString::fromLatin1(kMonths[(month - 1) % 12]);
    return abbreviated ? name.left(3) : name;
}

QString weekdayName(int dayOfWeek, bool abbreviated)
{
    // Days count from 1 for Sunday, unlike QDate::dayOfWeek, where Monday is 1.
    const QString name = QString::fromLatin1(kWeekdays[(dayOfWeek - 1) % 7]);
    return abbreviated ? name.left(3) : name;
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // "5 pm" also fits the day-first date pattern, but monthOfName rejects "pm", so the text still
    // reaches the time parser.
    if (const auto d = parseDatePart(t)) return QDateTime(*d, QTime(0, 0));
    if (const auto tm = parseTimePart(t)) return QDateTime(kSerialEpoch, *tm);
    // A date followed by a time: try each blank (or the "T" of the stored form) as the divide.
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        // A failed split moves on to the next blank. In "Jan 5 2024 3:30 pm" the split after "Jan
        // 5" leaves "2024 3:30 pm", which is no time; the one after "2024" succeeds. The loop
        // bounds keep both neighbours of i inside the text.
        if (t[i] != u' ' && !(t[i] == u'T' && t[i - 1].isDigit() && t[i + 1].isDigit())) continue;
        const auto d = parseDatePart(t.left(i).trimmed());
        if (!d) continue;
        if (const auto tm = parseTimePart(t.mid(i + 1).trimmed())) return QDateTime(*d, *tm);
    }
    return std::nullopt;
}

QString generalDateText(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime tm = value.time();
    // Counted in milliseconds, so half a second past midnight still prints a time, 12:00:00 AM.
    const bool hasTime = tm.msecsSinceStartOfDay() != 0;
    QString s;
    if (d != kSerialEpoch || !hasTime)
        s = QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
    if (hasTime) {
        if (!s.isEmpty()) s += u' ';
        const int h12 = tm.hour() % 12 == 0 ? 12 : tm.hour() % 12;
        s += QStringLiteral("%1:%2:%3 %4")
                 .arg(h12)
                 .arg(tm.minute(), 2, 10, QLatin1Char('0'))
                 .arg(tm.second(), 2, 10, QLatin1Char('0'))
                 .arg(tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    return s;
}

} // namespace detail

// Plain numbers give false here even though CDate converts them as serials.
bool IsDate(const QVariant& value)
{
    if (IsNull(value)) return false;
    if (isDateValue(value)) return dateValueOf(value).isValid();
    if (isText(value)) return parseDateText(value.toString()).has_value();
    return false;
}

QDateTime CDate(const QVariant& value)
{
    if (IsNull(value)) Raise(errInvalidUseOfNull);
    if (isDateValue(value)) {
        const QDateTime d = dateValueOf(value);
        if (!d.isValid()) Raise(errTypeMismatch);
        return d;
    }
    // Text is settled here and does not reach the serial branch: "45000" raises Type mismatch,
    // while the number 45000 converts.
    if (isText(value)) {
        if (const auto d = parseDateText(value.toString())) return *d;
        Raise(errTypeMismatch);
    }
    if (!IsNumeric(value)) Raise(errTypeMismatch);
    return SerialToDate(CDbl(value));
}

QDate DateSerial(int year, int month, int day)
{
    // In 64 bits from the start: month - 1 alone overflows for the lowest month.
    const long long months = static_cast<long long>(windowedYear(year)) * 12 + (static_cast<long long>(month) - 1);
    // Division rounds down, also below zero, which keeps m within 1 to 12. For year 2024, month 14
    // gives February 2025 and month 0 gives December 2023.
    const long long y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = int(months - y * 12) + 1;
    // One year of slack on each side lets the day bring the date back: year 10000, month 1, day 0
    // is 12/31/9999. The check on the final result applies the exact limits.
    if (y < kMinYear - 1 || y > kMaxYear + 1) Raise(errInvalidCall);
    // Starting from the first of the month lets any day count carry over: March 2024 with day 0 is
    // February 29.
    const QDate result = QDate(int(y), m, 1).addDays(static_cast<qint64>(day) - 1);
    if (!result.isValid() || result.year() < kMinYear || result.year() > kMaxYear) Raise(errInvalidCall);
    return result;
}

int Year(const QDateTime& value) { return value.date().year(); }
int Month(const QDateTime& value) { return value.date().month(); }
int Day(const QDateTime& value) { return value.date().day(); }
int Year(const QDate& value) { return value.year(); }
int Month(const QDate& value) { return value.month(); }
int Day(const QDate& value) { return value.day(); }

double DateToSerial(const QDateTime& value)
{
    const double days = double(kSerialEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from the day's midnight: -1.25 is 12/29/1899 6:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime SerialToDate(double serial)
{
    // Written as a negated range so that NaN, which fails both comparisons, raises Overflow too.
    if (!(serial >= -657434.0 && serial < 2958466.0)) Raise(errOverflow);
    // Truncation goes toward zero, so -1.25 splits into day -1 and 0.25, or 21600 seconds:
    // 12/29/1899 6:00, matching DateToSerial.
    double days = std::trunc(serial);
    long long seconds = std::llround(std::fabs(serial - days) * 86400.0);
    // Rounding can reach a full day: 0.999999 gives 86400 seconds. Without the carry, addSecs
    // would wrap to midnight of the same day instead of the next.
    if (seconds >= 86400) { seconds -= 86400; days += 1; }
    return QDateTime(kSerialEpoch.addDays(static_cast<qint64>(days)), QTime(0, 0).addSecs(int(seconds)));
}

} // namespace vb
