#pragma once
// Whether a file or folder that the program will start or install from can be changed only by its owner (and
// root): no write permission for the group or for others. A folder on a share that anyone may write to must
// not hand the program a replacement for itself.
#include <QIODevice>
#include <QString>

class QFile;

namespace os {

// False when the path (a link is followed) is writable by its group or by others, or cannot be examined;
// `why` then says which, for the user.
bool WritableOnlyByOwner(const QString& path, QString* why = nullptr);

// Opens the file for writing (mode: WriteOnly with Truncate or Append) without following a symbolic link at
// its name: a link there, put by whoever can write the folder, is removed and a file of the user's made in its
// place, so that a write never lands in the link's target; a FIFO or device node there is replaced the same
// way, and the open never waits. New files get the user's file mode. False when the file cannot be opened.
bool OpenForWritingNoLinks(QFile& file, QIODevice::OpenMode mode);
// Opens a file of the program's own for reading (mode: ReadOnly plus Text if wanted) without waiting on what
// is no regular file: a FIFO or a device at the name is refused (false) at once, as a missing file would be.
bool OpenRegularForReading(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);
// True when the path (a link is followed) is a regular file.
bool IsRegularFile(const QString& path);
// Removes a link, FIFO, socket or device node at the path, so that the program's own file can be made there;
// true when the name now holds nothing of that kind (a regular file, a folder or nothing).
bool ReplaceForeignEntry(const QString& path);
// True when the path names a symbolic link (whatever it points to, or nothing).
bool IsSymbolicLink(const QString& path);

} // namespace os
