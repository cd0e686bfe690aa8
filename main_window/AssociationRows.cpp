#include "main_window/AssociationRows.h"
#include "main_window/main_window.h"

#include "data/data.h"

#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"
#include "platform/vb/VBError.h"

#include <QStringList>
#include <limits>

namespace {

const QString KeyRegister = QStringLiteral("AssociationKeys");
const QString AssociationID = QStringLiteral("AssociationID");

// The register of given keys, made with the keys of the associations there; keys stored since by a copy of
// the program that does not keep the register are added on every allocation.
void prepareKeyRegister(db::Connection& cn)
{
    db::Catalog catalog = cn.catalog();
    if (!catalog.hasTable(KeyRegister)) {
        db::TableDef table;
        table.name = KeyRegister;
        table.columns = {db::ColumnDef(AssociationID, db::ColumnType::Integer32, 0, true)};
        table.indexes = {db::IndexDef{QStringLiteral("PrimaryKey"), {AssociationID}, true, true}};
        try {
            catalog.CreateTable(table);
        } catch (const vb::VBError& e) {
            // Another copy made it first.
            if (e.number() != 3010) throw;
        }
    }
    try {
        cn.Execute(QStringLiteral("INSERT INTO AssociationKeys (AssociationID) SELECT AssociationID FROM Associations "
                                  "WHERE AssociationID NOT IN (SELECT AssociationID FROM AssociationKeys)"));
    } catch (const vb::VBError& e) {
        // Another copy registered the same keys at the same moment; they are there either way.
        if (e.number() != db::errDuplicateKey) throw;
    }
}

// Tables whose rows belong to an association: every table with an AssociationID column but the list itself
// and the key register.
QStringList tablesOfAssociations(db::Connection& cn)
{
    const db::Catalog catalog = cn.catalog();
    QStringList tables;
    for (const QString& table : catalog.Tables()) {
        if (table.compare(QStringLiteral("Associations"), Qt::CaseInsensitive) == 0 ||
            table.compare(KeyRegister, Qt::CaseInsensitive) == 0 || table.contains(QLatin1Char(']')))
            continue;
        if (catalog.hasColumn(table, AssociationID)) tables.append(table);
    }
    return tables;
}

} // namespace

void RegisterAssociationKeys(db::Connection cn) { prepareKeyRegister(cn); }

std::int32_t AddAssociationRow(db::Connection cn, const std::function<void(std::int32_t id)>& insertRow)
{
    prepareKeyRegister(cn);
    const long id = GenerateID(cn, KeyRegister, AssociationID, [&](long lngID) {
        if (lngID > std::numeric_limits<std::int32_t>::max()) vb::Raise(vb::errOverflow);
        cn.Execute(QStringLiteral("INSERT INTO AssociationKeys (AssociationID) VALUES (?)"), {qlonglong(lngID)});
        insertRow(static_cast<std::int32_t>(lngID));
    });
    return static_cast<std::int32_t>(id);
}

bool AssociationListed(db::Connection cn, std::int32_t associationID)
{
    return cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationID = ?"), {associationID})
               .toLongLong() > 0;
}

bool AssociationHasRows(db::Connection cn, std::int32_t associationID)
{
    for (const QString& table : tablesOfAssociations(cn)) {
        const QVariant rows = cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [") + table +
                                                   QStringLiteral("] WHERE AssociationID = ?"),
                                               {associationID});
        if (rows.toLongLong() > 0) return true;
    }
    return false;
}

void DeleteAssociationRows(db::Connection cn, std::int32_t associationID)
{
    for (const QString& table : tablesOfAssociations(cn))
        cn.Execute(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE AssociationID = ?"), {associationID});
}
