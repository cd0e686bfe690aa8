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
#include <QStandardPaths>

namespace {

struct Choice {
    QString programFolder; // the gstrAppDir it was made for
    QString folder;        // "/"-terminated
    QString problem;       // why neither folder can take the program's files; empty when one can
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

void decide()
{
    Choice& c = choice();
    c = Choice{gstrAppDir, gstrAppDir, QString()};
    QString reason;
    // An installed folder is not the user's to change even when the user may (root): never probed, never written.
    const os::FolderAccess access =
        IsInstalledProgramFolder(gstrAppDir)
            ? os::FolderAccess::NotPermitted
            : os::ProbeFolder(gstrAppDir, &reason, gstrAppDir + gstrExeName + QStringLiteral(".CFG"));
    switch (access) {
    case os::FolderAccess::Writable:
        return;
    case os::FolderAccess::Full:
        c.problem = problemText(gstrAppDir, reason);
        return;
    case os::FolderAccess::NotPermitted:
        break;
    }
    c.folder = withSlash(UserDataFolder());
    if (!os::MakeFolders(c.folder)) {
        c.problem = problemText(c.folder, QStringLiteral("the folder cannot be made"));
        return;
    }
    if (os::ProbeFolder(c.folder, &reason) != os::FolderAccess::Writable) c.problem = problemText(c.folder, reason);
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
    const QString problem = current().problem;
    if (problem.isEmpty()) return;
    ReportUnwritableFolder(problem);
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
