#include "platform/os/SingleInstance.h"
#include "platform/os/FileModes.h"
#include "platform/os/FileSafety.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <memory>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// The toolkit's lock file reads an existing file with an open that waits on a FIFO (and follows a link): a
// name of that kind, put there by whoever can write the folder, is no lock of a copy and is removed first.
// False when it is there and cannot be removed: the name is then not read at all.
bool lockNameUsable(const QString& path) { return ReplaceForeignEntry(path); }

// The user's own runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user's that nobody else may
// enter, else a folder of the temporary folder made for this user alone (0700). Empty when neither can be had:
// a socket in a folder that others can write could be taken by another user first.
QString runtimeFolder()
{
    auto privateFolder = [](const QString& path) {
        struct stat st{};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
    };
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && privateFolder(xdg)) return QDir::cleanPath(xdg);
    const QString own = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700); // fails harmlessly when it is there
    return privateFolder(own) ? own : QString();
}

// The socket's path in the runtime folder: the folder's hash keeps installations apart (a full path may be too
// long for a socket name).
QString serverName(const QString& folder, const QString& name)
{
    const QString runtime = runtimeFolder();
    if (runtime.isEmpty()) return {};
    const QByteArray hash =
        QCryptographicHash::hash(canonicalFolder(folder).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return runtime + QStringLiteral("/%1-%2.socket").arg(name, QString::fromLatin1(hash));
}

// The user id of the process at the other end of a connected local socket; -1 when it cannot be told.
long long peerUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
    return credentials.uid;
}

void startServer(const QString& folder, const QString& name)
{
    const QString socketName = serverName(folder, name);
    if (socketName.isEmpty()) return;
    g_server = std::make_unique<QLocalServer>();
    g_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left under this name belongs to a copy that has died.
    QLocalServer::removeServer(socketName);
    if (!g_server->listen(socketName)) return;
    QObject::connect(g_server.get(), &QLocalServer::newConnection, g_server.get(), [] {
        while (QLocalSocket* peer = g_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // Only this user's own copies may bring the window forward.
            if (peerUser(peer->socketDescriptor()) != ::getuid()) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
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
    // A name that cannot be made a lock is treated as a folder the lock cannot be made in.
    if (!lockNameUsable(lockPath(programFolder, programName))) return false;
    auto lock = std::make_unique<QLockFile>(lockPath(programFolder, programName));
    lock->setStaleLockTime(0); // stale only when the holder is gone, however long it has run
    // The toolkit takes over a lock whose holder has ended; one that names no copy at all (empty, cut short,
    // unreadable) is stale too, once a copy that is writing it has had the time to finish.
    bool taken = lock->tryLock(0);
    for (int look = 0; !taken && look <= kStaleLooks && lock->error() == QLockFile::LockFailedError &&
                       lockNameUsable(lock->fileName()) && !namesACopy(*lock);
         ++look) {
        if (look == kStaleLooks) {
            if (!removeStaleLock(*lock)) break;
        } else {
            QThread::msleep(kStaleLookMs);
        }
        taken = lock->tryLock(0);
    }
    if (taken) {
        // A file of this user's: its mode follows the umask.
        SetFileMode(lock->fileName());
        g_lock = std::move(lock);
        startServer(programFolder, programName);
        return false;
    }
    // A lock that names a live copy, or one this copy may not remove: the other copy is asked to come forward.
    return lock->error() == QLockFile::LockFailedError && namesACopy(*lock);
}

bool HoldsInstanceLock() { return bool(g_lock); }

InstanceLockHolder LockHolder(const QString& programFolder, const QString& programName)
{
    InstanceLockHolder holder;
    holder.lockFile = lockPath(programFolder, programName);
    if (!lockNameUsable(holder.lockFile)) return holder;
    QLockFile lock(holder.lockFile);
    if (lock.getLockInfo(&holder.processId, &holder.hostName, &holder.program))
        holder.otherHost = !holder.hostName.isEmpty() && holder.hostName != QSysInfo::machineHostName();
    return holder;
}

bool TakeOverUnheldLock(const QString& programFolder, const QString& programName)
{
    if (g_lock) return true;
    if (LockHolder(programFolder, programName).otherHost) return false;
    const QString path = lockPath(programFolder, programName);
    const QByteArray name = QFile::encodeName(path);
    // A live holder keeps its lock file locked: a file that this copy can lock has none. Removed while locked,
    // so that a copy doing the same at this instant finds either this file locked or the new one taken.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Its copy ended meanwhile: the lock is free to take.
        if (errno == ENOENT) return !AnotherCopyRunning(programFolder, programName) && g_lock;
        return false;
    }
    struct stat opened{};
    struct stat named{};
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                        ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
                        opened.st_dev == named.st_dev;
    const bool removed = unheld && ::unlink(name.constData()) == 0;
    ::close(fd);
    if (!removed) return false;
    return !AnotherCopyRunning(programFolder, programName) && g_lock;
}

bool HandOverToRunningCopy(const QString& programFolder, const QString& programName, int timeoutMs)
{
    // The copy that holds the lock is the running copy: it never asks itself (it could not answer).
    if (g_lock) return false;
    const QString socketName = serverName(programFolder, programName);
    if (socketName.isEmpty()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // A copy started at the same instant may hold the lock and not be listening yet: ask again until it is.
    for (;;) {
        socket.connectToServer(socketName);
        if (socket.waitForConnected(int(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    // Handed over only to a copy of this user's: one of another user listening there is never trusted.
    if (peerUser(socket.socketDescriptor()) != ::getuid()) return false;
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
