// Database servers: MariaDB/MySQL through the native client driver, other ODBC drivers through QODBC.
#include "platform/db/ConnectionString.h"
#include "platform/db/Internal.h"
#include "platform/db/MariaDbStatements.h"
#include "platform/db/MariaDbTransport.h"

#include <QAtomicInt>

namespace db::internal {

namespace {

QString nextServerConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("db_server_%1").arg(counter.fetchAndAddRelaxed(1));
}

// The server's refusal, without anything of the connection string (it holds the password). The caller's
// handles are let go first, or Qt keeps the removed connection as in use.
[[noreturn]] void raiseOpenFailure(ConnectionState& s, QSqlDatabase& db, QSqlQuery* query = nullptr)
{
    const QSqlError e = query ? query->lastError() : db.lastError();
    if (query) *query = QSqlQuery();
    db = QSqlDatabase();
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (e.nativeErrorCode() == QString::number(kClientPluginNotAllowed))
        text = QStringLiteral("The server asked for the password in clear text. It is sent that way only to a server "
                              "whose certificate is verified (turn on the check of the server's certificate, "
                              "SSLVERIFY=1). ") + text;
    closeDatabase(s);
    RaiseDb(errProviderFailure, text.isEmpty() ? QStringLiteral("The server refused the connection.") : text);
}

// True when the account holds no right to insert, update or delete anywhere in the database, by its own grants
// or its role's. An account whose grants cannot be read (or found) counts as one that may write: the server
// then decides per statement, and a refusal marks the connection read-only.
bool accountCannotWrite(QSqlQuery& q)
{
    const QString grantees = QStringLiteral("(CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                                            "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), ''''), "
                                            "CONCAT('''', CURRENT_ROLE(), ''''), '''PUBLIC''')");
    if (!q.exec(QStringLiteral("SELECT COUNT(*), SUM(PRIVILEGE_TYPE IN ('INSERT', 'UPDATE', 'DELETE')) FROM ("
                               "SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES UNION ALL "
                               "SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.SCHEMA_PRIVILEGES "
                               "WHERE TABLE_SCHEMA = DATABASE() UNION ALL "
                               "SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.TABLE_PRIVILEGES "
                               "WHERE TABLE_SCHEMA = DATABASE()) p WHERE GRANTEE IN ") + grantees) ||
        !q.next())
        return false;
    return q.value(0).toLongLong() > 0 && q.value(1).toLongLong() == 0;
}

} // namespace

void openMariaDb(ConnectionState& s)
{
    const QString cs = s.connectionString;
    QString host = ConnectionStringValue(cs, QStringLiteral("SERVER"));
    int port = ConnectionStringValue(cs, QStringLiteral("PORT")).toInt();
    // SERVER=host:port is accepted as well.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0 && port == 0) {
        port = host.mid(colon + 1).toInt();
        host = host.left(colon);
    }
    s.databaseName = ConnectionStringValue(cs, QStringLiteral("DATABASE"));
    s.qtName = nextServerConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), s.qtName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        closeDatabase(s);
        RaiseDb(errProviderNotFound, QStringLiteral("Provider cannot be found. It may not be properly installed. "
                                                   "The MariaDB client driver is not installed on this system."));
    }
    // TLS and the certificate check ride on the host name (MariaDbTransport.h); an authority file asks for
    // the check too.
    ServerTransport transport;
    transport.verifyCertificate = ConnectionStringFlag(cs, QStringLiteral("SSLVERIFY"));
    transport.authorityFile = ConnectionStringValue(cs, QStringLiteral("SSLCA"));
    db.setHostName(GuardedHostName(host.isEmpty() ? QStringLiteral("localhost") : host));
    if (port > 0) db.setPort(port);
    db.setDatabaseName(s.databaseName);
    db.setUserName(ConnectionStringValue(cs, QStringLiteral("UID")));
    db.setPassword(ConnectionStringValue(cs, QStringLiteral("PWD")));
    const int t = qMax(1, s.timeout);
    // Found rows, not changed rows, are counted, so an update that stores the same values still finds its row.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2;CLIENT_FOUND_ROWS")
                             .arg(t).arg(qMax(t, 60)));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool opened = false;
    {
        const TransportScope scope(transport);
        opened = db.open();
    }
    if (!opened) raiseOpenFailure(s, db);
    QSqlQuery q(db);
    // Backslashes in Jet literals are plain characters; a table held by another connection fails after
    // the connection's time-out instead of waiting for ever.
    if (!q.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION', "
                               "lock_wait_timeout = %1, innodb_lock_wait_timeout = %1, "
                               "character_set_client = utf8mb4, character_set_results = utf8mb4, "
                               "character_set_connection = utf8mb4, collation_connection = utf8mb4_general_ci")
                    .arg(t)))
        raiseOpenFailure(s, db, &q);
    s.writeRefused = accountCannotWrite(q);
    q = QSqlQuery();
    db = QSqlDatabase();
    attachMariaDbStatements(s);
    s.open = true;
    s.lost = false;
}

void openOdbc(ConnectionState& s)
{
    s.databaseName = ConnectionStringValue(s.connectionString, QStringLiteral("DATABASE"));
    s.qtName = nextServerConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), s.qtName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        closeDatabase(s);
        RaiseDb(errProviderNotFound, QStringLiteral("Provider cannot be found. It may not be properly installed. "
                                                   "The ODBC driver manager is not installed on this system."));
    }
    // A DSN-less connection: the pairs go to the driver manager as written, except that the old name of
    // the SQL Server driver stands for the FreeTDS driver installed here.
    QStringList pairs;
    for (const auto& p : ParseConnectionString(s.connectionString)) {
        QString value = p.value;
        if (p.key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 &&
            value.compare(QLatin1String("{SQL Server}"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("{FreeTDS}");
        else if (!value.startsWith(u'{'))
            value = QuoteConnectionValue(value, true);
        pairs << p.key + QLatin1Char('=') + value;
    }
    db.setDatabaseName(pairs.join(QLatin1Char(';')));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(qMax(1, s.timeout)));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) raiseOpenFailure(s, db);
    s.open = true;
}

} // namespace db::internal
