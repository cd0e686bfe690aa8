#pragma once
// Explicit modes for the files and folders the program makes, whatever the umask of whoever starts it:
// folders 0755, files 0644, and 0600 for a file that holds a secret.
#include <QFileDevice>
#include <QString>

namespace os {

constexpr QFileDevice::Permissions SharedFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
    QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions PrivateFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions FolderMode = SharedFileMode | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Makes the folder and its missing parents, each new one 0755; true when the folder exists afterwards.
bool MakeFolders(const QString& path);
// Gives a file the program made its mode: 0644, or 0600 when it holds a secret. False when it cannot.
bool SetFileMode(const QString& path, bool secret = false);

} // namespace os
