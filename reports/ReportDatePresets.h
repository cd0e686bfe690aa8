#pragma once
// The date presets of the Reports window's calendars: a report's DateRange code names a period (today, this
// week, last month, next fiscal year, ...) whose first and last day the calendars are set to.
#include <QDate>
#include <QString>
#include <optional>

// DateRange codes with a preset. The tens group of a code names its period: 0-9 day, 10-19 week, 20-29 month,
// 30-39 year, 40-49 fiscal year; 90 stands alone.
enum DateRange : short {
    DateRangeToday = 0,
    DateRangeYesterday = 1,
    DateRangeTomorrow = 2,
    DateRangeThisWeek = 10,
    DateRangeLastWeek = 11,
    DateRangeNextWeek = 12,
    DateRangeThisMonth = 20,
    DateRangeLastMonth = 21,
    DateRangeNextMonth = 22,
    DateRangeThisYear = 30,
    DateRangeLastYear = 31,
    DateRangeNextYear = 32,
    DateRangeThisFiscalYear = 40,
    DateRangeLastFiscalYear = 41,
    DateRangeNextFiscalYear = 42,
    DateRangeAll = 90,
};

struct ReportDateRange {
    QDate start;
    QDate end;
};

// The period word of the code's tens group for the calendar captions ("Date", "Week", "Month", "Year",
// "Fiscal Year"); empty for every code outside 0 to 49, 90 included.
QString DateRangePeriodWord(short code);

// The first and last day of the code's period on the given day; no value for a code without a preset.
// Weeks run Monday to Sunday, so last and next week are the whole weeks before and after this one. Fiscal years
// start on the data database's fiscal-year start month (GetFYStartDate).
std::optional<ReportDateRange> DateRangePreset(short code, const QDate& today);

// The first day of the fiscal year that holds the date (GetFYStartDate read back as a date).
QDate FiscalYearStart(const QDate& date);
