// File databases: an SQLite file stands for the old desktop database file. A database password is kept
// as a salted PBKDF2 hash in the file itself; the password is never stored.
#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Internal.h"
#include "platform/db/MariaDbStatements.h"
#include "platform/db/SqliteStatements.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

namespace db {

namespace {

constexpr int kHashIterations = 20000;
// The iteration counts a password record may name: what this layer writes, with room for stronger ones. A
// count from a crafted file beyond it would hold the opening for many minutes.
constexpr int kMaxHashIterations = 1000000;
const char* const kPasswordTable = "_db_password";

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("db_connection_%1").arg(counter.fetchAndAddRelaxed(1));
}

QByteArray passwordHash(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, '\0');
    PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

[[noreturn]] void raiseCannotOpen(const QString& file, const QString& why)
{
    RaiseDb(errProviderFailure, why.isEmpty() ? QStringLiteral("Could not find file '%1'.").arg(file)
                                              : QStringLiteral("%1 '%2'.").arg(why, file));
}

void writePasswordHash(QSqlDatabase& db, const QString& password)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (salt BLOB, hash BLOB, iterations INTEGER)").arg(QLatin1String(kPasswordTable)));
    q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(kPasswordTable)));
    if (password.isEmpty()) {
        q.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(kPasswordTable)));
        return;
    }
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    q.prepare(QStringLiteral("INSERT INTO %1 (salt, hash, iterations) VALUES (?, ?, ?)").arg(QLatin1String(kPasswordTable)));
    q.addBindValue(salt);
    q.addBindValue(passwordHash(password, salt, kHashIterations));
    q.addBindValue(kHashIterations);
    q.exec();
}

// How the first read of a file went: the file is a database (with the password given, or not), another
// program holds it locked, or it is no database this engine can read.
enum class FirstRead { Matches, WrongPassword, Busy, NotADatabase, BadPasswordRecord, Failed };

// The primary result code of the last failure (the driver reports extended codes).
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xFF : -1;
}

// Reads whether the file has a password and whether the given one matches. A lock of another program is
// waited for in short slices, at most `waitMs` in all, calling `waiting` between them (false gives up).
FirstRead readPassword(QSqlDatabase& db, sqlite3* handle, const QString& password, int waitMs,
                       const std::function<bool(int)>& waiting, QString* why)
{
    QElapsedTimer waited;
    waited.start();
    QSqlQuery q(db);
    if (handle) sqlite3_busy_timeout(handle, 100);
    bool read = false;
    for (;;) {
        read = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(kPasswordTable)));
        const int code = read ? SQLITE_OK : primaryCode(q.lastError());
        if (read || (code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited.elapsed() >= waitMs) break;
        if (waiting && !waiting(int(waited.elapsed()))) break;
    }
    if (!read) {
        *why = q.lastError().databaseText();
        switch (primaryCode(q.lastError())) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return FirstRead::Busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return FirstRead::NotADatabase;
        default: return FirstRead::Failed;
        }
    }
    if (!q.next()) return FirstRead::Matches; // a file without a password opens with any (or no) password, as before
    QSqlQuery h(db);
    if (!h.exec(QStringLiteral("SELECT salt, hash, iterations FROM %1").arg(QLatin1String(kPasswordTable))) || !h.next())
        return password.isEmpty() ? FirstRead::Matches : FirstRead::WrongPassword;
    const QByteArray salt = h.value(0).toByteArray();
    const QByteArray stored = h.value(1).toByteArray();
    bool counted = false;
    const qlonglong iterations = h.value(2).toLongLong(&counted);
    if (!counted || iterations < 1 || iterations > kMaxHashIterations || stored.size() != 32 || salt.size() > 1024) {
        return FirstRead::BadPasswordRecord;
    }
    const QByteArray given = passwordHash(password, salt, int(iterations));
    const bool same = stored.size() == given.size() &&
                      CRYPTO_memcmp(stored.constData(), given.constData(), size_t(given.size())) == 0;
    return same ? FirstRead::Matches : FirstRead::WrongPassword;
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

std::function<bool(const QString&, int)>& statementWaitHandler()
{
    static std::function<bool(const QString&, int)> handler;
    return handler;
}

// A save of another copy holds the file for a moment: that passes unseen. A longer wait is shown and can be
// given up; none outlasts the connection's time-out.
constexpr int kNoticeAfterMs = 1000;

int waitForLock(void* state, int count)
{
    ConnectionState& s = *static_cast<ConnectionState*>(state);
    if (count == 0) {
        s.lockWait.start();
        s.lockGivenUp.invalidate();
    }
    const qint64 waited = s.lockWait.elapsed();
    if (waited >= qint64(qMax(0, s.timeout)) * 1000) {
        s.lockGivenUp.start();
        return 0;
    }
    if (waited >= kNoticeAfterMs) {
        const auto& handler = statementWaitHandler();
        if (handler && !handler(s.file, int(waited))) {
            s.lockGivenUp.start();
            return 0;
        }
    }
    sqlite3_sleep(waited < kNoticeAfterMs ? 10 : 50);
    return 1;
}

// A rollback journal that a kill cut off at its first write: its header still zeroed (or nothing in it yet),
// so SQLite takes it for no transaction and leaves it beside the file, where it stays until the next write.
// It is removed while this connection holds the write lock: then no other connection is writing a journal
// of its own, and no transaction can begin and write one until the lock goes. A journal that may be hot (a
// first byte set) is SQLite's to roll back; a file this connection may not write keeps whatever is there.
void removeStaleJournal(sqlite3* handle)
{
    const char* main = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!main || !*main || sqlite3_db_readonly(handle, "main") != 0) return;
    const QString journal = QString::fromUtf8(main) + QStringLiteral("-journal");
    const auto zeroed = [&journal] {
        QFile file(journal);
        if (!file.open(QIODevice::ReadOnly)) return false;
        char first = 0;
        return file.size() == 0 || (file.read(&first, 1) == 1 && first == 0);
    };
    if (!QFileInfo::exists(journal) || !zeroed()) return;
    sqlite3_busy_timeout(handle, 0); // a writer at work holds the lock: its journal is left to it
    if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    if (zeroed()) QFile::remove(journal);
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Another program's lock is waited for this long at the opening: long enough for another copy's save, short
// enough that a user learns within seconds why the database does not open.
constexpr int kOpeningWaitMs = 5000;

} // namespace

void SetStatementWaitHandler(std::function<bool(const QString&, int)> handler)
{
    statementWaitHandler() = std::move(handler);
}

namespace internal {

void closeDatabase(ConnectionState& s)
{
    if (s.qtName.isEmpty()) return;
    // Forward-only recordsets keep their rows as a static one would; one that fails to read is left as it is.
    while (!s.streams.isEmpty()) {
        try {
            settleStreams(s);
        } catch (const vb::VBError&) {
        }
    }
    // Statements of the handle go before the handle does.
    s.dropStatementCaches();
    s.sqlite.reset();
    s.maria.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(s.qtName, false);
        if (db.isOpen()) {
            if (s.transactionLevel > 0) db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(s.qtName);
    s.qtName.clear();
    s.open = false;
    s.transactionLevel = 0;
    s.tableNamesValid = false;
    s.privateTables.clear();
}

void openSqlite(ConnectionState& s, const QString& file, const QString& password)
{
    s.file = file;
    s.databaseName = file;
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || !info.isFile()) raiseCannotOpen(file, {});
    s.qtName = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s.qtName);
    db.setDatabaseName(file);
    // A second copy of the program waits for a lock instead of failing at once.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, s.timeout) * 1000);
    if (ConnectionStringValue(s.connectionString, QStringLiteral("Mode")).compare(QLatin1String("Read"),
                                                                                   Qt::CaseInsensitive) == 0)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    // Every failure lets go of this handle before the connection is removed, or Qt keeps it as in use.
    if (!db.open()) {
        const QString why = db.lastError().databaseText();
        db = QSqlDatabase();
        closeDatabase(s);
        raiseCannotOpen(file, why.isEmpty() ? QStringLiteral("The database engine cannot open the file") : why);
    }
    sqlite3* handle = handleOf(db);
    QString why;
    FirstRead first = FirstRead::Failed;
    try {
        // The data connection's opening says so itself; any other opening shows its wait as a statement does.
        const auto waiting = [&s](int waitedMs) {
            if (s.busyWait) {
                s.busyWait(waitedMs);
                return true;
            }
            const auto& handler = statementWaitHandler();
            return waitedMs < kNoticeAfterMs || !handler || handler(s.file, waitedMs);
        };
        first = readPassword(db, handle, password, qMin(kOpeningWaitMs, qMax(0, s.timeout) * 1000), waiting, &why);
    } catch (...) {
        // The wait's handler may end the program: the handle goes first.
        db = QSqlDatabase();
        closeDatabase(s);
        throw;
    }
    if (first == FirstRead::Matches) removeStaleJournal(handle);
    // Later statements wait for a lock as long as the connection's time-out says, and say so while they do.
    if (handle) sqlite3_busy_handler(handle, waitForLock, &s);
    db = QSqlDatabase();
    switch (first) {
    case FirstRead::Matches: break;
    case FirstRead::WrongPassword:
        closeDatabase(s);
        RaiseDb(errNotValidPassword, QStringLiteral("Not a valid password."));
    case FirstRead::Busy:
        closeDatabase(s);
        RaiseDb(errFileInUse, QStringLiteral("The database '%1' is in use by another program. Try again when that "
                                             "program has finished with it.").arg(file));
    case FirstRead::NotADatabase:
        closeDatabase(s);
        raiseCannotOpen(file, QStringLiteral("Unrecognized database format"));
    case FirstRead::BadPasswordRecord:
        closeDatabase(s);
        raiseCannotOpen(file, QStringLiteral("The database's password record is not valid in"));
    case FirstRead::Failed:
        closeDatabase(s);
        raiseCannotOpen(file, why.isEmpty() ? QStringLiteral("The database engine cannot open the file") : why);
    }
    // The handle comes from the registered connection: `db` no longer holds it here.
    if (sqlite3* h = handleOf(s.db())) s.sqlite = std::make_unique<internal::SqliteStatements>(h);
    s.open = true;
}

} // namespace internal

void Connection::CreateDatabase(const QString& file, const QString& password)
{
    if (QFileInfo::exists(file)) RaiseDb(errProviderFailure, QStringLiteral("Database already exists."));
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            const QString why = db.lastError().databaseText();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            raiseCannotOpen(file, why);
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA user_version = 1")); // writes the header: the file is a database now
        writePasswordHash(db, password);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Connection::CompactDatabase(const QString& from, const QString& to, const QString& password)
{
    if (QFileInfo::exists(to)) RaiseDb(errProviderFailure, QStringLiteral("Database already exists."));
    auto s = std::make_shared<ConnectionState>();
    s->backEnd = BackEnd::SQLite;
    s->dialect = Dialect::forBackEnd(BackEnd::SQLite);
    internal::openSqlite(*s, from, password);
    QSqlQuery q(s->db());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(to);
    if (!q.exec()) internal::raiseStatementError(*s, q.lastError(), QStringLiteral("VACUUM"));
}

} // namespace db
