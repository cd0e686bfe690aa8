#include "platform/os/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <mutex>
#include <sys/stat.h>

namespace os {
namespace {

// Qt's permission flags carry the owner's bits twice (Owner and User); the umask's octal digits map onto them.
QFileDevice::Permissions fromMode(mode_t mode)
{
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IXUSR) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IXGRP) p |= QFileDevice::ExeGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    if (mode & S_IXOTH) p |= QFileDevice::ExeOther;
    return p;
}

mode_t currentUmask()
{
    // Read back by setting it: the call is the only portable way. Serialised, so two readers never leave 0.
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return mask;
}

} // namespace

QFileDevice::Permissions UmaskPermissions() { return fromMode(currentUmask()); }

QFileDevice::Permissions UserFileMode() { return fromMode(0666 & ~currentUmask()); }

QFileDevice::Permissions UserFolderMode() { return fromMode(0777 & ~currentUmask()); }

bool MakeFolders(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) return false;
        current = parent;
    }
    if (!QFileInfo(current).isDir()) return false;
    // mkdir gives 0777 less the umask: the user's folder mode.
    for (const QString& folder : missing)
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) return false;
    return true;
}

bool SetFileMode(const QString& path, bool secret)
{
    return QFile::setPermissions(path, secret ? PrivateFileMode : UserFileMode());
}

} // namespace os
