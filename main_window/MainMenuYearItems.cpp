// A study year's expense and income items: copied for the current association from the prior year (raised
// by that year's inflation rate) or from the template, when the association has none in that year yet.
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"

#include "platform/db/Errors.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QDateTime>

namespace {

// The wording in which the two item kinds differ, so that createYearItems can serve both. The
// column named in amount, and LastUpdate, must also stand in columns, because the rows to be
// raised are read back with that list and changed by name.
struct ItemNames {
    YearTable kind;
    QString templateTable;
    QString columns;      // in the order they are copied
    QString amount;
    QString logText;
    QString location;
};

// Columns are listed by name, not as *, since the same list serves both sides of the INSERT and so
// pairs each source column with its target.
ItemNames namesFor(bool income)
{
    if (income)
        return {YearTable::IncomeItems, QStringLiteral("IncomeItems"),
                QStringLiteral("AssociationID, AccountNumber, IncomeItem, IncomeAmount, Unit, LastUpdate"),
                QStringLiteral("IncomeAmount"), QStringLiteral("CreateIncomeItems:"), QStringLiteral(":CreateIncomeItems")};
    return {YearTable::ExpenseItems, QStringLiteral("ExpenseItems"),
            QStringLiteral("AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, Unit, LastUpdate"),
            QStringLiteral("ExpenseAmount"), QStringLiteral("CreateExpenseItems:"), QStringLiteral(":CreateExpenseItems")};
}

// Tells a table that is already there from other failures, by the error number or, where the
// number differs, by the message text in any letter case.
bool isTableExists(const vb::VBError& e)
{
    return e.number() == db::errTableExists || e.description().contains(QLatin1String("already exists"), Qt::CaseInsensitive);
}

} // namespace

void MainMenu::CreateExpenseItems(std::int16_t year) { createYearItems(year, false); }

void MainMenu::CreateIncomeItems(std::int16_t year) { createYearItems(year, true); }

// Fills the year's table in three steps: pick the source, copy the association's rows, then raise
// the amounts if they came from the prior year. An association that already has rows in the target
// is left alone, so a second call neither doubles the items nor raises them again.
void MainMenu::createYearItems(std::int16_t year, bool income)
{
    const ItemNames names = namesFor(income);
    try {
        const QString target = YearTableName(year, names.kind);
        WriteLog(names.logText + target);
        // Both 0 (table there, no rows for this association) and -1 (no table yet) lead to the
        // copy.
        if (getHOARecordCount(target, glngAssociationID) <= 0) {
            QString source = YearTableName(year - 1, names.kind);
            bool fromPriorYear = true;
            // Only a missing prior year table turns to the template. With a count of 0 the prior
            // year stays the source and the copy brings no rows.
            if (getHOARecordCount(source, glngAssociationID) == -1) {
                source = names.templateTable;
                fromPriorYear = false;
            }

            const QString where = QStringLiteral(" FROM [") + source + QStringLiteral("] WHERE AssociationID = ?");
            try {
                // SELECT INTO creates the target with the source's column types, which works only
                // for the first association to reach this year.
                gcnData.Execute(QStringLiteral("SELECT ") + names.columns + QStringLiteral(" INTO [") + target +
                                    QStringLiteral("]") + where,
                                {glngAssociationID});
            } catch (const vb::VBError& e) {
                // Another association's items have already created the year's table, so the rows
                // are added to it.
                if (isTableExists(e)) {
                    gcnData.Execute(QStringLiteral("INSERT INTO [") + target + QStringLiteral("] (") + names.columns +
                                        QStringLiteral(") SELECT ") + names.columns + where,
                                    {glngAssociationID});
                } else if (!IsMissingTable(e)) {
                    // A missing source table is passed over and leaves nothing copied; other
                    // errors go on to the outer handler, which reports them.
                    throw;
                }
            }

            if (fromPriorYear) {
                // Amounts rise by the prior year's inflation and are kept in whole units.
                const float factor = 1.0f + GetInflationRate(static_cast<std::int16_t>(year - 1));
                // The year's table is shared by associations, so the rows are limited to the
                // current one; without that, the others' amounts would be raised as well.
                db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT ") + names.columns +
                                                             QStringLiteral(" FROM [") + target +
                                                             QStringLiteral("] WHERE AssociationID = ?"),
                                                         {glngAssociationID});
                const QDateTime today(vb::Date(), QTime(0, 0));
                while (!rs.eof()) {
                    if (!rs.isNull(names.amount)) {
                        const vb::Currency raised = rs.currency(names.amount) * static_cast<double>(factor);
                        // Format rounds to a whole number as text and CCur turns it back into
                        // money: 1234 at a rate of 0.03 gives 1271.02, stored as 1271. An item
                        // with a Null amount keeps it and only gets the new date.
                        rs.setValue(names.amount,
                                    QVariant::fromValue(vb::CCur(QVariant(vb::Format(QVariant::fromValue(raised),
                                                                                     QStringLiteral("#0."))))));
                    }
                    rs.setValue(QStringLiteral("LastUpdate"), today);
                    // The changes belong to the current row, so they are written before moving on.
                    rs.Update();
                    rs.MoveNext();
                }
                rs.Close();
            }
        }
        // Runs even when nothing was copied, so the form is loaded in either case.
        LoadFields();
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + names.location);
    }
}

// Counts the association's rows in a table, with -1 for a table that does not exist. Callers rely
// on -1 and 0 being different.
std::int32_t MainMenu::getHOARecordCount(const QString& tableName, std::int32_t associationID)
{
    try {
        // A table name cannot be a statement parameter, so it is joined in within brackets; the
        // association is passed as a parameter.
        const QVariant count = gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) AS RCnt FROM [") + tableName +
                                                         QStringLiteral("] WHERE AssociationID = ?"),
                                                     {associationID});
        return vb::IsNull(count) ? 0 : vb::CLng(count);
    } catch (const vb::VBError& e) {
        if (IsMissingTable(e)) return -1;
        ReportUnexpectedError(objectName() + QStringLiteral(":getHOARecordCount"));
    }
}

// The rate is a fraction, 0.03 for three percent, as the caller adds it to 1. A result of 0 leaves
// the amounts unraised apart from rounding.
float MainMenu::GetInflationRate(std::int16_t year)
{
    try {
        // The range runs from January 1 up to, but not including, the next January 1, so a fiscal
        // year ending on any day of the year is found, December 31 with a time of day included.
        const QDateTime first(QDate(year, 1, 1), QTime(0, 0));
        const QDateTime next(QDate(year + 1, 1, 1), QTime(0, 0));
        db::Recordset rs = gcnData.OpenRecordset(
            QStringLiteral("SELECT InflationRate FROM ReserveParameters WHERE AssociationID = ? "
                           "AND FYEndingDate >= ? AND FYEndingDate < ?"),
            {glngAssociationID, first, next});
        // No row, or a row without a rate: nothing to raise by.
        const float rate = rs.eof() || rs.isNull(QStringLiteral("InflationRate"))
                               ? 0.0f
                               : vb::CSng(rs.value(QStringLiteral("InflationRate")));
        rs.Close();
        return rate;
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":GetInflationRate"));
    }
}
