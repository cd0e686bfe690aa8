#pragma once
// The per-year tables as the main window names them: always from the integer year, through the data
// layer's one name function, so no text of a field reaches a statement as a table name.
#include "data/data.h"

#include <QString>

namespace vb {
class VBError;
}

enum class YearTable { ReserveStudy, ExpenseItems, IncomeItems };

// "2011ExpenseItems"; error 5 for a year outside 0 to 9999.
QString YearTableName(int year, YearTable kind);
// The study year text ("2011") as a number; error 13 when it is none.
int StudyYear(const QString& yearText);
// Makes the year's table of that kind with the templates' columns and no rows.
void CreateEmptyYearTable(int year, YearTable kind);
// The error of a statement on a table that does not exist.
bool IsMissingTable(const vb::VBError& error);
