/*
 * Inserts one fixed ReserveParameters row, either on an open connection or on a file opened just
 * for that.
 */
#include "SampleReserveSummary.h"

#include <QDateTime>

namespace testing_support {

void AddSampleReserveSummary(db::Connection cn)
{
    // The date is bound as a parameter, which avoids writing a date literal in the SQL.
    cn.Execute(QStringLiteral("INSERT INTO ReserveParameters (AssociationID, FYEndingDate, InflationRate, InterestRate, "
                              "ReserveBalance, AnnualProvision, Units, MonthlyDues, TaxRate, InflationDues) "
                              "VALUES (0, ?, 0.03, 0.02, 25000, 12000, 41, 95, 0.25, 0)"),
               {QDateTime(QDate(2011, 12, 31), QTime(0, 0))});
}

void AddSampleReserveSummary(const QString& databaseFile)
{
    // No password is sent, so the file must have none.
    db::Connection cn(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + databaseFile);
    AddSampleReserveSummary(cn);
    cn.Close();
}

} // namespace testing_support
