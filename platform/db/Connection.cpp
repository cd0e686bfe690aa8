/*
 * Opens and closes databases and runs Jet SQL on them. A Connection is a handle on a shared
 * ConnectionState, so its copies, such as the one in a Catalog, see the same database, transaction
 * level and caches. Open picks the back end from the connection string and passes the state to the
 * opening function for it. Execute sorts a statement by its kind: recognised DDL goes to Catalog
 * or the internal functions, the rest to the client handle or to Qt's driver. Methods that need a
 * database go through checkedOpen first, others only through checked.
 */
#include "platform/db/Connection.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Internal.h"
#include "platform/db/JetStatements.h"
#include "platform/db/MariaDbStatements.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatements.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

// Runs when the last holder lets go, also for a state that was never opened or is closed already,
// so closeDatabase has to cope with both.
ConnectionState::~ConnectionState()
{
    internal::closeDatabase(*this);
}

// Forgets what was built on the structure of the tables. References into these caches do not
// outlive the call, which is why Execute copies its statement before it runs DDL.
void ConnectionState::dropStatementCaches()
{
    // SQLite's texts are translated without the schema; MariaDB's name the stored tables.
    if (backEnd != BackEnd::SQLite) translated.clear();
    tableInfo.clear();
    recordsetLayouts.clear();
    if (sqlite) sqlite->clear();
    if (maria) maria->clear();
}

// Gives a closed connection, which is not the same as Nothing: its time-out and wait handler can
// be set before Open.
Connection Connection::New()
{
    return Connection(std::make_shared<ConnectionState>());
}

Connection::Connection(const QString& connectionString) : m_state(std::make_shared<ConnectionState>())
{
    Open(connectionString);
}

// Raises error 91 for Nothing but does not ask whether the database is open.
ConnectionState& Connection::checked() const
{
    if (!m_state) RaiseDb(errObjectNotSet, vb::ErrorText(errObjectNotSet));
    return *m_state;
}

const std::shared_ptr<ConnectionState>& Connection::state() const
{
    checked();
    return m_state;
}

void Connection::setConnectionTimeout(int seconds) { checked().timeout = seconds; }
int Connection::ConnectionTimeout() const { return checked().timeout; }

void SetBusyWaitHandler(Connection& connection, std::function<void(int)> handler)
{
    connection.state()->busyWait = std::move(handler);
}

// Opens a database, closing one that is still open. What belonged to the former database, such as
// private tables and the transaction level, is reset before the new one is chosen. A Provider is
// looked at first, a Driver only without one.
void Connection::Open(const QString& connectionString)
{
    ConnectionState& s = checked();
    if (s.open) Close();
    s.connectionString = connectionString;
    s.tableNamesValid = false;
    s.privateTables.clear();
    s.transactionLevel = 0;

    const QString provider = ConnectionStringValue(connectionString, QStringLiteral("Provider"));
    const QString driver = ConnectionStringValue(connectionString, QStringLiteral("Driver"));
    if (!provider.isEmpty()) {
        // A Jet connection string is served by SQLite, with the file taken from Data Source and
        // its password passed along.
        if (provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive)) {
            s.backEnd = BackEnd::SQLite;
            s.dialect = Dialect::forBackEnd(s.backEnd);
            internal::openSqlite(s, ConnectionStringValue(connectionString, QStringLiteral("Data Source")),
                                 ConnectionStringValue(connectionString, QStringLiteral("Jet OLEDB:Database Password")));
            return;
        }
        // The opening fails for this provider too, but backEnd() then tells which one was asked
        // for.
        if (provider.startsWith(QLatin1String("MSDAORA"), Qt::CaseInsensitive)) s.backEnd = BackEnd::Oracle;
        RaiseDb(errProviderNotFound,
                QStringLiteral("Provider cannot be found. It may not be properly installed. "
                               "The provider '%1' is not installed on this system.").arg(provider));
    }
    if (driver.isEmpty())
        RaiseDb(errProviderFailure,
                QStringLiteral("Data source name not found and no default driver specified"));
    // The name is searched in any letter case; a driver that names neither is treated as SQL
    // Server and opened through ODBC.
    s.backEnd = driver.contains(QLatin1String("mysql"), Qt::CaseInsensitive) ||
                        driver.contains(QLatin1String("mariadb"), Qt::CaseInsensitive)
                    ? BackEnd::MariaDB
                    : BackEnd::SqlServer;
    s.dialect = Dialect::forBackEnd(s.backEnd);
    if (s.backEnd == BackEnd::MariaDB) internal::openMariaDb(s);
    else internal::openOdbc(s);
}

void Connection::Close()
{
    ConnectionState& s = checked();
    if (!s.open) return;
    internal::closeDatabase(s);
}

bool Connection::isOpen() const { return m_state && m_state->open; }

bool Connection::isConnectionLost() const { return checked().lost; }

// Only an open MariaDB connection that is not yet lost asks the server. Once lost is set, further
// calls answer false without asking again.
bool Connection::Ping()
{
    ConnectionState& s = checked();
    if (!s.open || s.lost || !s.maria) return !s.lost;
    if (!internal::pingMariaDb(s)) s.lost = true;
    return !s.lost;
}

bool Connection::IsReadOnly() const
{
    const ConnectionState& s = checked();
    if (!s.open) return false;
    if (s.backEnd == BackEnd::MariaDB) return s.writeRefused;
    if (s.backEnd != BackEnd::SQLite) return false;
    // Qt hands out the driver's own handle as a variant. Its type name must be compared before the
    // cast, since another driver would hold a different pointer there.
    const QVariant handle = s.db().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
    sqlite3* database = *static_cast<sqlite3* const*>(handle.constData());
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, so only
    // 1 counts.
    return database && sqlite3_db_readonly(database, "main") == 1;
}
QString Connection::ConnectionString() const { return checked().connectionString; }
BackEnd Connection::backEnd() const { return checked().backEnd; }
QString Connection::DatabaseName() const { return checked().databaseName; }

const Dialect& Connection::dialect() const
{
    ConnectionState& s = checked();
    // Before Open no back end is chosen; SQLite's dialect stands in so that the reference is
    // valid.
    if (!s.dialect) s.dialect = Dialect::forBackEnd(BackEnd::SQLite);
    return *s.dialect;
}

// Runs one Jet statement and returns the rows it changed; DDL handled in the switch gives 0, and a
// negative count from a driver becomes 0.
long Connection::Execute(const QString& jetSql, const QVariantList& params)
{
    ConnectionState& s = internal::checkedOpen(m_state);
    const JetStatement& kept = internal::classify(s, jetSql);
    // Plain statements run straight on the SQLite handle (more than one statement in the text falls through
    // to the toolkit's driver, which refuses it the same way).
    if (kept.kind == JetStatement::Other && !kept.isDdl && s.sqlite) {
        internal::SqliteQuery q(s, internal::translate(s, jetSql), jetSql);
        if (q.ok()) {
            q.bind(params);
            // The statement does its work while it is stepped, so it is run to the end even though
            // its rows are not wanted.
            while (q.next()) {
            }
            const long n = q.changes();
            return n < 0 ? 0 : n;
        }
    }
    // A copy: running the statement may drop the connection's caches.
    const JetStatement st = kept;
    Catalog cat(*this);
    switch (st.kind) {
    case JetStatement::CreateTable:
        cat.CreateTable(st.table, false);
        return 0;
    case JetStatement::AddColumns:
        // Each column is an ALTER of its own, as SQLite takes one at a time. If one fails outside
        // a transaction, those before it stay.
        for (const ColumnDef& c : st.table.columns) cat.AddColumn(st.table.name, c);
        return 0;
    case JetStatement::SetDefault:
        internal::setColumnDefault(s, st.table.name, st.column, st.defaultValue);
        return 0;
    case JetStatement::DropTable:
        cat.DropTable(st.table.name);
        return 0;
    case JetStatement::SelectInto:
        return internal::selectInto(s, st.table.name, st.sourceSql, params);
    case JetStatement::CreateIndex:
        cat.CreateIndex(st.table.name, st.index);
        return 0;
    case JetStatement::Other:
        break;
    }
    // Statements with values run on the client handle, prepared once per text.
    if (s.maria && !st.isDdl && !params.isEmpty()) {
        const long n = internal::runMariaDbJet(s, jetSql, params)->affectedRows();
        return n < 0 ? 0 : n;
    }
    QSqlQuery q = internal::runJet(s, jetSql, params);
    // DDL that classify did not sort into a kind above may still have changed tables, so the
    // caches are invalidated here.
    if (st.isDdl) internal::invalidateTables(s);
    const int n = q.numRowsAffected();
    return n < 0 ? 0 : n;
}

// Returns the first field of the first row, and an invalid value when there is no row or no field.
QVariant Connection::ExecuteScalar(const QString& jetSql, const QVariantList& params)
{
    Recordset rs = OpenRecordset(jetSql, params);
    if (rs.eof() || rs.FieldCount() == 0) return {};
    return rs.value(0);
}

Recordset Connection::OpenRecordset(const QString& tableOrJetSql, const QVariantList& params)
{
    internal::checkedOpen(m_state);
    return internal::openRecordset(m_state, tableOrJetSql, params);
}

Recordset Connection::OpenRecordset(const QString& tableOrJetSql, const QVariantList& params, CursorType cursor)
{
    internal::checkedOpen(m_state);
    return internal::openRecordset(m_state, tableOrJetSql, params, cursor);
}

void Connection::BeginTrans() { internal::begin(internal::checkedOpen(m_state)); }
void Connection::CommitTrans() { internal::commit(internal::checkedOpen(m_state)); }
void Connection::RollbackTrans() { internal::rollback(internal::checkedOpen(m_state)); }

int Connection::TransactionLevel() const { return checked().transactionLevel; }

Catalog Connection::catalog() const
{
    checked();
    return Catalog(*this);
}

} // namespace db
