// Installing a newer release from the network folder: a copy list for the network updater when the program
// file changed and the updater is installed, else the folder's setup program. Both come from a folder that
// every user of the shared database may reach, so nothing there is used unless only its owner can change it.
#include "core/core.h"
#include "platform/os/SaveFileCommit.h"

#include "data/data.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/os/FileModes.h"
#include "platform/os/FileSafety.h"
#include "platform/os/Launcher.h"
#include "platform/os/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The updater lies in the program folder; like the program file it has no extension here.
const QString UpdaterName = QStringLiteral("UpdApp");

// Takes its copy by value and doubles the quotes inside it, so a name holding one stays a single
// field: a"b comes out as "a""b".
QString quoted(QString field) { return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The first path that users other than its owner can change, in `why`; true when there is none.
bool ownedSafely(const QStringList& paths, QString& why)
{
    // The first path that fails ends the search, so `why` tells of that one and later paths are
    // not looked at. An empty list passes.
    for (const QString& path : paths)
        if (!os::WritableOnlyByOwner(path, &why)) return false;
    return true;
}

// Puts one text both in the log and before the user. It only tells: the caller has to return by
// itself afterwards. `why` comes without its full stop, which is added here.
void refuse(const QString& folder, const QString& why, const QString& closing)
{
    const QString text = QStringLiteral("The update in '") + folder + QStringLiteral("' was not installed:") + CRLF +
                         why + QStringLiteral(".") + CRLF + CRLF + closing;
    WriteLog(text);
    vb::MsgBox(text, vb::vbCritical | vb::vbOKOnly, gstrMsgTitle);
}

// Writes one line for each pair, "source", "target", in UTF-8. The lists run in parallel and
// `targets` is read by the index of `sources`, so it must be at least as long. A list from an
// earlier run stays as it was until the commit replaces it.
void writeCopyList(const QString& path, const QStringList& sources, const QStringList& targets)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) vb::Raise(vb::errPathNotFound, file.errorString());
    for (qsizetype i = 0; i < sources.size(); ++i)
        file.write((quoted(sources[i]) + QStringLiteral(", ") + quoted(targets[i]) + CRLF).toUtf8());
    if (!os::CommitWhole(file)) vb::Raise(vb::errPathNotFound, file.errorString());
    os::SetFileMode(path);
}

// Starts the program without waiting for it. A failed start is raised, so the caller never goes on
// to end this program with nothing running in its place.
void start(const QString& program)
{
    if (!os::launcher().startDetached(program, {}))
        vb::Raise(vb::errFileNotFound, QStringLiteral("The program '%1' could not be started").arg(program));
}

} // namespace

// Tries the updater first, unless `fullSetup` is set, and otherwise falls through to the setup
// program. Once either has started, this program ends here; a refusal, a missing setup or an
// answer other than Yes returns to the caller with the data connections untouched.
void UpdateApplication(bool fullSetup)
{
    try {
        const QString closing = QStringLiteral("Contact Information Services if ") + gstrExeName +
                                QStringLiteral(" fails to start properly") + CRLF + gstrExeName +
                                QStringLiteral(" is terminating");

        // The folder already known in this run comes first, then the saved setting, then
        // gstrUpdateAppDir. The result stays in the global, so a later call skips the lookup.
        if (gstrNetworkDir.isEmpty())
            gstrNetworkDir = os::GetSetting(gstrExeName, QStringLiteral("Directories"), QStringLiteral("NDir"));
        if (gstrNetworkDir.isEmpty()) gstrNetworkDir = gstrUpdateAppDir;
        // Paths below are built by plain joining, so the folder must end in a slash: /srv/app
        // becomes /srv/app/.
        if (!gstrNetworkDir.endsWith(u'/')) gstrNetworkDir += u'/';
        const QString folder = gstrNetworkDir;
        const QString programFile = gstrExeName;
        const QString updater = gstrAppDir + UpdaterName;

        // The updater copies into the program folder: one this user cannot write takes the setup's way.
        if (!fullSetup && !WritingInUserDataFolder() && QFileInfo(folder + programFile).isFile() &&
            QFileInfo(updater).isFile()) {
            // The program file leads both lists, and the loop skips it so that it is not listed
            // twice. Each append to `sources` needs its partner in `targets`.
            QStringList sources{folder + programFile};
            QStringList targets{gstrAppDir + programFile};
            // Plain files of this one folder only; subfolders such as Setup are not entered.
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo& file : files) {
                if (file.fileName() == programFile) continue;
                sources << folder + file.fileName();
                targets << gstrAppDir + file.fileName();
            }
            QString why;
            // The folder is checked along with its files, since whoever can write to a folder can
            // swap a file in it, whatever that file's own mode.
            if (!ownedSafely(QStringList{folder} + sources, why)) {
                refuse(folder, why, closing);
                return;
            }
            vb::MsgBox(gstrExeName + QStringLiteral(" will be updated to the current version automatically.") + CRLF +
                           QStringLiteral("Re-run the application to use the new program version.") + CRLF + CRLF +
                           closing,
                       vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
            // Written while the databases are still open: if it fails, the error leaves before
            // anything has been closed or started.
            writeCopyList(gstrAppDir + gstrExeName + QStringLiteral(".dat"), sources, targets);
            CloseAllDatabases();
            CloseDataConnection();
            // Comes after the connections are closed and before the forms are unloaded, so a
            // failed start reaches the handler with the forms still loaded.
            start(updater);
            UnloadAllForms();
            vb::EndProgram(0);
        }

        const QString disk1 = folder + QStringLiteral("Setup/Disk1/");
        // Setup/Disk1/Setup is preferred when it exists; otherwise Setup/Setup is taken, and that
        // is the path the message names when neither is there.
        const bool onDisk1 = QFileInfo(disk1 + QStringLiteral("Setup")).isFile();
        const QString setup = onDisk1 ? disk1 + QStringLiteral("Setup") : folder + QStringLiteral("Setup/Setup");
        if (!QFileInfo(setup).isFile()) {
            vb::MsgBox(QStringLiteral("Unable to locate the Setup Installation file at '") + setup +
                           QStringLiteral("'.") + CRLF + QStringLiteral("A full installation must be done manually."),
                       vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
            return;
        }
        // Each folder on the way down to the setup program is checked as well as the program,
        // because a change to any of them could put another program in its place.
        QStringList checked{folder, folder + QStringLiteral("Setup/")};
        if (onDisk1) checked << disk1;
        checked << setup;
        QString why;
        if (!ownedSafely(checked, why)) {
            refuse(folder, why, closing);
            return;
        }
        gintReturn = short(vb::MsgBox(
            QStringLiteral("Respond 'YES' to run the setup program to re-install the application for you.") + CRLF +
                QStringLiteral("-or-") + CRLF + QStringLiteral("Respond 'NO' to skip the installation process") + CRLF +
                CRLF + QStringLiteral("You may re-run ") + gstrExeName +
                QStringLiteral(" after the new installation is complete.") + CRLF + CRLF + closing,
            vb::vbYesNo, gstrMsgTitle));
        if (gintReturn != vb::vbYes) return;
        CloseAllDatabases();
        CloseDataConnection();
        start(setup);
        UnloadAllForms();
        vb::EndProgram(0);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("UpdateApplication"), e);
    }
}
