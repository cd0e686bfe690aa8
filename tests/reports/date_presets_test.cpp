/*
 * Checks the date ranges behind the report presets and the period word that goes with a code,
 * mostly from tables of cases. Today's date is an argument of DateRangePreset(), so the results do
 * not depend on the clock. The fiscal year's first month is not an argument: it is stored in
 * INIFile, and the tests write it there before they ask for a range. A code without a preset gives
 * an empty optional, and a start month outside 1 to 12 is taken as January without a message.
 */
#include "ReportsFixture.h"

#include "reports/ReportDatePresets.h"

#include "core/core.h"
#include "data/data.h"

namespace reports_test {
namespace {

using DatePresets = ReportsTest;

QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST_F(DatePresets, EachPresetSpansItsPeriodAcrossYearEndsAndLeapDays)
{
    // One call and its expected range, both ends included. fyStartMonth goes into the database;
    // today and code are passed to the call.
    struct Case {
        int fyStartMonth;
        QDate today;
        short code;
        QDate start, end;
    };
    // Two cases traced: March 14, 2004 is a Sunday, so its week began on March 8, while March 15
    // is a Monday and opens a new week. With start month 7, March 15, 2004 comes before July, so
    // the current fiscal year began on July 1, 2003 and ends on June 30, 2004; from July 1, 2004
    // on it is the next one.
    const Case cases[] = {
        // Weeks run Monday to Sunday; last and next week are whole weeks of seven days.
        {1, d(2004, 3, 14), DateRangeThisWeek, d(2004, 3, 8), d(2004, 3, 14)},
        {1, d(2004, 3, 15), DateRangeThisWeek, d(2004, 3, 15), d(2004, 3, 21)},
        {1, d(2004, 3, 14), DateRangeLastWeek, d(2004, 3, 1), d(2004, 3, 7)},
        {1, d(2004, 3, 14), DateRangeNextWeek, d(2004, 3, 15), d(2004, 3, 21)},
        {1, d(2004, 1, 1), DateRangeLastWeek, d(2003, 12, 22), d(2003, 12, 28)},
        {1, d(2004, 12, 31), DateRangeNextWeek, d(2005, 1, 3), d(2005, 1, 9)},
        // Days, across the year end and the leap day.
        {1, d(2004, 12, 31), DateRangeTomorrow, d(2005, 1, 1), d(2005, 1, 1)},
        {1, d(2004, 1, 1), DateRangeYesterday, d(2003, 12, 31), d(2003, 12, 31)},
        {1, d(2004, 2, 29), DateRangeTomorrow, d(2004, 3, 1), d(2004, 3, 1)},
        {1, d(2004, 3, 1), DateRangeYesterday, d(2004, 2, 29), d(2004, 2, 29)},
        {1, d(2004, 2, 29), DateRangeToday, d(2004, 2, 29), d(2004, 2, 29)},
        // Months follow the calendar's lengths.
        {1, d(2004, 2, 10), DateRangeThisMonth, d(2004, 2, 1), d(2004, 2, 29)},
        {1, d(2003, 3, 31), DateRangeLastMonth, d(2003, 2, 1), d(2003, 2, 28)},
        {1, d(2004, 12, 15), DateRangeNextMonth, d(2005, 1, 1), d(2005, 1, 31)},
        {1, d(2004, 1, 31), DateRangeLastMonth, d(2003, 12, 1), d(2003, 12, 31)},
        // Years.
        {1, d(2004, 1, 1), DateRangeLastYear, d(2003, 1, 1), d(2003, 12, 31)},
        {1, d(2004, 12, 31), DateRangeNextYear, d(2005, 1, 1), d(2005, 12, 31)},
        {1, d(2004, 2, 29), DateRangeThisYear, d(2004, 1, 1), d(2004, 12, 31)},
        // Fiscal years from the stored start month; month 1 gives the calendar years.
        {1, d(2004, 3, 15), DateRangeThisFiscalYear, d(2004, 1, 1), d(2004, 12, 31)},
        {1, d(2004, 12, 31), DateRangeNextFiscalYear, d(2005, 1, 1), d(2005, 12, 31)},
        {7, d(2004, 3, 15), DateRangeThisFiscalYear, d(2003, 7, 1), d(2004, 6, 30)},
        {7, d(2004, 3, 15), DateRangeLastFiscalYear, d(2002, 7, 1), d(2003, 6, 30)},
        {7, d(2004, 3, 15), DateRangeNextFiscalYear, d(2004, 7, 1), d(2005, 6, 30)},
        {7, d(2004, 7, 1), DateRangeThisFiscalYear, d(2004, 7, 1), d(2005, 6, 30)},
        {7, d(2004, 2, 29), DateRangeNextFiscalYear, d(2004, 7, 1), d(2005, 6, 30)},
        {12, d(2004, 12, 15), DateRangeThisFiscalYear, d(2004, 12, 1), d(2005, 11, 30)},
        {12, d(2004, 11, 30), DateRangeThisFiscalYear, d(2003, 12, 1), d(2004, 11, 30)},
        {12, d(2005, 1, 10), DateRangeLastFiscalYear, d(2003, 12, 1), d(2004, 11, 30)},
        {12, d(2004, 2, 29), DateRangeLastFiscalYear, d(2002, 12, 1), d(2003, 11, 30)},
        // A year back from February 29 is February 28, still in the fiscal year that ends then.
        {3, d(2004, 2, 29), DateRangeLastFiscalYear, d(2002, 3, 1), d(2003, 2, 28)},
        {7, d(2004, 3, 15), DateRangeAll, d(1900, 1, 1), d(2004, 3, 15)},
    };
    for (const Case& c : cases) {
        // The start month reaches DateRangePreset() through this table alone, so it is written
        // before each call, even for presets that follow the calendar. Otherwise a case would run
        // with the month of the case before it.
        exec(QStringLiteral("UPDATE INIFile SET FYStartMonth = ?"), {c.fyStartMonth});
        const auto range = DateRangePreset(c.code, c.today);
        // Stops here when there is no range, since the optional is dereferenced below.
        ASSERT_TRUE(range.has_value()) << c.code;
        // Many cases share a code, so the failure text adds the day that tells them apart.
        EXPECT_EQ(range->start, c.start) << c.code << " on " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(range->end, c.end) << c.code << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(DatePresets, CodesWithoutPresetGiveNoDatesAndTheirGroupsPeriodWord)
{
    // These codes lie between, after and below the presets. They must give no range at all, not
    // that of a neighbouring code.
    for (short code : {3, 9, 13, 25, 39, 45, 50, 95, -1})
        EXPECT_FALSE(DateRangePreset(code, d(2004, 3, 15)).has_value()) << code;
    // The word goes by spans of codes: 0 and 5 share Date, 42 and 49 share Fiscal Year. From 50
    // on, and below zero, the word is empty.
    const struct {
        short code;
        const char* word;
    } words[] = {{0, "Date"},  {5, "Date"},        {10, "Week"},        {29, "Month"}, {30, "Year"},
                 {42, "Fiscal Year"}, {49, "Fiscal Year"}, {50, ""}, {90, ""}, {-1, ""}};
    for (const auto& w : words) EXPECT_EQ(DateRangePeriodWord(w.code), QString::fromLatin1(w.word)) << w.code;
}

TEST_F(DatePresets, AStoredStartMonthOutsideTheCalendarCountsAsJanuary)
{
    // 0 and 13 are the values right next to the valid months, and -4 is a negative one. Each must
    // give the same range as month 1, here January 1 to December 31, 2004.
    for (int month : {0, 13, -4}) {
        exec(QStringLiteral("UPDATE INIFile SET FYStartMonth = ?"), {month});
        const auto range = DateRangePreset(DateRangeThisFiscalYear, d(2004, 3, 15));
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->start, d(2004, 1, 1)) << month;
        EXPECT_EQ(range->end, d(2004, 12, 31)) << month;
    }
    // The fallback is silent: a bad stored month does not bring up a message box.
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

} // namespace
} // namespace reports_test
