// One month's operating expenses of the current association in a year's expense table.
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/db/Errors.h"

namespace {

// The provider's "table not found" conditions: no expense items that year.
bool IsMissingTable(const vb::VBError& e)
{
    return e.number() == long(0x80040E37L) || e.number() == db::errInputTableNotFound
           || e.description().contains(QLatin1String("cannot find"), Qt::CaseInsensitive);
}

// `forProjection`: an error with a reason outside the program goes to the projection's caller.
vb::Currency MonthlyExpense(const QString& fiscalYear, bool forProjection)
{
    // The table name comes from the year as a number only; a text that is no year names no table.
    QString table;
    const QString year = fiscalYear.trimmed();
    if (year.isEmpty()) {
        table = PerYearTemplateName(PerYearTable::ExpenseItems);
    } else {
        bool ok = false;
        const int number = year.toInt(&ok);
        if (!ok || year.size() > 4 || number < 0) return vb::Currency();
        table = PerYearTableName(number, PerYearTable::ExpenseItems);
    }
    try {
        const std::int32_t association = engineWindow().associationID();
        db::Recordset rs = gcnData.OpenRecordset(
            QStringLiteral("SELECT * FROM [%1] WHERE AssociationID = ?").arg(table), {association},
            db::CursorType::ForwardOnly);
        vb::Currency total;
        for (; !rs.eof(); rs.MoveNext()) {
            const QVariant unit = rs.value(QStringLiteral("Unit"));
            if (unit.isNull()) continue;
            bool ok = false;
            const int code = unit.toInt(&ok);
            if (!ok || code < 0 || code > 3) continue;
            // An item whose amount was never entered adds nothing, as one without a period.
            if (rs.value(QStringLiteral("ExpenseAmount")).isNull()) continue;
            // Each item is rounded to money on its own before it is added.
            total += engine::MonthlyAmount(rs.currency(QStringLiteral("ExpenseAmount")), code);
        }
        rs.Close();
        return total;
    } catch (const vb::VBError& e) {
        if (IsMissingTable(e)) return vb::Currency();
        if (forProjection) engine::ReportProjectionError(QStringLiteral("Module1:CalculateMonthlyExpense"), e);
        // Shown on the Reserve Summary only: a read stopped from outside is told, and nothing is added.
        if (TellReadFailure(e)) return vb::Currency();
        ReportUnexpectedError(QStringLiteral("Module1:CalculateMonthlyExpense"), e);
    }
}

} // namespace

vb::Currency CalculateMonthlyExpense(const QString& fiscalYear) { return MonthlyExpense(fiscalYear, false); }

vb::Currency engine::ProjectionMonthlyExpense(const QString& fiscalYear) { return MonthlyExpense(fiscalYear, true); }
