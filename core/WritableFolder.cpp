// Where the files the program writes go. Installed as Linux programs are, the program folder belongs to root
// and cannot be written; the same files then live in the user's data folder, seeded from the program folder.
#include "core/core.h"
#include "core/BuildInfo.h"

#include "platform/forms/Services.h"
#include "platform/os/FileModes.h"
#include "platform/os/FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

struct Choice {
    QString programFolder; // the gstrAppDir it was made for
    QString folder;        // "/"-terminated
    QString problem;       // why neither folder can take the program's files; empty when one can
    QString notice;        // what the user learns at the start: the files moved from one folder to the other
    QString movedFrom;     // the program folder whose files the user's data folder holds from now on
    bool movedBack = false; // the program folder holds them again
};

Choice& choice()
{
    static Choice c;
    return c;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QString problemText(const QString& folder, const QString& reason)
{
    return gstrTitle + QStringLiteral(" cannot write its files in the folder '") + folder + QStringLiteral("': ") +
           reason + QStringLiteral(".\r\nFree some space there (or make the folder writable) and start ") +
           gstrTitle + QStringLiteral(" again.");
}

// The user's data folder names the program folder whose files it holds in its place, so that a move of the
// files either way is told once: to the user's data folder when that program folder could not be written, and
// back when it can be written again.
QString movedFromMarker(const QString& folder) { return folder + QStringLiteral(".program-folder"); }

QString readMarker(const QString& folder)
{
    QFile f(movedFromMarker(folder));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

QString canonicalFolder(const QString& folder) { return withSlash(QFileInfo(folder).canonicalFilePath()); }

void decide()
{
    Choice& c = choice();
    c = Choice{gstrAppDir, gstrAppDir, QString(), QString(), QString(), false};
    QString reason;
    // An installed folder is not the user's to change even when the user may (root): never probed, never written.
    // Any other folder keeps the program's files while it can be written, whatever the mode of a file in it: a
    // control database or data file that may only be read is opened where it is, and what cannot be saved in
    // it is told when it is saved.
    const bool installed = IsInstalledProgramFolder(gstrAppDir);
    const os::FolderAccess access = installed ? os::FolderAccess::NotPermitted : os::ProbeFolder(gstrAppDir, &reason);
    const QString userFolder = withSlash(UserDataFolder());
    switch (access) {
    case os::FolderAccess::Writable:
        if (readMarker(userFolder) == canonicalFolder(gstrAppDir) && QFileInfo::exists(userFolder)) {
            c.movedBack = true;
            c.notice = gstrTitle + QStringLiteral(" keeps its files in the program folder '") + gstrAppDir +
                       QStringLiteral("' again, now that it can be written.\r\nThe settings and data saved while it "
                                      "could not be written stay in '") +
                       userFolder + QStringLiteral("': copy ") + gstrExeName + QStringLiteral(".CFG and ReserveDB.mdb "
                                      "from there into the program folder (with ") + gstrTitle +
                       QStringLiteral(" closed) to go on with them.");
        }
        return;
    case os::FolderAccess::Full:
        c.problem = problemText(gstrAppDir, reason);
        return;
    case os::FolderAccess::NotPermitted:
        break;
    }
    c.folder = userFolder;
    if (!os::MakeFolders(c.folder)) {
        c.problem = problemText(c.folder, QStringLiteral("the folder cannot be made"));
        return;
    }
    if (QString why; os::ProbeFolder(c.folder, &why) != os::FolderAccess::Writable) {
        c.problem = problemText(c.folder, why);
        return;
    }
    // An installation always keeps its files there: nothing moves.
    if (!installed && readMarker(c.folder) != canonicalFolder(gstrAppDir)) {
        c.movedFrom = canonicalFolder(gstrAppDir);
        c.notice = QStringLiteral("The program folder '") + gstrAppDir + QStringLiteral("' cannot be written (") +
                   reason + QStringLiteral("), so ") + gstrTitle + QStringLiteral(" keeps its files in '") + c.folder +
                   QStringLiteral("' from now on.\r\nThe settings and data there are those saved there before, or "
                                  "else copies of the program folder's ") +
                   gstrExeName + QStringLiteral(".CFG and ReserveDB.mdb; changes saved from now on go there, not into "
                                                "the program folder.");
    }
}

const Choice& current()
{
    if (choice().programFolder != gstrAppDir || choice().folder.isEmpty()) decide();
    return choice();
}

} // namespace

bool IsInstalledProgramFolder(const QString& folder)
{
    // The installation's layout: <prefix>/lib/<launcher>/ holds the program, and <prefix>/bin/<launcher> leads to
    // it. A copy of the program folder (or the build's) has no such launcher beside it.
    const QDir programFolder(QFileInfo(folder).canonicalFilePath());
    const QString launcher = QStringLiteral(RS_LAUNCHER_NAME);
    QDir lib = programFolder;
    if (programFolder.dirName() != launcher || !lib.cdUp() || lib.dirName() != QStringLiteral("lib")) return false;
    QDir prefix = lib;
    if (!prefix.cdUp()) return false;
    const QFileInfo link(prefix.filePath(QStringLiteral("bin/") + launcher));
    const QString program = QFileInfo(programFolder.filePath(gstrExeName)).canonicalFilePath();
    return link.isSymLink() && !program.isEmpty() && link.canonicalFilePath() == program;
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + gstrExeName;
}

QString WritableFolder() { return current().folder; }

QString UpdatesFolder() { return WritableFolder() + QStringLiteral("Updates/"); }

bool WritingInUserDataFolder() { return current().folder != gstrAppDir; }

void ForgetWritableFolder() { choice() = Choice{}; }

void CheckWritableFolder()
{
    const Choice& c = current();
    if (!c.problem.isEmpty()) ReportUnwritableFolder(c.problem);
    if (c.notice.isEmpty()) return;
    // Told once per move: the user's data folder remembers which program folder it stands in for.
    const QString marker = movedFromMarker(c.movedBack ? withSlash(UserDataFolder()) : c.folder);
    if (c.movedBack) {
        QFile::remove(marker);
    } else {
        QSaveFile f(marker);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(c.movedFrom.toUtf8());
            f.commit();
        }
    }
    // Told before the log starts (the log's header names the folder in use), so the log is not written here.
    const QString notice = c.notice;
    choice().notice.clear();
    vb::SetBusyPointer(false);
    vb::MsgBox(notice, vb::vbInformation | vb::vbOKOnly, gstrTitle);
}

void ReportUnwritableFolder(const QString& message)
{
    vb::SetBusyPointer(false);
    vb::MsgBox(message, vb::vbCritical | vb::vbOKOnly, gstrTitle);
    vb::EndProgram(1);
}

QString WritableCopy(const QString& fileName)
{
    const QString target = WritableFolder() + fileName;
    if (!WritingInUserDataFolder()) return target;
    // Copied under a scratch name first: an interrupted copy is never taken for the file, and what a copy cut
    // off by a kill left is removed here at the next start, also once the file is in place.
    const QString partial = WritableFolder() + QStringLiteral(".") + fileName + QStringLiteral(".partial");
    QFile::remove(partial);
    if (QFileInfo::exists(target)) return target;
    const QString shipped = gstrAppDir + fileName;
    if (!QFileInfo::exists(shipped)) return target;
    QFile source(shipped);
    if (!source.copy(partial)) {
        QFile::remove(partial);
        const QString reason = os::ProbeFolder(WritableFolder(), nullptr) == os::FolderAccess::Full
                                   ? QStringLiteral("the disk is full")
                                   : source.errorString();
        ReportUnwritableFolder(problemText(WritableFolder(), reason));
    }
    // The shipped file is read-only; the user's copy is theirs to change.
    os::SetFileMode(partial);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        ReportUnwritableFolder(problemText(WritableFolder(), QStringLiteral("the copy of ") + fileName +
                                                                 QStringLiteral(" cannot be put in place")));
    }
    WriteLog(QStringLiteral("Copied '") + shipped + QStringLiteral("' to '") + target + QStringLiteral("'"));
    return target;
}

QString RedirectShippedFile(const QString& path)
{
    if (!WritingInUserDataFolder() || path.isEmpty()) return path;
    const QFileInfo named(path);
    const QString folder = QFileInfo(named.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || withSlash(folder) != withSlash(QFileInfo(gstrAppDir).canonicalFilePath())) return path;
    return WritableCopy(named.fileName());
}
