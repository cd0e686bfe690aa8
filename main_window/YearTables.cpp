/*
 * Translates the window's table kinds into the data layer's per-year names, parses year text and
 * classifies statement errors.
 */
#include "main_window/YearTables.h"

#include "platform/db/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

QString YearTableName(int year, YearTable kind)
{
    switch (kind) {
    case YearTable::ReserveStudy: return PerYearTableName(year, PerYearTable::ReserveStudy);
    case YearTable::ExpenseItems: return PerYearTableName(year, PerYearTable::ExpenseItems);
    case YearTable::IncomeItems: return PerYearTableName(year, PerYearTable::IncomeItems);
    }
    // Reached only when kind holds none of the three enumerators, for example after a cast.
    vb::Raise(vb::errInvalidCall);
}

// Outer blanks go before conversion: " 2011 " gives 2011.
int StudyYear(const QString& yearText) { return vb::CInt(QVariant(yearText.trimmed())); }

bool IsMissingTable(const vb::VBError& error)
{
    // One match suffices; the wording test ignores case and the error number.
    return error.number() == db::errInputTableNotFound || error.number() == 0x80040E37L ||
           error.description().contains(QLatin1String("cannot find"), Qt::CaseInsensitive);
}
