#include "data/data.h"

#include "platform/vb/VBError.h"

db::Connection gcnData;
db::Recordset grsReserveParameters;

QString PerYearTemplateName(PerYearTable kind)
{
    switch (kind) {
    case PerYearTable::ReserveStudy: return QStringLiteral("ReserveStudy");
    case PerYearTable::ExpenseItems: return QStringLiteral("ExpenseItems");
    case PerYearTable::IncomeItems: return QStringLiteral("IncomeItems");
    }
    vb::Raise(vb::errInvalidCall);
}

QString PerYearTableName(int year, PerYearTable kind)
{
    if (year < 0 || year > 9999) vb::Raise(vb::errInvalidCall);
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + PerYearTemplateName(kind);
}
