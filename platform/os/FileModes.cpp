#include "platform/os/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace os {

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
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) return false;
        // Set afterwards: the mode given to mkdir would still lose what the umask takes away.
        QFile::setPermissions(folder, FolderMode);
    }
    return true;
}

bool SetFileMode(const QString& path, bool secret)
{
    return QFile::setPermissions(path, secret ? PrivateFileMode : SharedFileMode);
}

} // namespace os
