#pragma once
// Shared state of connections and the per-back-end services behind them; not for use outside platform/db.
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/JetStatements.h"
#include "platform/db/Recordset.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

namespace internal {
class SqliteStatements;
class MariaDbStatements;
}

// What a recordset needs to know of the one table it writes to, read once per connection.
struct TableInfo {
    QList<ColumnDef> columns;
    QStringList key;
};

struct RecordsetField {
    QString name;
    ColumnType type = ColumnType::Unknown;
    bool firstOfName = false; // no field before it has its name in any case: its name as spelt finds it
    QString column; // the table column it reads (empty for expressions): only these are written
};

// What a SQLite recordset text opens to, worked out at its first opening: the back-end text, the table it
// writes to and the fields with their kinds. Kept as long as the table definitions are.
struct RecordsetLayout {
    QString sql;
    QString table;
    QList<ColumnDef> tableColumns;
    QStringList key;
    bool rowidKey = false;
    int columns = 0; // result columns, the rowid included
    quint64 serverLayout = 0; // MariaDB: the kept statement's columns it was worked out for
    QList<RecordsetField> fields;
    QHash<QString, int> fieldIndex;
};

struct ConnectionState {
    QString connectionString;
    QString qtName;         // QSqlDatabase connection name, unique per state
    QString file;           // SQLite file
    QString databaseName;   // SQLite file or server database
    BackEnd backEnd = BackEnd::None;
    std::unique_ptr<Dialect> dialect;
    bool open = false;
    int timeout = 30;
    // Called while an opening waits for a file that another program holds locked (milliseconds waited).
    std::function<void(int)> busyWait;
    // When a statement began to wait for such a lock (SQLite's busy handler), and when such a wait last ended
    // unfinished (its time-out, or the user gave it up): SQLite then fails the statement with whatever it makes
    // of the schema it kept (a table "missing", say), which is the lock's failure all the same.
    QElapsedTimer lockWait;
    QElapsedTimer lockGivenUp;
    int transactionLevel = 0;
    // The server connection went away (the server stopped or the network failed); set by the failing
    // statement and cleared by the next successful opening.
    bool lost = false;
    // The server account may not write to the database: it holds no right to insert, update or delete there
    // (read at opening), or the server refused it a write since. Cleared by the next opening.
    bool writeRefused = false;
    // MariaDB table names are case-sensitive on Linux while Jet's are not: statement names are matched to
    // the stored names through this cache (refreshed after DDL and after a "no such table").
    QStringList tableNames;
    bool tableNamesValid = false;
    // Connection-private tables created through this connection (they are not in the server catalogue).
    QStringList privateTables;

    // Work done once per distinct statement text, as the same statements run thousands of times:
    // the classification of the Jet text and its back-end form. Names in the back-end form can depend on
    // the stored table names (MariaDB), so those entries go whenever the names are read again.
    QHash<QString, JetStatement> classified;
    QHash<QString, QString> translated;
    // Table definitions of recordsets, dropped on any change of the catalogue (on SQLite also when another
    // connection changed the schema).
    QHash<QString, TableInfo> tableInfo;
    // Recordset texts: the one table a text reads (as written) and the text with the SQLite rowid added.
    struct RecordsetShape {
        QString table;
        QString withRowid;
    };
    QHash<QString, RecordsetShape> recordsetShapes;
    QHash<QString, RecordsetLayout> recordsetLayouts;
    int schemaVersion = -1;
    // SQLite: statements prepared on the handle, kept by their text.
    std::unique_ptr<internal::SqliteStatements> sqlite;
    // MariaDB: statements prepared on the client handle, kept by their text.
    std::unique_ptr<internal::MariaDbStatements> maria;
    // SQLite: forward-only recordsets whose statement is still being read.
    QList<RecordsetState*> streams;

    QSqlDatabase db() const { return QSqlDatabase::database(qtName, false); }
    // Drops everything above (catalogue changes, errors, close).
    void dropStatementCaches();
    ~ConnectionState();
};

namespace internal {

void openSqlite(ConnectionState& s, const QString& file, const QString& password);
void openMariaDb(ConnectionState& s);
void openOdbc(ConnectionState& s);
void closeDatabase(ConnectionState& s);

// The back-end text of a Jet statement (names matched to stored table names on MariaDB).
QString translate(ConnectionState& s, const QString& jetSql);
// Runs back-end SQL with bound parameters; raises the mapped error on failure.
QSqlQuery run(ConnectionState& s, const QString& sql, const QVariantList& params, const QString& jetSql = {},
              bool forwardOnly = true);
// Translates and runs a Jet statement (on MariaDB once more with fresh table names after "no such table").
QSqlQuery runJet(ConnectionState& s, const QString& jetSql, const QVariantList& params, const QString& context = {});
// Raises the layer's error for a failed statement.
[[noreturn]] void raiseStatementError(ConnectionState& s, const QSqlError& error, const QString& jetSql);

// Value conversions between the layer's values and the back end's.
QVariant toStorage(const ConnectionState& s, const QVariant& value, ColumnType type = ColumnType::Unknown);
// Whether toStorage() of the value for a column of that kind differs from toStorage() of it alone: when it
// does not, the value can be bound as it is.
bool kindChangesStorage(const QVariant& value, ColumnType type);
QVariant fromStorage(const ConnectionState& s, const QVariant& value, ColumnType type);
// Whether a value is bound as SQL Null: the toolkit's drivers bind a Null text, blob or date as Null, not as an
// empty value, and the direct bindings keep that rule.
bool bindsAsNull(const QVariant& value);
// The kind of a result column; `record` is the query's record when the caller already holds it (building
// it asks the driver for every column again).
ColumnType resultColumnType(const ConnectionState& s, const QSqlQuery& q, int column, const QSqlRecord* record = nullptr);
ColumnType sqliteDeclaredType(const QString& declared);

ConnectionState& checkedOpen(const std::shared_ptr<ConnectionState>& s);
QStringList tableNames(ConnectionState& s, bool refresh = false);
// The stored name of a table (exact match first, then ignoring case); empty when there is none. A name
// not in the cached list is looked up afresh, as another connection may have made the table since.
QString resolveTable(ConnectionState& s, const QString& name, bool refreshOnMiss = true);
void invalidateTables(ConnectionState& s);

Recordset openRecordset(const std::shared_ptr<ConnectionState>& s, const QString& tableOrJetSql,
                        const QVariantList& params, CursorType cursor = CursorType::Static);
// Reads the rest of the rows of the connection's forward-only recordsets, whose statements then end: before
// a statement that may write, a transaction's start or end, DDL, closing.
void settleStreams(ConnectionState& s);
// SELECT ... INTO: creates `target` with the kinds of the query's columns, then inserts its rows, in one
// transaction. Returns the number of rows copied.
long selectInto(ConnectionState& s, const QString& target, const QString& jetSelect, const QVariantList& params);
// ALTER TABLE t ALTER COLUMN c SET DEFAULT v (SQLite has no such statement: the table is rebuilt).
void setColumnDefault(ConnectionState& s, const QString& table, const QString& column, const QVariant& value);

// Catalogue reads used by recordsets (no error for a missing table: empty lists).
QList<ColumnDef> tableColumns(ConnectionState& s, const QString& table);
QStringList primaryKey(ConnectionState& s, const QString& table);
// Both of the above for a recordset's table, from the connection's cache.
TableInfo cachedTableInfo(ConnectionState& s, const QString& table, bool refresh = false);
// SQLite: drops the table definitions and recordset layouts when any connection changed the schema since.
void followSchema(ConnectionState& s);
// The classification and the back-end text of a Jet statement, from the connection's caches.
const JetStatement& classify(ConnectionState& s, const QString& jetSql);
// Transactions with savepoints for nesting.
void begin(ConnectionState& s);
void commit(ConnectionState& s);
void rollback(ConnectionState& s);

// Jet texts of the layer's errors.
QString textInputTableNotFound(const QString& table);
QString textTableExists(const QString& table);
QString textTableDoesNotExist(const QString& table);
QString textDuplicateValues();
QString textTableInUse(const QString& table);
QString textNoValueGiven();

} // namespace internal
} // namespace db
