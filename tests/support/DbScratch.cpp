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
#include <gtest/gtest.h>

#ifndef RS_TEST_BUILD_DIR
#define RS_TEST_BUILD_DIR ""
#endif

namespace testing_support {

SqliteScratch::SqliteScratch(const QString& fileName, const QString& password)
    : m_file(m_dir.path() + QLatin1Char('/') + fileName), m_password(password)
{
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
    }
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
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

MariaDbScratch::MariaDbScratch()
{
    if (!MariaDbServer::read(m_server)) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString base = info ? QString::fromLatin1(info->name()) : QStringLiteral("test");
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    m_database = QStringLiteral("t_%1_%2_%3")
                     .arg(base.left(30))
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
    QString error;
    if (!adminExec(m_server, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(m_database), &error)) {
        ADD_FAILURE() << "Cannot create the scratch database: " << error.toStdString();
        return;
    }
    adminExec(m_server, QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%'").arg(m_database, m_server.user), &error);
    adminExec(m_server, QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost'").arg(m_database, m_server.user), nullptr);
    m_ok = true;
}

MariaDbScratch::~MariaDbScratch()
{
    if (!m_selectOnlyUser.isEmpty())
        for (const char* host : {"%", "localhost"})
            adminExec(m_server, QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(m_selectOnlyUser, QLatin1String(host)), nullptr);
    if (m_ok) adminExec(m_server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_database), nullptr);
}

QString MariaDbScratch::selectOnlyConnectionString()
{
    if (!m_ok) return {};
    if (m_selectOnlyUser.isEmpty()) {
        const QString user = QStringLiteral("ro_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
        const QString password = QStringLiteral("ro%1").arg(QRandomGenerator::global()->bounded(1000000000));
        for (const char* host : {"%", "localhost"}) {
            QString error;
            const QString account = QStringLiteral("'%1'@'%2'").arg(user, QLatin1String(host));
            if (!adminExec(m_server, QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(account, password), &error) ||
                !adminExec(m_server, QStringLiteral("GRANT SELECT ON `%1`.* TO %2").arg(m_database, account), &error)) {
                ADD_FAILURE() << "Cannot make the SELECT-only account: " << error.toStdString();
                return {};
            }
        }
        m_selectOnlyUser = user;
        m_selectOnlyPassword = password;
    }
    return QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_server.host, m_database, m_selectOnlyUser, m_selectOnlyPassword)
        .arg(m_server.port);
}

QString MariaDbScratch::connectionString() const
{
    return QStringLiteral("DRIVER={MySQL ODBC 8.0 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_server.host, m_database, m_server.user, db::QuoteConnectionValue(m_server.password, true))
        .arg(m_server.port);
}

db::Connection MariaDbScratch::open() const { return db::Connection(connectionString()); }

long errorOf(const std::function<void()>& call, QString* text)
{
    try {
        call();
    } catch (const vb::VBError& e) {
        if (text) *text = e.description();
        return e.number();
    }
    return 0;
}

} // namespace testing_support
