// The Reports window's calendar presets: captions by the selected report's calendar mode, dates by its
// DateRange code.
#include "reports/ReportDatePresets.h"
#include "reports/frmReports.h"

#include "core/core.h"

#include "platform/forms/Services.h"

#include <QCalendarWidget>
#include <QLabel>

// Keeps the two calendars in step with the selected report. SetCalendarDates writes the captions
// and puts in the preset dates; ResetCalendarDates later turns the dates then showing into the
// full period the report's code stands for. The calendars themselves hold the result, so
// GetCalendarDate reads back whatever was set last. Both setters take the calendar mode from
// selectedSetting(), so the selection must be current before either runs.
QDate frmReports::GetCalendarDate(const QCalendarWidget* calendar) const { return calendar->selectedDate(); }

void frmReports::SetCalendarDates(std::int16_t dateRange)
{
    try {
        const QString word = DateRangePeriodWord(dateRange);
        switch (selectedSetting().CalendarMode) {
        case 1:
            lblStartDate->setText(QStringLiteral("Report for ") + word + QStringLiteral(" of:"));
            // Modes 1 and 2 ask for one date, so both labels carry the same caption.
            lblEndDate->setText(lblStartDate->text());
            break;
        case 2:
            lblStartDate->setText(QStringLiteral("Report for ") + word + QStringLiteral(" ending:"));
            lblEndDate->setText(lblStartDate->text());
            break;
        case 3:
            lblStartDate->setText(QStringLiteral("Begin Report on:"));
            lblEndDate->setText(QStringLiteral("Report on Records Through:"));
            break;
        default: break;
        }
        // A code without a preset leaves both calendars at their present dates.
        if (const std::optional<ReportDateRange> range = DateRangePreset(dateRange, vb::Date())) {
            calStartDate->setSelectedDate(range->start);
            calEndDate->setSelectedDate(range->end);
        }
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("frmReports:SetCalendarDates"), e);
    }
}

void frmReports::ResetCalendarDates()
{
    try {
        const ReportDateSetting setting = selectedSetting();
        const short code = setting.DateRange;
        const bool both = setting.CalendarMode == 3;
        const QDate today = vb::Date();
        const auto setStart = [this](const QDate& d) { calStartDate->setSelectedDate(d); };
        const auto setEnd = [this](const QDate& d) { calEndDate->setSelectedDate(d); };
        // Read before any branch moves a calendar, so the periods below start from the end date as
        // it was on entry.
        const QDate end = GetCalendarDate(calEndDate);
        if (code >= 0 && code <= 9) {
            // Tested before the today code, so a hidden start calendar just follows the end date.
            if (calStartDate->isHidden()) {
                setStart(end);
            } else if (code == DateRangeToday) {
                setStart(QDate(1900, 1, 1));
                setEnd(today);
            } else if (!both) {
                setStart(end);
            }
        } else if (code >= 10 && code <= 19) {
            // Seven days counting both ends: an end of 14 March gives a start of 8 March.
            if (!both) setStart(end.addDays(-6));
        } else if (code >= 20 && code <= 29) {
            if (!both) {
                const QDate start = GetCalendarDate(calStartDate);
                const QDate first(start.year(), start.month(), 1);
                setStart(first);
                // Stepping back from the next month's first day copes with any month length: 10
                // February 2024 gives 1 to 29 February.
                setEnd(first.addMonths(1).addDays(-1));
            }
        } else if (code >= 30 && code <= 39) {
            if (!both) {
                const QDate first(end.year(), 1, 1);
                setStart(first);
                setEnd(first.addYears(1).addDays(-1));
            }
        } else if (code >= 40 && code <= 49) {
            if (!both) {
                // Counted from today, not from the dates in the calendars.
                const QDate first = FiscalYearStart(today);
                setStart(first);
                setEnd(first.addYears(1).addDays(-1));
            }
        } else if (code == DateRangeAll) {
            setStart(QDate(1900, 1, 1));
            setEnd(today);
        }
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("frmReports:ResetCalendarDates"), e);
    }
}
