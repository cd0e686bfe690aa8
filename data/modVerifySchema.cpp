#include "data/modVerifySchema.h"

#include "core/core.h"
#include "data/SqlNames.h"
#include "data/data.h"
#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "platform/forms/Services.h"

namespace {

const QString kReserveParameters = QStringLiteral("ReserveParameters");
const QString kSaved = QStringLiteral("ReserveParametersSAVE");

// The twelve columns that move to the rebuilt table, in the same order on both sides.
const QString kCopyColumns = QStringLiteral("FYEndingDate, InflationRate, InterestRate, ReserveBalance, "
                                            "AnnualProvision, Units, LastUpdate, AssociationID, MonthlyDues, "
                                            "TaxRate, Contingency, InflationDues");

[[noreturn]] void raiseMissingTable(const QString& table)
{
    vb::Raise(db::errInputTableNotFound,
              QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(table));
}

} // namespace

bool VerifySchema::hasTable(const QString& table) const
{
    return m_cn.catalog().hasTable(table);
}

bool VerifySchema::hasColumn(const QString& table, const QString& column) const
{
    return m_cn.catalog().hasColumn(table, column);
}

bool VerifySchema::hasExactTable(const QString& table) const
{
    return m_cn.catalog().Tables().contains(table);
}

void VerifySchema::AddColumn(const QString& table, const db::ColumnDef& column)
{
    QuotedTableName(table);
    QuotedColumnName(column.name);
    m_cn.catalog().AddColumn(table, column);
}

void VerifySchema::RequireTable(const QString& table) const
{
    if (!hasTable(table))
        raiseMissingTable(table);
}

void VerifySchema::RequireColumn(const QString& table, const QString& column) const
{
    RequireTable(table);
    if (!hasColumn(table, column))
        vb::Raise(db::errNoValueGiven, QStringLiteral("No value given for column '%1' of table '%2'; "
                                                      "it is missing after its repair.")
                                           .arg(column, table));
}

long VerifySchema::rowCount(const QString& table) const
{
    return long(m_cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM ") + QuotedTableName(table)).toLongLong());
}

bool VerifySchema::HasNoValues(const QString& table, const QString& column) const
{
    if (rowCount(table) == 0)
        return false;
    return m_cn.ExecuteScalar(QStringLiteral("SELECT COUNT(") + QuotedColumnName(column) + QStringLiteral(") FROM ") +
                              QuotedTableName(table))
               .toLongLong() == 0;
}

void VerifySchema::AddRateColumns()
{
    struct Rate {
        QString name;
        QString initial; // the value the existing rows get
    };
    const QList<Rate> rates = {{QStringLiteral("TaxRate"), QStringLiteral("0")},
                               {QStringLiteral("Contingency"), QStringLiteral("0")},
                               {QStringLiteral("InflationDues"), QStringLiteral("InflationRate")}};
    bool noneFilled = true;
    for (const Rate& rate : rates) {
        if (!hasColumn(kReserveParameters, rate.name)) {
            db::ColumnDef column;
            column.name = rate.name;
            column.type = db::ColumnType::Single;
            AddColumn(kReserveParameters, column);
            RequireColumn(kReserveParameters, rate.name);
        }
        noneFilled = noneFilled && HasNoValues(kReserveParameters, rate.name);
    }
    // Adding a column and filling it cannot commit together on every back end, so the fill is done whenever
    // no row has a value in any of the three: the fill writes all three at once, and every Reserve Summary the
    // program saves has a tax rate and a dues increase. A single column without values (the contingency is
    // never entered) is no unfinished upgrade, and writing it at every opening would fail on a locked file.
    if (!noneFilled)
        return;
    QStringList assignments;
    for (const Rate& rate : rates)
        assignments.append(rate.name + QStringLiteral(" = ") + rate.initial);
    m_cn.Execute(QStringLiteral("UPDATE [ReserveParameters] SET ") + assignments.join(QStringLiteral(", ")));
}

void VerifySchema::RebuildReserveParametersKey()
{
    // The copy names every column of the current layout, so the old table gets the missing ones first.
    AddRateColumns();
    RequireColumn(kReserveParameters, QStringLiteral("AssociationID"));
    RequireColumn(kReserveParameters, QStringLiteral("MonthlyDues"));
    // The table is renamed by its exact name, as getPK found it lacking.
    if (!hasExactTable(kReserveParameters))
        raiseMissingTable(kReserveParameters);

    const long rows = rowCount(kReserveParameters);
    try {
        db::Transaction transaction(m_cn);
        db::Catalog catalog = m_cn.catalog();
        if (hasExactTable(kSaved))
            catalog.DropTable(kSaved);
        catalog.RenameTable(kReserveParameters, kSaved);
        CreateTable(m_cn, kReserveParameters);
        RequireTable(kReserveParameters);
        m_cn.Execute(QStringLiteral("INSERT INTO ReserveParameters ( ") + kCopyColumns + QStringLiteral(" ) ") +
                     QStringLiteral("SELECT ") + kCopyColumns + QStringLiteral(" FROM ReserveParametersSAVE"));
        const long copied = rowCount(kReserveParameters);
        if (copied != rows)
            vb::Raise(vb::errInvalidCall, QStringLiteral("Rebuilding ReserveParameters moved %1 of its %2 rows; "
                                                         "the table was left as it was.")
                                              .arg(copied)
                                              .arg(rows));
        catalog.DropTable(kSaved);
        transaction.commit();
    } catch (const vb::VBError&) {
        // The rollback has undone everything where table changes are transactional; elsewhere the old
        // table is put back by hand.
        restoreSavedTable();
        throw;
    }
    vb::Sleep(5000);
    vb::DoEvents();
}

void VerifySchema::restoreSavedTable()
{
    try {
        if (!hasExactTable(kSaved))
            return;
        db::Catalog catalog = m_cn.catalog();
        if (hasExactTable(kReserveParameters))
            catalog.DropTable(kReserveParameters);
        catalog.RenameTable(kSaved, kReserveParameters);
    } catch (const vb::VBError& e) {
        // The next opening finds the saved rows and puts them back (RecoverInterruptedRebuild).
        WriteLog(QStringLiteral("VerifyDatabase: ReserveParameters not yet restored: ") + e.description());
    }
}

void VerifySchema::RecoverInterruptedRebuild()
{
    if (!hasExactTable(kSaved))
        return;
    db::Catalog catalog = m_cn.catalog();
    if (!hasTable(kReserveParameters)) {
        WriteLog(QStringLiteral("VerifyDatabase: restoring ReserveParameters from ReserveParametersSAVE"));
        catalog.RenameTable(kSaved, kReserveParameters);
        return;
    }
    // Cut off after the new table was made: while it is empty the rows are all in the saved table, which goes
    // back (the rebuild runs again); once every row has arrived only the saved table is left to drop.
    const long saved = rowCount(kSaved);
    const long rebuilt = rowCount(kReserveParameters);
    if (rebuilt == 0 && saved > 0) {
        WriteLog(QStringLiteral("VerifyDatabase: restoring ReserveParameters from ReserveParametersSAVE over an "
                                "unfilled rebuild"));
        catalog.DropTable(kReserveParameters);
        catalog.RenameTable(kSaved, kReserveParameters);
    } else if (rebuilt == saved) {
        catalog.DropTable(kSaved);
    }
}
