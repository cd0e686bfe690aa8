#include "platform/os/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <memory>
#include <unistd.h>

namespace os {
namespace {

constexpr char kRequest[] = "activate\n";
constexpr char kAnswer[] = "ok\n";

std::unique_ptr<QLockFile> g_lock;
std::unique_ptr<QLocalServer> g_server;
std::function<void()> g_handler;

QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

QString lockPath(const QString& folder, const QString& name)
{
    return canonicalFolder(folder) + QLatin1Char('/') + name + QStringLiteral(".lock");
}

// Socket names live in one folder for all users: the user id keeps users apart, the folder's hash keeps
// installations apart (a full path may be too long for a socket name).
QString serverName(const QString& folder, const QString& name)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalFolder(folder).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1-%2-%3").arg(name).arg(::getuid()).arg(QString::fromLatin1(hash));
}

void startServer(const QString& folder, const QString& name)
{
    const QString socketName = serverName(folder, name);
    g_server = std::make_unique<QLocalServer>();
    g_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left under this name belongs to a copy that has died.
    QLocalServer::removeServer(socketName);
    if (!g_server->listen(socketName)) return;
    QObject::connect(g_server.get(), &QLocalServer::newConnection, g_server.get(), [] {
        while (QLocalSocket* peer = g_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            auto answer = [peer] {
                if (!peer->canReadLine()) return;
                const QByteArray request = peer->readLine();
                if (request == kRequest) {
                    if (g_handler) g_handler();
                    peer->write(kAnswer);
                    peer->flush();
                }
                peer->disconnectFromServer();
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, answer);
            answer();
        }
    });
}

// A copy that is taking the lock writes its process id into the file just after creating it.
constexpr int kStaleLooks = 5;
constexpr int kStaleLookMs = 100;

// Whether the lock file names a process (the toolkit has already found it alive, or it would have taken the
// lock over).
bool namesACopy(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) && pid > 0;
}

// Removes a lock file that names no copy. The toolkit's own removal refuses while a live holder keeps its
// lock on the file; a file this user cannot even open is removed when this user owns it.
bool removeStaleLock(QLockFile& lock)
{
    if (lock.removeStaleLockFile()) return true;
    const QFileInfo file(lock.fileName());
    if (!file.exists()) return true;
    if (file.ownerId() != ::getuid() || file.isWritable()) return false;
    return QFile::remove(lock.fileName());
}

} // namespace

bool AnotherCopyRunning(const QString& programFolder, const QString& programName)
{
    if (g_lock) return false; // this copy already holds it
    auto lock = std::make_unique<QLockFile>(lockPath(programFolder, programName));
    lock->setStaleLockTime(0); // stale only when the holder is gone, however long it has run
    // The toolkit takes over a lock whose holder has ended; one that names no copy at all (empty, cut short,
    // unreadable) is stale too, once a copy that is writing it has had the time to finish.
    bool taken = lock->tryLock(0);
    for (int look = 0; !taken && look <= kStaleLooks && lock->error() == QLockFile::LockFailedError && !namesACopy(*lock);
         ++look) {
        if (look == kStaleLooks) {
            if (!removeStaleLock(*lock)) break;
        } else {
            QThread::msleep(kStaleLookMs);
        }
        taken = lock->tryLock(0);
    }
    if (taken) {
        // Whatever the umask: readable by the installation's users, changed only by this copy's user.
        QFile::setPermissions(lock->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
        g_lock = std::move(lock);
        startServer(programFolder, programName);
        return false;
    }
    // A lock that names a live copy, or one this copy may not remove: the other copy is asked to come forward.
    return lock->error() == QLockFile::LockFailedError && namesACopy(*lock);
}

bool HoldsInstanceLock() { return bool(g_lock); }

bool HandOverToRunningCopy(const QString& programFolder, const QString& programName, int timeoutMs)
{
    // The copy that holds the lock is the running copy: it never asks itself (it could not answer).
    if (g_lock) return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // A copy started at the same instant may hold the lock and not be listening yet: ask again until it is.
    for (;;) {
        socket.connectToServer(serverName(programFolder, programName));
        if (socket.waitForConnected(int(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
    return socket.readLine() == kAnswer;
}

void SetActivationHandler(std::function<void()> handler) { g_handler = std::move(handler); }

void ReleaseInstance()
{
    g_server.reset();
    if (g_lock) g_lock->unlock();
    g_lock.reset();
}

} // namespace os
