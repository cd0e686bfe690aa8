/*
 * Runs outside processes against a test's databases: a second copy of the program, a private
 * MariaDB server and a sqlite3 shell that holds a lock. Each wait has a time limit, so a stuck
 * process ends in a failure result instead of a hung test. The private server publishes its
 * address through RS_MARIADB_ENV, which DbScratch.cpp reads; scratch databases made on it should
 * be destroyed first, while it can still take their DROP.
 */
#include "OtherCopy.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#ifndef RS_OTHER_COPY
#define RS_OTHER_COPY ""
#endif
#ifndef RS_MARIADB_SCRIPT
#define RS_MARIADB_SCRIPT ""
#endif

namespace testing_support {

int RunOtherCopy(const QString& connectionString, const QStringList& arguments, QString* errorText)
{
    QProcess p;
    p.start(QStringLiteral(RS_OTHER_COPY), QStringList{connectionString} + arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (errorText) *errorText = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // An exit code means nothing after a crash, so a crash gives -1, the same as a timeout.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

PrivateMariaDbServer::PrivateMariaDbServer(bool withoutTls)
    : m_previousEnv(qgetenv("RS_MARIADB_ENV")), m_withoutTls(withoutTls)
{
    m_ok = m_dir.isValid() && script(QStringLiteral("start"));
    if (!m_ok) {
        ADD_FAILURE() << "The private MariaDB server did not start in " << m_dir.path().toStdString();
        return;
    }
    // Scratch databases (DbScratch.h) are made on this server while it lives.
    qputenv("RS_MARIADB_ENV", (m_dir.path() + QStringLiteral("/server.env")).toLocal8Bit());
}

PrivateMariaDbServer::~PrivateMariaDbServer()
{
    // An unset and an empty variable look alike here, and serverFile() treats them alike too.
    if (m_previousEnv.isEmpty()) qunsetenv("RS_MARIADB_ENV");
    else qputenv("RS_MARIADB_ENV", m_previousEnv);
    script(QStringLiteral("stop"));
}

bool PrivateMariaDbServer::halt() { return script(QStringLiteral("halt")); }
bool PrivateMariaDbServer::resume() { return script(QStringLiteral("resume")); }

bool PrivateMariaDbServer::script(const QString& action)
{
    QProcess p;
    // Merged so that the failure message below shows the script's normal output and its errors
    // together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral(RS_MARIADB_SCRIPT), action, m_dir.path()};
    if (action == QLatin1String("start") && m_withoutTls) arguments << QStringLiteral("plain");
    p.start(QStringLiteral("bash"), arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (p.exitCode() != 0) ADD_FAILURE() << "mariadb-test-server.sh " << action.toStdString() << ": " << p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

HeldDatabaseFile::HeldDatabaseFile(const QString& file)
{
    m_shell.start(QStringLiteral("sqlite3"), {file});
    if (!m_shell.waitForStarted(30000)) {
        ADD_FAILURE() << "sqlite3 did not start";
        return;
    }
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QElapsedTimer locking;
    locking.start();
    // Output may arrive in pieces, so it is collected: "he" and then "ld" still match. The short
    // wait in the loop lets a dead shell be noticed early.
    for (QByteArray said; !(said += m_shell.readAllStandardOutput()).contains("held");) {
        if (m_shell.state() == QProcess::NotRunning || locking.elapsed() > 60000) {
            ADD_FAILURE() << "the shell did not take the lock: " << m_shell.readAllStandardError().toStdString();
            return;
        }
        m_shell.waitForReadyRead(200);
    }
    m_held = true;
}

HeldDatabaseFile::~HeldDatabaseFile() { letGo(); }

void HeldDatabaseFile::letGoAfter(int ms)
{
    if (m_shell.state() == QProcess::NotRunning) return;
    // The shell sleeps while its transaction stays open, then rolls back; 1500 ms becomes "sleep
    // 1.500".
    m_shell.write(QStringLiteral(".system sleep %1\nROLLBACK;\n.quit\n").arg(ms / 1000.0, 0, 'f', 3).toUtf8());
    // Written now: the caller may not come back to an event loop before the time is up.
    m_shell.waitForBytesWritten(30000);
    m_shell.closeWriteChannel();
}

void HeldDatabaseFile::letGo()
{
    // Lets the destructor follow an explicit letGo() or a shell that has already ended.
    if (m_shell.state() == QProcess::NotRunning) return;
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(60000)) m_shell.kill();
    // After a kill this waits for the process to be gone, and with it the lock.
    m_shell.waitForFinished(60000);
    m_held = false;
}

} // namespace testing_support
