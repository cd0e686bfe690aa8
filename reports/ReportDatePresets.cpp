/*
 * Turns a date-range code and a reference day into a first and last day, and a code into the word
 * for its period. DateRangePreset first moves the day by one period for the "last" and "next"
 * codes, then lets a helper widen it to the whole week, month, year or fiscal year that holds it.
 * Nothing is kept between calls.
 */
#include "reports/ReportDatePresets.h"

#include "data/data.h"

namespace {

// dayOfWeek is 1 for Monday and 7 for Sunday, so a Wednesday (3) goes back two days and a Monday
// stays.
QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

ReportDateRange wholeWeek(const QDate& day)
{
    const QDate monday = mondayOf(day);
    return {monday, monday.addDays(6)};
}

ReportDateRange wholeMonth(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    // The day before the next month's first is the last day for months of any length: February 1,
    // 2024 gives March 1, then February 29.
    return {first, first.addMonths(1).addDays(-1)};
}

ReportDateRange wholeYear(int year) { return {QDate(year, 1, 1), QDate(year, 12, 31)}; }

ReportDateRange fiscalYear(const QDate& day)
{
    const QDate start = FiscalYearStart(day);
    return {start, start.addYears(1).addDays(-1)};
}

} // namespace

QString DateRangePeriodWord(short code)
{
    // The lower check matters too: -5 / 10 is 0 in C++ and would give "Date".
    if (code < 0 || code > 49) return {};
    static const char* const words[5] = {"Date", "Week", "Month", "Year", "Fiscal Year"};
    return QString::fromLatin1(words[code / 10]);
}

QDate FiscalYearStart(const QDate& date)
{
    return QDate::fromString(GetFYStartDate(date), QStringLiteral("MM/dd/yyyy"));
}

std::optional<ReportDateRange> DateRangePreset(short code, const QDate& today)
{
    switch (code) {
    case DateRangeToday: return ReportDateRange{today, today};
    case DateRangeYesterday: return ReportDateRange{today.addDays(-1), today.addDays(-1)};
    case DateRangeTomorrow: return ReportDateRange{today.addDays(1), today.addDays(1)};
    case DateRangeThisWeek: return wholeWeek(today);
    case DateRangeLastWeek: return wholeWeek(today.addDays(-7));
    case DateRangeNextWeek: return wholeWeek(today.addDays(7));
    // Moving by a calendar month keeps the day where the month allows; only the month and year count here.
    case DateRangeThisMonth: return wholeMonth(today);
    case DateRangeLastMonth: return wholeMonth(today.addMonths(-1));
    case DateRangeNextMonth: return wholeMonth(today.addMonths(1));
    case DateRangeThisYear: return wholeYear(today.year());
    case DateRangeLastYear: return wholeYear(today.year() - 1);
    case DateRangeNextYear: return wholeYear(today.year() + 1);
    // A year from February 29 is February 28.
    case DateRangeThisFiscalYear: return fiscalYear(today);
    case DateRangeLastFiscalYear: return fiscalYear(today.addYears(-1));
    case DateRangeNextFiscalYear: return fiscalYear(today.addYears(1));
    case DateRangeAll: return ReportDateRange{QDate(1900, 1, 1), today};
    default: return std::nullopt;
    }
}
