#include "platform/os/FileSafety.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool WritableOnlyByOwner(const QString& path, QString* why)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (why) *why = QStringLiteral("'%1' cannot be examined").arg(path);
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (why) *why = QStringLiteral("'%1' can be changed by users other than its owner").arg(path);
        return false;
    }
    return true;
}

namespace {

bool isRegular(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The descriptor, opened without waiting (a FIFO would hold the open until someone opened its other end), back
// in blocking mode for the reads and writes that follow.
bool handOver(QFile& file, int fd, QIODevice::OpenMode mode)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// True when the name is there as something other than a regular file or a folder (a link, a FIFO, a
// socket, a device node): a name of ours that another user put in place.
bool isForeignEntry(const QByteArray& name)
{
    struct stat st{};
    return ::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

bool OpenForWritingNoLinks(QFile& file, QIODevice::OpenMode mode)
{
    const QByteArray name = QFile::encodeName(file.fileName());
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (mode & QIODevice::Append ? O_APPEND : O_TRUNC);
    int fd = ::open(name.constData(), flags, 0666);
    if (fd >= 0 && !isRegular(fd)) {
        ::close(fd);
        fd = -1;
    }
    // A link, FIFO or device in the file's place (ELOOP for a link, ENXIO for a FIFO nobody reads, or opened
    // and found to be no regular file) is removed and a file of the user's made in its place.
    if (fd < 0 && isForeignEntry(name) && ::unlink(name.constData()) == 0) {
        fd = ::open(name.constData(), flags | O_EXCL, 0666);
        if (fd >= 0 && !isRegular(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return false;
    return handOver(file, fd, mode);
}

bool OpenRegularForReading(QFile& file, QIODevice::OpenMode mode)
{
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!isRegular(fd)) {
        ::close(fd);
        return false;
    }
    return handOver(file, fd, QIODevice::ReadOnly | mode);
}

bool IsRegularFile(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReplaceForeignEntry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (!isForeignEntry(name)) return true;
    return ::unlink(name.constData()) == 0;
}

bool IsSymbolicLink(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace os
