#pragma once
// Whether a file or folder that the program will start or install from can be changed only by its owner (and
// root): no write permission for the group or for others. A folder on a share that anyone may write to must
// not hand the program a replacement for itself.
#include <QString>

namespace os {

// False when the path (a link is followed) is writable by its group or by others, or cannot be examined;
// `why` then says which, for the user.
bool WritableOnlyByOwner(const QString& path, QString* why = nullptr);

} // namespace os
