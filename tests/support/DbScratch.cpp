/*
 * Creates throwaway databases for tests, builds the connection strings that reach them, and adds
 * helpers for unwritable files and raised errors. On MariaDB, serverFile() finds the fixture's
 * address file, MariaDbServer::read() parses it, and adminExec() creates a database under a name
 * of its own and later drops it. m_ok links the two ends: cleanup runs only after CREATE DATABASE
 * succeeded. A missing server or a refused CREATE DATABASE is recorded as a test failure, not
 * thrown, so a test checks ok() before it goes on.
 */
#include "DbScratch.h"

#include "platform/db/ConnectionString.h"
#include "platform/vb/VBError.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef RS_TEST_BUILD_DIR
// Has to be a string literal, because serverFile() joins it to the rest of the path by literal
// concatenation.
#define RS_TEST_BUILD_DIR ""
#endif

namespace testing_support {

// m_file is built from m_dir, which works because the class declares m_dir first; with the members
// reordered, the path would be read before the folder exists.
SqliteScratch::SqliteScratch(const QString& fileName, const QString& password)
    : m_file(m_dir.path() + QLatin1Char('/') + fileName), m_password(password)
{
    // The password is given at creation, so connectionString() has to repeat the same one.
    db::Connection::CreateDatabase(m_file, password);
}

QString SqliteScratch::connectionString() const
{
    QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=") + m_file;
    if (!m_password.isEmpty()) s += QStringLiteral(";JET OLEDB:Database Password=") + m_password;
    return s + QStringLiteral(";Mode=ReadWrite");
}

db::Connection SqliteScratch::open() const { return db::Connection(connectionString()); }

static QString serverFile()
{
    // Read at each call and preferred to the build folder, so a PrivateMariaDbServer that sets it
    // redirects the scratch databases made after it.
    const QByteArray env = qgetenv("RS_MARIADB_ENV");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStringLiteral(RS_TEST_BUILD_DIR "/mariadb/server.env");
}

bool MariaDbServer::read(MariaDbServer& out)
{
    QFile f(serverFile());
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "The MariaDB test server is not running (no " << f.fileName().toStdString()
                      << "): run the tests through ctest, which starts it as the fixture 'mariadb'.";
        return false;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Splits at the first '=', so a value may hold more of them: PASSWORD=a=b has eq 8 and
        // gives a=b. Lines without '=' and unknown keys are passed over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString k = line.left(eq), v = line.mid(eq + 1);
        if (k == QLatin1String("HOST")) out.host = v;
        else if (k == QLatin1String("PORT")) out.port = v.toInt();
        else if (k == QLatin1String("USER")) out.user = v;
        else if (k == QLatin1String("PASSWORD")) out.password = v;
        else if (k == QLatin1String("ADMIN_USER")) out.adminUser = v;
        else if (k == QLatin1String("ADMIN_PASSWORD")) out.adminPassword = v;
        else if (k == QLatin1String("SOCKET")) out.socket = v;
        else if (k == QLatin1String("TLS_USER")) out.tlsUser = v;
        else if (k == QLatin1String("TLS_PASSWORD")) out.tlsPassword = v;
        else if (k == QLatin1String("TLS_CA")) out.tlsAuthority = v;
        else if (k == QLatin1String("TLS_OTHER_CA")) out.otherAuthority = v;
    }
    // toInt() gives 0 for text that is no number, so with a fresh struct this catches a malformed
    // PORT as well as an absent one.
    if (out.port == 0) {
        ADD_FAILURE() << "The MariaDB fixture file " << f.fileName().toStdString() << " holds no port.";
        return false;
    }
    return true;
}

namespace {

// Runs one statement as the administrator on a short-lived connection of its own.
bool adminExec(const MariaDbServer& s, const QString& sql, QString* error)
{
    static int counter = 0;
    // Qt keeps connections in a registry by name, and adding a name again replaces the earlier
    // one; the counter gives scratch_admin_1, scratch_admin_2 and so on.
    const QString name = QStringLiteral("scratch_admin_%1").arg(++counter);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.adminUser);
        db.setPassword(s.adminPassword);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error) *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    // Must come after the inner block: db and q have to be destroyed before their connection
    // leaves the registry.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

MariaDbScratch::MariaDbScratch()
{
    // read() has already recorded the failure; m_ok stays false, so the destructor does not
    // contact the server.
    if (!MariaDbServer::read(m_server)) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString base = info ? QString::fromLatin1(info->name()) : QStringLiteral("test");
    // The name goes into backquoted SQL and through arg(), so only letters, digits and '_' may
    // remain: the parameterised test Opens/0 becomes Opens_0.
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    // MariaDB allows 64 characters here. A 30-character test name, a 7-digit process id and a
    // 6-digit random number make 2 + 30 + 1 + 7 + 1 + 6 = 47. The process id separates tests
    // running in parallel.
    m_database = QStringLiteral("t_%1_%2_%3")
                     .arg(base.left(30))
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
    QString error;
    // There is no IF NOT EXISTS, so a name already taken is an error instead of a silently shared
    // database.
    if (!adminExec(m_server, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(m_database), &error)) {
        ADD_FAILURE() << "Cannot create the scratch database: " << error.toStdString();
        return;
    }
    // MariaDB treats one user name at '%' and at 'localhost' as two accounts, so each gets its own
    // grant.
    adminExec(m_server, QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%'").arg(m_database, m_server.user), &error);
    adminExec(m_server, QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost'").arg(m_database, m_server.user), nullptr);
    m_ok = true;
}

MariaDbScratch::~MariaDbScratch()
{
    if (!m_ok) return;
    adminExec(m_server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_database), nullptr);
    // The reading account exists once per host and has to be dropped the same way; an empty name
    // means readOnlyConnectionString() never made one.
    for (const char* host : {"%", "localhost"})
        if (!m_readerUser.isEmpty())
            adminExec(m_server, QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(m_readerUser, QLatin1String(host)), nullptr);
}

QString MariaDbScratch::readOnlyConnectionString()
{
    // The stored name doubles as the "already made" mark, so later calls return the same account.
    if (m_ok && m_readerUser.isEmpty()) {
        m_readerUser = QStringLiteral("r_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
        // Letters and digits only, so the password fits the SQL literal and the connection string
        // below without quoting.
        m_readerPassword = QStringLiteral("Read%1").arg(QRandomGenerator::global()->bounded(1000000000));
        for (const char* host : {"%", "localhost"}) {
            QString error;
            // The GRANT is tried only when CREATE USER succeeded, so error holds the text of the
            // first step that failed.
            if (!adminExec(m_server, QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'")
                                         .arg(m_readerUser, QLatin1String(host), m_readerPassword), &error) ||
                !adminExec(m_server, QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%3'")
                                         .arg(m_database, m_readerUser, QLatin1String(host)), &error))
                ADD_FAILURE() << "Cannot make the reading account: " << error.toStdString();
        }
    }
    return QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_server.host, m_database, m_readerUser, m_readerPassword)
        .arg(m_server.port);
}

QString MariaDbScratch::connectionString() const
{
    // Unlike the generated reader password, this one comes from the fixture's file and may hold
    // special characters, hence the quoting.
    return QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_server.host, m_database, m_server.user, db::QuoteConnectionValue(m_server.password, true))
        .arg(m_server.port);
}

db::Connection MariaDbScratch::open() const { return db::Connection(connectionString()); }

namespace {

// Sets or clears the file's immutable flag; false when the file system or the process cannot.
bool setImmutable(const QString& file, bool on)
{
    // Opening read-only is enough for the flag calls and is needed for clearing: an immutable file
    // cannot be opened for writing, even by root.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // FS_IOC_SETFLAGS replaces the whole set, so the other flags just read are handed back
        // with this one bit changed.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

UnwritableFile::UnwritableFile(const QString& file) : m_file(file)
{
    // The mode has to change before the flag is set, since an immutable file refuses mode changes
    // too.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (::geteuid() == 0) {
        m_immutable = setImmutable(file, true);
        if (!m_immutable) {
            ADD_FAILURE() << "Cannot make " << file.toStdString() << " immutable";
            return;
        }
    }
    // Asks the kernel for the outcome, so ok() does not rest on the return values of the steps
    // above.
    m_ok = ::access(QFile::encodeName(file).constData(), W_OK) != 0;
    if (!m_ok) ADD_FAILURE() << file.toStdString() << " can still be written";
}

UnwritableFile::~UnwritableFile()
{
    // The flag goes first; while it is set, restoring the mode would fail and the file could not
    // be deleted.
    if (m_immutable) setImmutable(m_file, false);
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
}

long errorOf(const std::function<void()>& call, QString* text)
{
    // Only vb::VBError becomes a number; other exceptions pass through to the test. On success
    // text keeps its old content.
    try {
        call();
    } catch (const vb::VBError& e) {
        if (text) *text = e.description();
        return e.number();
    }
    return 0;
}

} // namespace testing_support
