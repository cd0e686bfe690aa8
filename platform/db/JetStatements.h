#pragma once
// Recognises the Jet statements that the layer carries out through its catalogue rather than by
// translation: CREATE TABLE, ALTER TABLE ADD / ALTER COLUMN SET DEFAULT, DROP TABLE, CREATE INDEX and
// SELECT ... INTO.
#include "platform/db/Types.h"

#include <QString>
#include <QVariant>

namespace db {

struct JetStatement {
    enum Kind { Other, CreateTable, AddColumns, SetDefault, DropTable, SelectInto, CreateIndex } kind = Other;
    TableDef table;        // the table named by the statement (with columns for CreateTable/AddColumns)
    IndexDef index;        // CreateIndex
    QString column;        // SetDefault
    QVariant defaultValue; // SetDefault
    QString sourceSql;     // SelectInto: the statement without its INTO clause
    bool isDdl = false;    // any other statement that changes the catalogue
};

JetStatement ClassifyJetStatement(const QString& jetSql);
// A Jet type name ("TEXT", "LONG", "CURRENCY", "INTEGER2", ...) with its size; Unknown when not one.
ColumnType JetTypeFromName(const QString& name, int* size = nullptr);
// The value of a literal as written in Jet SQL ('text', "text", number, #date#, True/False, Null).
QVariant JetLiteralValue(const QString& literal);

} // namespace db
