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

// The columns the program reads by name in each table (per-year tables by the end of their name) that the
// upgrade does not add itself: a file without one cannot be repaired.
struct Needed {
    QString table;
    bool suffix;
    QStringList columns;
};
const QList<Needed>& neededColumns()
{
    static const QList<Needed> needed = {
        {QStringLiteral("Associations"), false, {QStringLiteral("AssociationName")}},
        {QStringLiteral("ReserveParameters"), false, {QStringLiteral("FYEndingDate")}},
        {QStringLiteral("INIFile"), false, {QStringLiteral("Version")}},
        {QStringLiteral("Units"), false, {QStringLiteral("ID"), QStringLiteral("UnitName")}},
        {QStringLiteral("ReserveStudy"), true, {QStringLiteral("Sequence")}},
    };
    return needed;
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
            const bool named = n.suffix ? table.endsWith(n.table) && table != n.table : table == n.table;
            if (!named) continue;
            for (const QString& column : n.columns)
                if (!catalog.hasColumn(table, column))
                    RefuseDataFile(QStringLiteral("the column ") + column + QStringLiteral(" of the table ") + table +
                                   QStringLiteral(" is missing"));
        }
}
