#include "platform/os/FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace os {
namespace {

FolderAccess fromErrno(int error, QString* errorText)
{
    if (errorText) *errorText = QString::fromLocal8Bit(std::strerror(error));
    return error == ENOSPC || error == EDQUOT ? FolderAccess::Full : FolderAccess::NotPermitted;
}

const QString kProbeName = QStringLiteral(".write-probe-XXXXXX");

// A probe cut off between making its file and removing it leaves the file. Removing one that another copy is
// probing with right now costs it nothing: its file stays open, is written and synced, and its own removal
// finds the name gone.
void removeEarlierProbes(const QString& folder)
{
    const QDir dir(folder);
    const QString pattern = QString(kProbeName).replace(QLatin1Char('X'), QLatin1Char('?'));
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

} // namespace

FolderAccess ProbeFolder(const QString& folder, QString* errorText, const QString& mustWrite)
{
    removeEarlierProbes(folder);
    // A database needs room for its journal as well as for its pages: a few kilobytes tell a full disk.
    constexpr std::size_t kProbeBytes = 64 * 1024;
    QByteArray path = QFile::encodeName(QDir(folder).filePath(kProbeName));
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return fromErrno(errno, errorText);
    const QByteArray block(kProbeBytes, '\0');
    std::size_t written = 0;
    int error = 0;
    while (written < kProbeBytes) {
        const ssize_t n = ::write(fd, block.constData() + written, kProbeBytes - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += std::size_t(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    ::close(fd);
    ::unlink(path.constData());
    if (error) return fromErrno(error, errorText);
    if (!mustWrite.isEmpty() && QFileInfo::exists(mustWrite) &&
        ::access(QFile::encodeName(mustWrite).constData(), W_OK) != 0)
        return fromErrno(errno, errorText);
    return FolderAccess::Writable;
}

} // namespace os
