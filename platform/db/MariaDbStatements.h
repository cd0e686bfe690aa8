#pragma once
// Statements run straight on the MariaDB client handle of a connection, prepared once per SQL text and kept
// for the connection's life: the toolkit's binding costs more than the round trip itself, and it prepares,
// resets and closes a statement for every recordset. The connection itself stays the toolkit's (it opens
// and owns the session, so its transactions apply here too). Values are bound and read back exactly as
// the toolkit's driver would, so callers see no difference. Not for use outside platform/db.
#include "platform/db/Types.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;
struct st_mysql;
struct st_mysql_stmt;

namespace db {

struct ConnectionState;
struct RecordsetState;

namespace internal {

// One result column as the server describes it after an execute.
struct MariaDbColumn {
    QString name;
    QString table;        // the stored table it comes from (empty for expressions)
    QString column;       // its name in that table
    int serverType = 0;   // the server's type code
    unsigned flags = 0;
    unsigned long length = 0;
    unsigned decimals = 0;
    ColumnType type = ColumnType::Unknown;
};

struct MariaDbStatement;

// Whether the server still answers on the connection's client handle (false only for a connection gone).
bool pingMariaDb(ConnectionState& s);

class MariaDbStatements {
public:
    explicit MariaDbStatements(st_mysql* handle) : m_db(handle) {}
    ~MariaDbStatements();
    MariaDbStatements(const MariaDbStatements&) = delete;
    MariaDbStatements& operator=(const MariaDbStatements&) = delete;

    st_mysql* handle() const { return m_db; }
    // A statement of that text, taken out of the cache (or newly prepared, always when `fresh`); nullptr
    // with `error` and `code` set when the server refuses it.
    MariaDbStatement* acquire(const QString& sql, QString* error, unsigned* code, bool fresh = false);
    // Gives the statement back with its result freed; it is closed instead when the cache was cleared
    // meanwhile (after DDL, errors, close) or when it is not to be kept.
    void release(const QString& sql, MariaDbStatement* st, bool keep = true);
    // Closes every idle statement; statements in use are closed on release.
    void clear();

    // What the result columns of a table said of its key and kinds when they were first seen since its
    // definition was read: another connection's change of the table shows as a difference.
    QHash<QString, QHash<QString, quint64>> seenColumns;
    // Stored dates and the layer's date-times for them.
    QHash<quint64, QVariant> dates;

private:
    st_mysql* m_db;
    QHash<QString, MariaDbStatement*> m_idle;
    // The statement given back last, beside the others: a change that a recordset makes row by row takes
    // it again without a look-up of its text, which names every column of the row.
    MariaDbStatement* m_recent = nullptr;
    QString m_recentSql;
    quint64 m_generation = 0;
};

// One run of a kept statement: binds, executes, reads the rows; gives the statement back when it ends.
class MariaDbQuery {
public:
    // Raises the layer's error when the text cannot be prepared.
    MariaDbQuery(ConnectionState& s, const QString& sql, const QString& jetSql);
    ~MariaDbQuery();
    MariaDbQuery(const MariaDbQuery&) = delete;
    MariaDbQuery& operator=(const MariaDbQuery&) = delete;

    // Binds the values (in the layer's storage form), executes and takes in the whole result; raises the
    // layer's error on failure. The result's columns are read afresh each time.
    void execute(const QVariantList& params, bool retried = false);
    // The same with the values where their holders keep them.
    void execute(const QVariant* const* params, qsizetype count, bool retried = false);
    long affectedRows() const;
    // The result's columns differ from those of the statement's last run (or it is its first).
    bool columnsChanged() const;
    // Names the columns of the last result: equal ids, equal columns.
    quint64 layoutId() const;
    // The key the server gave an inserted row, as the toolkit's driver gives it (invalid when none).
    QVariant insertId() const;
    int columnCount() const;
    const MariaDbColumn& column(int i) const;
    // The next row of the result: false when done.
    bool next();
    // The column of the current row as the toolkit's driver gives it.
    QVariant value(int column) const;
    // The same column as the layer gives it for a field of that kind: fromStorage(value(column), type),
    // without the value in between for the usual storage of each kind.
    QVariant valueAs(int column, ColumnType type) const;

private:
    [[noreturn]] void raise();

    ConnectionState& m_s;
    QString m_sql;
    QString m_jetSql;
    MariaDbStatement* m_st = nullptr;
};

// Translates and runs a Jet statement with values on the client handle; on "no such table" once more with
// fresh table names, as another connection may have made the table since they were read.
std::unique_ptr<MariaDbQuery> runMariaDbJet(ConnectionState& s, const QString& jetSql, const QVariantList& params,
                                            const QString& context = {});
// Runs back-end SQL with values on the client handle; the number of rows it found.
long runMariaDb(ConnectionState& s, const QString& sql, const QVariantList& params, QVariant* insertId = nullptr);
long runMariaDb(ConnectionState& s, const QString& sql, const QVariant* const* params, qsizetype count,
                QVariant* insertId = nullptr);
// Makes the statement cache of a newly opened MariaDB connection (nothing when the driver has no handle).
void attachMariaDbStatements(ConnectionState& s);
// A recordset text opened before on this connection takes the fields, table and key worked out then, while
// the kept statement's result has the columns it had then; false when it must work them out.
bool takeKeptMariaDbLayout(ConnectionState& s, RecordsetState& r, const MariaDbQuery& q);
// Reads the rows of the result into the recordset, each field as the layer gives its kind.
void readMariaDbRows(MariaDbQuery& q, RecordsetState& r);
// A table's cached definition still matches what a result of it says (key columns and kinds); else it is
// read again. Cheap: it compares what the result already holds.
bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const MariaDbQuery& q);
// The same for a result the toolkit's driver read (statements without values).
bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const QSqlQuery& q);

} // namespace internal
} // namespace db
