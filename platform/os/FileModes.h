#pragma once
// The modes of the files and folders the program makes for its user: what the user's umask allows (files
// 0666 & ~umask, folders 0777 & ~umask), and 0600 for a file that holds a secret. A user who keeps a umask of
// 077 gets files no other local user can read; the umask is never widened.
#include <QFileDevice>
#include <QString>

namespace os {

constexpr QFileDevice::Permissions PrivateFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// The process's umask as permissions to take away.
QFileDevice::Permissions UmaskPermissions();
// 0666 without what the umask takes away: the mode of a new file of the user's.
QFileDevice::Permissions UserFileMode();
// 0777 without what the umask takes away: the mode of a new folder of the user's.
QFileDevice::Permissions UserFolderMode();

// Makes the folder and its missing parents, each new one with the user's folder mode; true when the folder
// exists afterwards.
bool MakeFolders(const QString& path);
// Gives a file the program made for its user its mode: the user's file mode, or 0600 when it holds a secret.
// False when it cannot.
bool SetFileMode(const QString& path, bool secret = false);

} // namespace os
