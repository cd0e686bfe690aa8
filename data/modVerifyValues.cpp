// The checks that refuse a data file the program cannot use: a user may be handed one, or open one in a shared
// folder. Every way its data could end the program later (a damaged page, no program row, a version that is no
// release number, a column the program reads missing, text in a number column, a number beyond its column's
// range) is found once, at the opening, and named to the user.
#include "data/data.h"

#include "core/core.h"
#include "data/SqlNames.h"
#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"
#include "platform/db/Recordset.h"

#include <QRegularExpression>

namespace {

// The columns the program reads or writes by name in each table that the upgrade does not add itself: a file
// without one cannot be repaired, and would end the program at the first query that names it. The upgrade
// adds AssociationID to every table it verifies, ID to the component tables, MonthlyDues and the three rate
// columns to ReserveParameters, LastAssociationID to INIFile, and AssociationPicture, FYEndingDate, Units and
// UpdateDate to Associations, each on its own.
struct Needed {
    enum Tables { Exact, WithYears }; // the table alone, or the template and each year's table too
    QString table;
    Tables tables;
    QStringList columns;
    QString onlyWith; // needed only when the table has this column (else the upgrade adds them all)
};
const QList<Needed>& neededColumns()
{
    static const QList<Needed> needed = {
        {QStringLiteral("Associations"), Needed::Exact, {QStringLiteral("AssociationName")}, {}},
        {QStringLiteral("ReserveParameters"), Needed::Exact,
         {QStringLiteral("FYEndingDate"), QStringLiteral("InflationRate"), QStringLiteral("InterestRate"),
          QStringLiteral("ReserveBalance"), QStringLiteral("AnnualProvision"), QStringLiteral("Units"),
          QStringLiteral("LastUpdate")},
         {}},
        {QStringLiteral("INIFile"), Needed::Exact,
         {QStringLiteral("ProgramName"), QStringLiteral("Version"), QStringLiteral("UpdateAppDir"),
          QStringLiteral("FYStartMonth")},
         {}},
        {QStringLiteral("Units"), Needed::Exact, {QStringLiteral("ID"), QStringLiteral("UnitName")}, {}},
        {QStringLiteral("Types"), Needed::Exact, {QStringLiteral("Type"), QStringLiteral("Description")}, {}},
        {QStringLiteral("ReserveStudy"), Needed::WithYears,
         {QStringLiteral("Sequence"), QStringLiteral("AccountNumber"), QStringLiteral("Component"),
          QStringLiteral("EstReplacementCost"), QStringLiteral("YearNew"), QStringLiteral("EstUsefulYears"),
          QStringLiteral("EstRemainYears"), QStringLiteral("LastUpdate")},
         {}},
        {QStringLiteral("ExpenseItems"), Needed::WithYears,
         {QStringLiteral("AccountNumber"), QStringLiteral("ExpenseItem"), QStringLiteral("ExpenseAmount"),
          QStringLiteral("Unit"), QStringLiteral("LastUpdate")},
         {}},
        {QStringLiteral("IncomeItems"), Needed::WithYears,
         {QStringLiteral("AccountNumber"), QStringLiteral("IncomeItem"), QStringLiteral("IncomeAmount"),
          QStringLiteral("Unit"), QStringLiteral("LastUpdate")},
         {}},
        // The upgrade gives the key to the year tables of income items, not to their template, which the
        // rollover copies it from.
        {QStringLiteral("IncomeItems"), Needed::Exact, {QStringLiteral("AssociationID")}, {}},
    };
    return needed;
}

// Whether the check names the table: its own name, or (for per-year tables) a year's table of that kind.
bool names(const Needed& n, const QString& table)
{
    if (table == n.table) return true;
    return n.tables == Needed::WithYears && table.size() > n.table.size() && table.endsWith(n.table) &&
           table.left(table.size() - n.table.size()).toInt() > 0;
}

// A release number whose parts each fit the 16 bits the status check compares them in.
bool isReleaseNumber(const QString& text)
{
    // An empty version is read as release 0, like a missing one.
    if (text.trimmed().isEmpty()) return true;
    static const QRegularExpression pattern(QStringLiteral("^\\s*[0-9]{1,5}(\\.[0-9]{1,5}){0,3}\\s*$"));
    if (!pattern.match(text).hasMatch()) return false;
    for (const QString& part : text.trimmed().split(u'.'))
        if (part.toInt() > 32767) return false;
    return true;
}

} // namespace

void RefuseDataFile(const QString& problem)
{
    const QString file = gcnData.DatabaseName();
    WriteLog(QStringLiteral("Data database refused: ") + problem);
    vb::Raise(errUnusableDataFile, QStringLiteral("The database '") + file +
                                       QStringLiteral("' cannot be used by this program: ") + problem + QStringLiteral("."));
}

void CheckDataFilePages()
{
    const db::Catalog catalog = gcnData.catalog();
    const QString damaged = catalog.IntegrityProblem();
    if (!damaged.isEmpty()) {
        // Told as damage met anywhere else is, so that the opening and a read while browsing say the same.
        WriteLog(QStringLiteral("Data database refused: the file is ") + damaged);
        vb::Raise(db::errProviderFailure,
                  QStringLiteral("The database file is damaged (") + damaged.mid(QStringLiteral("damaged: ").size()) +
                      QStringLiteral(")."));
    }
    const QStringList tables = catalog.Tables();
    for (const QString& table : tables) {
        const QString problem = catalog.ValueProblem(table);
        if (!problem.isEmpty()) RefuseDataFile(problem);
    }
    if (!catalog.hasTable(QStringLiteral("INIFile")) || !catalog.hasColumn(QStringLiteral("INIFile"), QStringLiteral("Version")))
        return; // the upgrade's own check names it
    // The program row: the first row is the one every copy reads.
    db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT Version FROM INIFile"));
    if (rs.eof()) RefuseDataFile(QStringLiteral("the table INIFile has no row"));
    const QVariant version = rs.value(QStringLiteral("Version"));
    rs.Close();
    if (!version.isNull() && !isReleaseNumber(version.toString()))
        RefuseDataFile(QStringLiteral("the version '") + version.toString().left(40) +
                       QStringLiteral("' in INIFile is no release number"));
}

void CheckDataFileColumns(const QStringList& tables)
{
    const db::Catalog catalog = gcnData.catalog();
    for (const Needed& n : neededColumns())
        for (const QString& table : tables) {
            if (!names(n, table)) continue;
            if (!n.onlyWith.isEmpty() && !catalog.hasColumn(table, n.onlyWith)) continue;
            for (const QString& column : n.columns)
                if (!catalog.hasColumn(table, column))
                    RefuseDataFile(QStringLiteral("the column ") + column + QStringLiteral(" of the table ") + table +
                                   QStringLiteral(" is missing"));
        }
}
