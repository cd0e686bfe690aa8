#pragma once
// Whether this user can keep files in a folder: probed by writing one, so that a read-only mount, a folder
// owned by another user and a full disk are each told apart.
#include <QString>

namespace os {

enum class FolderAccess {
    Writable,
    NotPermitted, // the folder (or a file it must hold) cannot be written by this user, or it does not exist
    Full,         // the folder could be written, but its disk (or the user's quota) has no room
};

// Probes the folder by creating, filling and removing a small file; `errorText` gets the system's reason when
// it is not writable. A file named by `mustWrite` (the folder's own database, say) must be writable too. The
// files of earlier probes that a kill cut off are removed first.
FolderAccess ProbeFolder(const QString& folder, QString* errorText = nullptr, const QString& mustWrite = {});

} // namespace os
