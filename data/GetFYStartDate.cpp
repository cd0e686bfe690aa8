// The first day of the fiscal year that holds a date, from the data database's fiscal-year start month.
#include "data/data.h"

#include "core/core.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"

QString GetFYStartDate(const QDate& date)
{
    const auto text = [](int month, int year) {
        return QStringLiteral("%1/01/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
    };
    QString result = text(1, date.year());
    db::Recordset rs;
    try {
        rs = gcnData.OpenRecordset(CleanSQL(QStringLiteral("SELECT FYStartMonth FROM INIFILE")));
        rs.MoveFirst();
        // A month the calendar does not have (or none) counts as January rather than making no date.
        const QVariant stored = rs.value(QStringLiteral("FYStartMonth"));
        int month = vb::IsNull(stored) ? 1 : vb::CInt(stored);
        if (month < 1 || month > 12) month = 1;
        result = text(month, date.month() < month ? date.year() - 1 : date.year());
        rs.Close();
    } catch (const vb::VBError& e) {
        // An older database without the column keeps the calendar year's first day.
        if (e.number() != db::errNoValueGiven && e.number() != vb::errObjectClosed)
            ReportUnexpectedError(QStringLiteral("GetFYStartDate"), e);
    }
    return result;
}
