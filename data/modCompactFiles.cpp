// The file steps of the compaction: the dated backup, the check that nobody else has the file open, and the
// compaction into a temporary file that replaces the database only once it is known to be complete.
#include "data/data.h"
#include "data/modCompact.h"

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/vb/VBError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace compaction {
namespace {

// Flushes a file (or a folder's entries) to the disk, so that a replacement survives a power cut.
void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames over an existing file in one step (the old name never points to a partial file).
bool replaceFile(const QString& from, const QString& to, QString* why)
{
    syncPath(from);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QStringLiteral("Cannot replace %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

QString siblingTempName(const QString& path, const char* purpose)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(purpose) +
           QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString processHolding(const QString& canonicalFile)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric) continue;
        // Processes of other users are not readable: they are passed over.
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() != canonicalFile) continue;
            QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
            const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
            return QStringLiteral("process %1 (%2)").arg(pid, name);
        }
    }
    return {};
}

// A lock of another connection: a transaction in progress there, also from another computer on a shared folder.
bool lockedElsewhere(const QString& file)
{
    const QString name = QStringLiteral("compaction_lock_probe_") + QUuid::createUuid().toString(QUuid::Id128);
    bool locked = false;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.setDatabaseName(file);
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (probe.open()) {
            QSqlQuery q(probe);
            if (q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                q.exec(QStringLiteral("ROLLBACK"));
            else
                locked = q.lastError().nativeErrorCode() == QLatin1String("5"); // SQLITE_BUSY
            probe.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return locked;
}

// A rollback journal that SQLite takes for an unfinished transaction: one that begins with a non-zero byte. A
// commit cut off at its start leaves the header zeroed, and SQLite then ignores the file; a transaction that is
// still writing such a journal holds a lock, which lockedElsewhere sees.
bool hotJournal(const QString& journal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) return file.exists();
    char first = 0;
    return file.read(&first, 1) == 1 && first != 0;
}

QString fileConnection(const QString& file, const QString& password)
{
    return ConnectionStringFor(ProviderJet40, file, password, QString(), QString(), QString());
}

// Table names with their row counts, to compare the compacted copy with the database.
QList<QPair<QString, QVariant>> tableRows(const QString& file, const QString& password)
{
    QList<QPair<QString, QVariant>> rows;
    db::Connection cn(fileConnection(file, password));
    for (const QString& table : cn.catalog().Tables())
        rows.append({table, cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [") + table + QStringLiteral("]"))});
    cn.Close();
    return rows;
}

} // namespace

QString BackupPath(const QString& databasePath, const QDate& date)
{
    const qsizetype slash = databasePath.lastIndexOf(QLatin1Char('/'));
    return databasePath.left(slash + 1) + date.toString(QStringLiteral("yyyyMM")) + databasePath.mid(slash + 1);
}

QString DatabaseFile(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    if (!info.isSymLink()) return databasePath;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? databasePath : target;
}

bool DatabaseFileHeld(const QString& named, QString* holder)
{
    // SQLite keeps the journal beside the file that a link points to.
    const QString databasePath = DatabaseFile(named);
    const QFileInfo info(databasePath);
    if (databasePath.isEmpty() || !info.isFile()) return false;
    for (const char* journal : {"-journal", "-wal"}) {
        const QString file = databasePath + QLatin1String(journal);
        if (QFileInfo::exists(file) && (std::strcmp(journal, "-wal") == 0 || hotJournal(file))) {
            *holder = QStringLiteral("an unfinished transaction (") + info.fileName() + QLatin1String(journal) +
                      QLatin1Char(')');
            return true;
        }
    }
    if (const QString process = processHolding(info.canonicalFilePath()); !process.isEmpty()) {
        *holder = process;
        return true;
    }
    if (lockedElsewhere(databasePath)) {
        *holder = QStringLiteral("a lock of another connection");
        return true;
    }
    return false;
}

QStringList RemoveLeftovers(const QString& named)
{
    const QString databasePath = DatabaseFile(named);
    const QFileInfo info(databasePath);
    if (databasePath.isEmpty() || !info.isFile()) return {};
    const QString name = QRegularExpression::escape(info.fileName());
    static const QString id = QStringLiteral("[0-9a-f]{12}");
    const QRegularExpression leftover(QStringLiteral("^\\.(%1\\.compacting-%2(-journal|-wal|-shm)?|[0-9]{6}%1\\.partial-%2)$")
                                          .arg(name, id));
    const QDir folder = info.absoluteDir();
    QStringList found;
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(entry).hasMatch()) found.append(entry);
    if (found.isEmpty()) return {};
    // A compaction in progress has the database open, or its working copy.
    QString holder;
    if (DatabaseFileHeld(databasePath, &holder)) return {};
    QStringList removed;
    for (const QString& entry : found) {
        const QString path = folder.filePath(entry);
        if (!processHolding(QFileInfo(path).canonicalFilePath()).isEmpty()) continue;
        if (QFile::remove(path)) removed.append(path);
    }
    return removed;
}

bool CopyToBackup(const QString& databasePath, const QString& backupPath, QString* why)
{
    if (databasePath.isEmpty() || !QFileInfo(databasePath).isFile()) {
        *why = QStringLiteral("No database file: ") + databasePath;
        return false;
    }
    const QString partial = siblingTempName(backupPath, "partial");
    QFile source(databasePath);
    if (!source.copy(partial)) {
        *why = source.errorString();
        QFile::remove(partial);
        return false;
    }
    if (QFileInfo(partial).size() != QFileInfo(databasePath).size()) {
        *why = QStringLiteral("The backup copy is incomplete");
        QFile::remove(partial);
        return false;
    }
    if (!replaceFile(partial, backupPath, why)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool CompactInPlace(const QString& named, const QString& password, QString* why)
{
    const QString databasePath = DatabaseFile(named);
    const QString temp = siblingTempName(databasePath, "compacting");
    try {
        db::Connection::CompactDatabase(databasePath, temp, password);
        // The copy must open and hold every table with every row before it takes the database's place.
        if (tableRows(temp, password) != tableRows(databasePath, password)) {
            *why = QStringLiteral("The compacted copy does not hold the same tables and rows");
            QFile::remove(temp);
            return false;
        }
    } catch (const vb::VBError& e) {
        *why = e.description();
        QFile::remove(temp);
        return false;
    }
    // The database keeps its permissions (a shared file is often writable by its group).
    QFile::setPermissions(temp, QFile::permissions(databasePath));
    if (!replaceFile(temp, databasePath, why)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace compaction
