// Compacting the data database file, keeping the file as it was under a dated name beside it.
#include "data/data.h"
#include "data/modCompact.h"

#include "core/core.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString CompactError =
    QStringLiteral("There was an error compacting the database.  Please contact technical support for assistance.");

void tell(const QString& text)
{
    gstrMsgText = text;
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
}

// A copy that failed for want of room: the error says so, or the disk has less room left than the database takes.
bool diskFull(const QString& why, const QString& path)
{
    if (why.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
        why.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
        why.contains(QLatin1String("space on disk"), Qt::CaseInsensitive))
        return true;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < QFileInfo(path).size();
}

QString diskFullText()
{
    return QStringLiteral("The disk that holds the database is full, so the database was not compacted.") + CRLF +
           QStringLiteral("Free some space on it (compaction needs about twice the database's size), then try again.");
}

// The file's password: the program's own, else the one the stored connection carries.
QString databasePassword()
{
    if (!gstrDBPassword.isEmpty()) return gstrDBPassword;
    return UnquoteConnectionValue(ParseDBConnect(gstrConnectionString, QStringLiteral("Database Password=")));
}

// Every step up to the reopening; true when the database was compacted.
bool compact(const QString& databasePath, QWidget* window)
{
    const QString path = compaction::DatabaseFile(UnquoteConnectionValue(databasePath));
    const QString backup = compaction::BackupPath(path, vb::Now().date());

    WriteLog(QStringLiteral("Closing ADO Connections"));
    CloseDataConnection();

    // Replacing a file that another program has open would leave that program writing into the old file.
    QString holder;
    if (compaction::DatabaseFileHeld(path, &holder)) {
        WriteLog(QStringLiteral("Database in use, not compacted: ") + holder);
        tell(QStringLiteral("The database is in use by another connection and cannot be compacted now.") + CRLF +
             QStringLiteral("Close the other programs that use it, then try again."));
        return false;
    }

    for (const QString& removed : compaction::RemoveLeftovers(path))
        WriteLog(QStringLiteral("Removed what an interrupted compaction left: ") + removed);

    WriteLog(QStringLiteral("Creating a database backup file: ") + backup);
    QString why;
    if (!compaction::CopyToBackup(path, backup, &why)) {
        WriteLog(QStringLiteral("Backup failed: ") + why);
        tell(diskFull(why, path) ? diskFullText() : CompactError);
        return false;
    }

    SetStatusMessage(window, QStringLiteral("Compacting Database..."));
    WriteLog(QStringLiteral("Compacting Database"));
    if (!compaction::CompactInPlace(path, databasePassword(), &why)) {
        WriteLog(QStringLiteral("Compaction failed, the database is unchanged: ") + why);
        tell((diskFull(why, path) ? diskFullText() : CompactError) + CRLF + CRLF +
             QStringLiteral("The database was left as it was. The copy made before is ") + backup + QStringLiteral("."));
        return false;
    }
    WriteLog(QStringLiteral("Replaced ") + path + QStringLiteral(" by its compacted copy"));
    return true;
}

} // namespace

bool rtnCompactDatabase(const QString& databasePath)
{
    QWidget* window = vb::Form::activeForm();
    vb::SetBusyPointer(true);
    WriteLog(QStringLiteral("rtnCompactDatabase called"));

    // A server keeps its own storage; there is no file here to compact.
    if (glngProviderID != ProviderJet351 && glngProviderID != ProviderJet40) {
        tell(QStringLiteral("Compaction applies to database files only; the server database was not changed."));
        vb::SetBusyPointer(false);
        return true;
    }

    bool compacted = false;
    try {
        compacted = compact(databasePath, window);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("rtnCompactDatabase"), e);
    }

    // OpenDataConnection asks the user to try again or end the program while the database does not open.
    long opened = 0;
    do {
        opened = OpenDataConnection();
        gintReturn = static_cast<short>(opened);
    } while (opened != 0);

    if (compacted) SetStatusMessage(window, QStringLiteral("Database Compact function completed successfully!"));
    vb::SetBusyPointer(false);
    return true;
}
