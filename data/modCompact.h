#pragma once
// Inside the compaction: the file steps that rtnCompactDatabase takes, for the tests.
#include <QDate>
#include <QString>
#include <QStringList>

namespace compaction {

// The month's backup beside the database: the folder part (up to the last "/"), "YYYYMM" of the date and the
// file's own name. A path without a folder gives the bare backup name.
QString BackupPath(const QString& databasePath, const QDate& date);

// The file that a database path names: the file a symbolic link points to (a shared database linked into the
// program folder), else the path itself. The compaction works there, so that the link stays and the shared file
// is the one compacted. The steps below resolve the link the same way.
QString DatabaseFile(const QString& databasePath);

// Whether something besides this routine has the database file open: a file descriptor on it in any process
// this user can see (this program included), an unfinished transaction's journal beside it (one that SQLite
// would roll back: a journal whose header a cut-off commit left zeroed is no transaction), or a lock that another
// connection (also one on another computer) holds. `holder` says which, for the log.
bool DatabaseFileHeld(const QString& databasePath, QString* holder);

// Copies the file to the backup path; an older backup of that name is replaced only by a complete copy.
bool CopyToBackup(const QString& databasePath, const QString& backupPath, QString* why);

// Removes what an interrupted compaction or backup left beside the database: the hidden working copies named
// after it (".<name>.compacting-<id>" with their journals, ".<YYYYMM><name>.partial-<id>"). Nothing is
// removed while the database is in use or while a process has the working file open (a compaction running
// elsewhere). Returns the files removed.
QStringList RemoveLeftovers(const QString& databasePath);

// Compacts the database into a temporary file beside it, checks that the copy opens with the same tables and
// rows, and then puts it in the database's place in one step. On false the database is as it was.
bool CompactInPlace(const QString& databasePath, const QString& password, QString* why);

} // namespace compaction
