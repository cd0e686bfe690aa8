// The folder exports and PDF files are offered in: the user's own, never the program's data folder (which an
// installed program keeps hidden under the user's data folder).
#include "core/core.h"

#include "platform/os/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString Section = QStringLiteral("Directories");
const QString Key = QStringLiteral("ExportDir");

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString ExportFolder()
{
    const QString chosen = os::GetSetting(gstrExeName, Section, Key);
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) return withSlash(chosen);
    // $XDG_DOCUMENTS_DIR as the desktop's user-dirs.dirs names it; the home folder when it does not exist.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return withSlash(documents);
    return withSlash(QDir::homePath());
}

void RememberExportFolder(const QString& chosenFile)
{
    if (chosenFile.isEmpty()) return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (QFileInfo(folder).isDir()) os::SaveSetting(gstrExeName, Section, Key, folder);
}
