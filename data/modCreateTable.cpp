// Building a table of the data database from its stored definition (control database, TableDefinitions).
#include "data/data.h"
#include "data/modCreateTable.h"

#include "core/core.h"
#include "data/SqlNames.h"
#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Services.h"

#include <QList>
#include <optional>

namespace {

// Error numbers that the table creation passes over: the table is there already, a named object is missing,
// an object is not set, and 2475 (kept from the original handling).
bool isPassedOver(long number)
{
    return number == db::errTableExists || number == 3011 || number == vb::errObjectNotSet || number == 2475;
}

// The definition rows of one table. Link-only rows stand for no field of the table, so every query leaves
// them out: they neither size the table nor take a field slot, a key or an index.
const QString kDefinitionFilter = QStringLiteral("FROM TableDefinitions "
                                                 "WHERE TableName = ? "
                                                 "AND IsActive = TRUE "
                                                 "AND IsLinkOnly = FALSE ");

long fieldCount(const QString& strTableName)
{
    db::Recordset rs = gcnControl.OpenRecordset(
        CleanSQL(QStringLiteral("SELECT TableName, COUNT(FieldName) AS FieldCount ") + kDefinitionFilter +
                 QStringLiteral("GROUP BY TableName ")),
        {strTableName});
    if (rs.eof())
        vb::Raise(vb::errNoCurrentRecord);
    const long count = rs.value(QStringLiteral("FieldCount")).toLongLong();
    rs.Close();
    return count;
}

QList<db::ColumnDef> definedColumns(const QString& strTableName, long fieldSlots)
{
    QList<std::optional<db::ColumnDef>> fields(fieldSlots);
    db::Recordset rs = gcnControl.OpenRecordset(
        CleanSQL(QStringLiteral("SELECT FieldName, FieldType, FieldSize, IndexType, FieldSequence ") +
                 kDefinitionFilter + QStringLiteral("ORDER BY FieldSequence")),
        {strTableName});
    for (; !rs.eof(); rs.MoveNext()) {
        const long sequence = rs.value(QStringLiteral("FieldSequence")).toLongLong();
        if (sequence < 0 || sequence >= fieldSlots || fields[sequence])
            vb::Raise(vb::errSubscriptOutOfRange);
        db::ColumnDef column;
        column.name = rs.value(QStringLiteral("FieldName")).toString();
        QuotedColumnName(column.name); // a stored name must be a plain identifier
        const int typeCode = rs.value(QStringLiteral("FieldType")).toInt();
        column.type = db::FromDaoTypeCode(typeCode);
        if (column.type == db::ColumnType::Unknown)
            vb::Raise(3259, QStringLiteral("Invalid field data type."));
        if (!rs.isNull(QStringLiteral("FieldSize")))
            column.size = rs.value(QStringLiteral("FieldSize")).toInt();
        // A key column is NOT NULL, as in the shipped schema; other fields accept Null (and text fields
        // the empty string) on every back end.
        column.required = rs.value(QStringLiteral("IndexType")).toInt() == 1;
        fields[sequence] = column;
    }
    rs.Close();
    QList<db::ColumnDef> columns;
    for (const auto& field : fields)
        if (field)
            columns.append(*field);
    return columns;
}

QList<db::IndexDef> definedIndexes(const QString& strTableName)
{
    QList<db::IndexDef> indexes;

    db::Recordset rs = gcnControl.OpenRecordset(
        CleanSQL(QStringLiteral("SELECT FieldName, IndexType, FieldSequence ") + kDefinitionFilter +
                 QStringLiteral("AND IndexType = 1 ORDER BY FieldSequence")),
        {strTableName});
    if (!rs.eof()) {
        db::IndexDef key;
        key.name = QStringLiteral("PrimaryKey");
        key.primary = true;
        key.unique = true;
        for (; !rs.eof(); rs.MoveNext())
            key.columns.append(rs.value(QStringLiteral("FieldName")).toString());
        indexes.append(key);
    }
    rs.Close();

    rs = gcnControl.OpenRecordset(
        CleanSQL(QStringLiteral("SELECT FieldName, IndexType, FieldSequence ") + kDefinitionFilter +
                 QStringLiteral("AND IndexType > 1 ORDER BY FieldSequence")),
        {strTableName});
    for (; !rs.eof(); rs.MoveNext()) {
        db::IndexDef index;
        const QString field = rs.value(QStringLiteral("FieldName")).toString();
        index.name = QStringLiteral("idx") + field;
        index.columns = {field};
        index.unique = rs.value(QStringLiteral("IndexType")).toInt() == 3;
        indexes.append(index);
    }
    rs.Close();
    return indexes;
}

} // namespace

bool CreateTable(db::Connection database, const QString& strTableName)
{
    return CreateTableAs(database, strTableName, strTableName);
}

bool CreateTableAs(db::Connection database, const QString& strTableName, const QString& strNewName)
{
    try {
        QuotedTableName(strTableName);
        QuotedTableName(strNewName);
        db::TableDef table;
        table.name = strNewName;
        table.columns = definedColumns(strTableName, fieldCount(strTableName));
        table.indexes = definedIndexes(strTableName);
        db::Catalog catalog = database.catalog();
        // An existing table stays as it is.
        if (!catalog.hasTable(strNewName)) {
            try {
                catalog.CreateTable(table);
            } catch (const vb::VBError& e) {
                if (!isPassedOver(e.number()))
                    throw;
            }
        }
    } catch (const vb::VBError& e) {
        vb::SetBusyPointer(false);
        if (isPassedOver(e.number()))
            return true;
        ReportUnexpectedError(QStringLiteral("CreateTable"), e);
        return false;
    }
    vb::SetBusyPointer(false);
    return true;
}
