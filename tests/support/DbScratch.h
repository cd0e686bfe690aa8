#pragma once
// Scratch databases for tests on real back ends.
//   SqliteScratch: a new database file in a temporary folder, removed with the object.
//   MariaDbScratch: a new database on the test server that the ctest fixture "mariadb" starts, dropped with
//   the object. Every test gets its own database, so test processes may run in parallel. Without the
//   fixture (the server's address file is missing) a MariaDB test FAILS, it is never skipped.
#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testing_support {

class SqliteScratch {
public:
    explicit SqliteScratch(const QString& fileName = QStringLiteral("ReserveDB.mdb"), const QString& password = {});
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString file() const { return m_file; }
    // "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=<file>[;JET OLEDB:Database
    // Password=<pw>];Mode=ReadWrite"
    QString connectionString() const;
    db::Connection open() const;

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_password;
};

// Makes a file unwritable for this process for real, for as long as the object lives: its write bits go and,
// for root (whom the bits do not stop), it is made immutable as well. ok() is false (with a recorded test
// failure) when that could not be done.
class UnwritableFile {
public:
    explicit UnwritableFile(const QString& file);
    ~UnwritableFile();
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_file;
    bool m_immutable = false;
    bool m_ok = false;
};

// Where the test server listens; read from the file the fixture writes (build/mariadb/server.env).
struct MariaDbServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString adminUser;   // may create and drop databases
    QString adminPassword;
    QString socket;
    // An account that may connect only over TLS, the authority that signed the server's certificate and one
    // that did not (empty for a server without TLS).
    QString tlsUser;
    QString tlsPassword;
    QString tlsAuthority;
    QString otherAuthority;
    // Reads the fixture's file; ADD_FAILURE()s and returns false when the fixture did not start.
    static bool read(MariaDbServer& out);
};

class MariaDbScratch {
public:
    MariaDbScratch();
    ~MariaDbScratch();
    MariaDbScratch(const MariaDbScratch&) = delete;
    MariaDbScratch& operator=(const MariaDbScratch&) = delete;
    // False (with a recorded test failure) when no server is there.
    bool ok() const { return m_ok; }
    QString database() const { return m_database; }
    // "DRIVER={MySQL ODBC 8.0 Driver};SERVER=..;DATABASE=..;UID=..;PWD=..;PORT=..;OPTION=3"
    QString connectionString() const;
    db::Connection open() const;
    const MariaDbServer& server() const { return m_server; }
    // The connection string of an account that may only read this database (SELECT and nothing else),
    // made at the first call and dropped with the database.
    QString readOnlyConnectionString();

private:
    MariaDbServer m_server;
    QString m_database;
    QString m_readerUser;
    QString m_readerPassword;
    bool m_ok = false;
};

// The number of the error a call raises (its text into `text` when given); 0 when it succeeds.
long errorOf(const std::function<void()>& call, QString* text = nullptr);

} // namespace testing_support
