#pragma once
// Statements run straight on the SQLite handle of a connection, prepared once per SQL text and kept for
// the connection's life: binding and stepping through Qt's query objects cost many times the work itself.
// Values are bound and read back exactly as Qt's SQLite driver would, so callers see no difference.
// Not for use outside platform/db.
#include "platform/db/Types.h"

#include <QHash>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct ConnectionState;

namespace internal {

class SqliteStatements {
public:
    explicit SqliteStatements(sqlite3* handle) : m_db(handle) {}
    ~SqliteStatements();
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;

    sqlite3* handle() const { return m_db; }
    // A statement of that text, taken out of the cache (or newly prepared); nullptr with `error` set when
    // it cannot be prepared, and nullptr with an empty error when the text holds more than one statement.
    sqlite3_stmt* acquire(const QString& sql, QString* error, int* code);
    // Gives the statement back, reset; it is finalized instead when the cache was cleared meanwhile.
    void release(const QString& sql, sqlite3_stmt* stmt);
    // Finalizes every idle statement (after DDL, on close); statements in use are finalized on release.
    void clear();
    // Schema cookie of the database: changes whenever any connection changes the schema.
    int schemaVersion();

private:
    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_idle;
    quint64 m_generation = 0;
    QHash<sqlite3_stmt*, quint64> m_busy; // statements out of the cache, with the generation they came from
    sqlite3_stmt* m_schemaVersion = nullptr;
};

// One run of a cached statement: binds, steps and reads columns; gives the statement back when it ends.
class SqliteQuery {
public:
    // Raises the layer's error when the text cannot be prepared; ok() is false when the text holds more
    // than one statement (the caller then runs it through Qt's driver, which refuses it the same way).
    SqliteQuery(ConnectionState& s, const QString& sql, const QString& jetSql);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void bind(const QVariantList& params);
    // Steps once: true on a row, false when done; raises the layer's error on failure.
    bool next();
    long changes() const;
    int columnCount() const;
    QString columnName(int column) const;
    ColumnType columnType(int column) const;
    // The column of the current row as Qt's driver gives it (qint64, double, QString, QByteArray, Null).
    QVariant value(int column) const;
    // The same column as the layer gives it for a field of that kind: fromStorage(value(column), type),
    // without the value in between for the usual storage of each kind.
    QVariant valueAs(int column, ColumnType type) const;

private:
    [[noreturn]] void raise(int code);

    ConnectionState& m_s;
    QString m_sql;
    QString m_jetSql;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace internal
} // namespace db
