#pragma once
// Other programs on the test's databases, for tests where two copies or a server that goes away are the point.
//   RunOtherCopy: another copy of the program as a process of its own changes (or deletes) the first row of a
//   query through the data layer; its exit status (0 when the change was stored) and what it wrote on stderr.
//   PrivateMariaDbServer: a MariaDB server of the test's own, in a folder of its own, that the test can stop
//   and start again on the same port with the same data; scratch databases made while it lives are on it.
//   HeldDatabaseFile: the sqlite3 shell holding a database file inside BEGIN EXCLUSIVE (readers and writers of
//   every other program wait) until letGo() or the end of the object.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

int RunOtherCopy(const QString& connectionString, const QStringList& arguments, QString* errorText = nullptr);

class PrivateMariaDbServer {
public:
    // withoutTls: a server that offers no TLS at all (the suite's own server requires none but offers it).
    explicit PrivateMariaDbServer(bool withoutTls = false);
    ~PrivateMariaDbServer();
    PrivateMariaDbServer(const PrivateMariaDbServer&) = delete;
    PrivateMariaDbServer& operator=(const PrivateMariaDbServer&) = delete;
    bool ok() const { return m_ok; }
    // The server stops as if it went away under its clients, or starts again; true when it did.
    bool halt();
    bool resume();

private:
    bool script(const QString& action);
    QTemporaryDir m_dir;
    QByteArray m_previousEnv;
    bool m_withoutTls = false;
    bool m_ok = false;
};

class HeldDatabaseFile {
public:
    // Returns once the shell holds the lock; a shell that does not take it is a test failure.
    explicit HeldDatabaseFile(const QString& file);
    ~HeldDatabaseFile();
    HeldDatabaseFile(const HeldDatabaseFile&) = delete;
    HeldDatabaseFile& operator=(const HeldDatabaseFile&) = delete;
    bool held() const { return m_held; }
    // Rolls back and ends the shell; nothing when it has already let go.
    void letGo();
    // The shell lets go by itself `ms` from now, while this program may be busy waiting for the file.
    void letGoAfter(int ms);

private:
    QProcess m_shell;
    bool m_held = false;
};

} // namespace testing_support
