// The automatic installation of an update: the update files into the Updates folder, each checked against the
// release's signed manifest, then the updater, started with an argument list.
#include "platform/os/FileModes.h"
#include "core/core.h"
#include "core/modUpdate.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/Http.h"
#include "platform/os/Launcher.h"
#include "platform/os/Signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <array>

namespace update_check {
namespace {

const QString CRLF = QStringLiteral("\r\n");

// The host's files in the order they are fetched.
const std::array<QString, 5> UpdateFiles = {QStringLiteral("Update.exe"), QStringLiteral("PKUNZIP.EXE"),
                                            QStringLiteral("ReadMe.txt"), QStringLiteral("Update.zip"),
                                            QStringLiteral("version.txt")};
constexpr qint64 UnpackerSize = 29378;

void clearFolder(const QString& folder)
{
    os::MakeFolders(folder);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) QFile::remove(dir.filePath(name));
}

void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Starts the program and ends this one; returns when it could not be started.
void startAndEnd(const QString& program)
{
    WriteLog(QStringLiteral("Calling '") + program);
    if (!os::launcher().startDetached(program, {})) {
        WriteLog(QStringLiteral("Error trying to launch application ") + program);
        vb::MsgBox(QStringLiteral("Error trying to launch application ") + program, vb::vbCritical, gstrMsgTitle);
        return;
    }
    // The updater replaces the program's files: nothing of this copy may stay open.
    CloseAllDatabases();
    vb::EndProgram(0);
}

} // namespace

void DownloadAndStartUpdate(const QString& base, const QString& announced)
{
    // Downloaded code is started only when it is known to be the vendor's.
    if (!os::IsTrustedTransport(QUrl(base))) {
        WriteLog(QStringLiteral("Update files are taken only over https: Standard Process used"));
        return;
    }
    const QByteArray publicKey = InstalledPublicKey();
    if (publicKey.isEmpty()) {
        WriteLog(QStringLiteral("No update signing key installed: Standard Process used"));
        return;
    }

    Manifest manifest;
    QString why;
    if (!FetchSignedManifest(base, announced, publicKey, manifest, why)) {
        WriteLog(QStringLiteral("Update manifest refused, ") + why + QStringLiteral(": Standard Process used"));
        return;
    }

    const QString folder = UpdatesFolder();
    clearFolder(folder);
    const QString updater = folder + UpdateFiles[0];
    int downloaded = 0;
    for (int position = 0; position < int(UpdateFiles.size()); ++position) {
        const QString& name = UpdateFiles[position];
        if (!manifest.files.contains(name)) {
            if (position == 0) continue; // the updater is optional
            WriteLog(QStringLiteral("The manifest does not list ") + name + QStringLiteral(": Standard Process used"));
            return;
        }
        const Manifest::Entry listed = manifest.files.value(name);
        if (!InternetGetFile(base + name, folder + name, true, listed.size)) {
            gstrMsgText = QStringLiteral("An error occured while downloading the application update files.") + CRLF +
                          QStringLiteral("Please try the Update Process again.  If the problem persists, ") +
                          QStringLiteral("Please contact Technical Support.");
            WriteLog(gstrMsgText + QStringLiteral(" ") + QString::number(position));
            return;
        }
        if (QFileInfo(folder + name).size() != listed.size || os::FileSha256(folder + name) != listed.sha256) {
            QFile::remove(folder + name);
            WriteLog(QStringLiteral("Signature check failed for ") + name +
                     QStringLiteral(" (not the file the manifest lists): Standard Process used"));
            return;
        }
        if (position == 1 && QFileInfo(folder + name).size() != UnpackerSize) {
            WriteLog(QStringLiteral("File Download Corrupt for PKUNZIP.EXE: Standard Process used"));
            return;
        }
        ++downloaded;
        // With the updater only it and the unpacker are fetched, else the other four files.
        const int toFetch = QFile::exists(updater) ? 2 : 4;
        SetStatusMessage(vb::Form::activeForm(), QStringLiteral("File Download ") + QString::number(downloaded) +
                                                     QStringLiteral(" of ") + QString::number(toFetch) +
                                                     QStringLiteral(" Completed"));
        if (position == 1 && QFile::exists(updater)) break;
    }

    if (QFile::exists(updater)) {
        makeExecutable(updater);
        startAndEnd(updater);
        return;
    }

    // No updater of its own: unpack the archive (overwriting) into the Updates folder and start the updater
    // it brings, each with an argument list.
    const QString unpacker = folder + UpdateFiles[1];
    makeExecutable(unpacker);
    WriteLog(QStringLiteral("Calling '") + unpacker);
    const int exitCode = os::launcher().runAndWait(unpacker, {QStringLiteral("-o"), folder + UpdateFiles[3], folder});
    const QString unpackedUpdater = folder + QStringLiteral("U") + gstrExeName;
    if (exitCode != 0 || !QFileInfo(unpackedUpdater).isFile()) {
        WriteLog(QStringLiteral("Unpacking the update failed (") + QString::number(exitCode) +
                 QStringLiteral("): Standard Process used"));
        return;
    }
    makeExecutable(unpackedUpdater);
    startAndEnd(unpackedUpdater);
}

} // namespace update_check
