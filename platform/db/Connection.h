#pragma once
// A connection to a data database, opened from a connection string in the old providers' form:
//   Provider=Microsoft.Jet.OLEDB.4.0 (or 3.51);Data Source=<file>[;JET OLEDB:Database Password=<pw>][;Mode=Read]
//       -> an SQLite database in that file (QSQLITE);
//   DRIVER={...MySQL...};SERVER=..;DATABASE=..;UID=..;PWD=..[;PORT=..] -> MariaDB through QMARIADB;
//   any other DRIVER=...                                              -> QODBC with the string as given;
//   Provider=MSDAORA...                                               -> refused: not installed here.
// Connection is a value handle with shared state: copies are the same connection (like an object
// reference); a default-constructed handle is Nothing and raises error 91 when used.
// Every statement is Jet SQL; the connection's dialect translates it for the back end. Values from users
// are always passed as positional `?` parameters, never spliced into the text.
#include "platform/db/Errors.h"
#include "platform/db/Types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

class Recordset;
enum class CursorType;
class Catalog;
class Dialect;
struct ConnectionState;

enum class BackEnd { None, SQLite, MariaDB, SqlServer, Oracle };

class Connection {
public:
    Connection() = default;                       // Nothing
    static Connection New();                      // a new, closed connection object
    explicit Connection(const QString& connectionString); // New() + Open(connectionString)

    bool isNothing() const { return !m_state; }
    explicit operator bool() const { return bool(m_state); }
    friend bool operator==(const Connection& a, const Connection& b) { return a.m_state == b.m_state; }

    // Seconds to wait for a server or a locked file; 30 unless set before Open.
    void setConnectionTimeout(int seconds);
    int ConnectionTimeout() const;

    // Opens the database. Errors: 0x80004005 for a file that is missing or no database,
    // 0x80040E4D "Not a valid password.", 3706 for a provider not installed here, the back end's own
    // text for a server that refuses. Opening an open connection closes it first.
    void Open(const QString& connectionString);
    void Close();                                 // closing a closed connection does nothing
    bool isOpen() const;
    // The database can only be read: a file the user may not write, one opened with Mode=Read, or a MariaDB
    // account without the right to insert, update or delete there (or one whose write the server refused).
    bool IsReadOnly() const;
    // The server connection was lost (a statement failed so); Open with the same string opens it again.
    bool isConnectionLost() const;
    // Asks the server whether this connection is still there: a server that restarted since the last statement
    // dropped it without a word. A connection found gone is marked lost (and false returned); one that is
    // already lost, closed or on a file database is not asked.
    bool Ping();
    // The string as given to Open (it may hold a password: never log it; see RedactedConnectionString).
    QString ConnectionString() const;

    BackEnd backEnd() const;
    const Dialect& dialect() const;
    // The SQLite file (Data Source) or the server database name.
    QString DatabaseName() const;

    // Runs one Jet SQL statement; returns the number of rows it changed (0 for DDL).
    long Execute(const QString& jetSql, const QVariantList& params = {});
    // A client-side recordset on a table name or a Jet SELECT; updatable when it reads one table.
    Recordset OpenRecordset(const QString& tableOrJetSql, const QVariantList& params = {});
    Recordset OpenRecordset(const QString& tableOrJetSql, const QVariantList& params, CursorType cursor);
    // First column of the first row of a query; an invalid QVariant when there is no row.
    QVariant ExecuteScalar(const QString& jetSql, const QVariantList& params = {});

    // Nested BeginTrans calls are counted; only the outermost commits or rolls back on the back end.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const;

    // Catalogue of this connection's database (tables, columns, keys, indexes, DDL).
    Catalog catalog() const;

    // Compacts an SQLite database file into a new file (VACUUM INTO). `to` must not exist.
    // `password` is the source's database password ("" when none); the copy keeps the same password.
    static void CompactDatabase(const QString& from, const QString& to, const QString& password = {});
    // Creates a new empty SQLite database file; with a password, the file keeps a salted hash of it.
    // Raises 3010-like "already exists" (0x80004005) when the file is there.
    static void CreateDatabase(const QString& file, const QString& password = {});

    // Internal: the shared state (used by Recordset and Catalog).
    const std::shared_ptr<ConnectionState>& state() const;

private:
    explicit Connection(std::shared_ptr<ConnectionState> state) : m_state(std::move(state)) {}
    ConnectionState& checked() const;             // raises 91 for Nothing
    std::shared_ptr<ConnectionState> m_state;
    friend class Recordset;
    friend class Catalog;
};

} // namespace db
