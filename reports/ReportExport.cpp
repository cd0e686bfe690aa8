#include "reports/ReportExport.h"
#include "reports/PreparedReport.h"

#include "core/core.h"
#include "core/ControlSettings.h"
#include "data/data.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

namespace {

class DesktopExportFileDialog : public ExportFileDialog {
public:
    QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter,
                           const QString& initialName, const QString& defaultSuffix) override
    {
        QFileDialog dialog(vb::Form::activeForm(), title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.selectFile(initialName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().constFirst();
    }
};

ExportFileDialog*& installedDialog()
{
    static ExportFileDialog* dialog = nullptr;
    return dialog;
}

ExportFileDialog& fileDialog()
{
    static DesktopExportFileDialog desktop;
    return installedDialog() ? *installedDialog() : desktop;
}

// The canonical form of a path that may not exist yet (its folder's canonical path and its name).
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

bool samePath(const QString& a, const QString& b) { return !b.isEmpty() && canonical(a) == canonical(b); }

enum class ExportKind { Pdf, Text };

struct ExportSettings {
    QString filter;
    QString initialName;
    QString suffix;
    QString location;
};

ExportSettings settingsOf(ExportKind kind)
{
    if (kind == ExportKind::Pdf)
        return {QStringLiteral("PDF Files (*.pdf);;All Files (*)"), gstrExeName + QStringLiteral(".pdf"),
                QStringLiteral("PDF"), QStringLiteral("CreatePDFFile")};
    return {QStringLiteral("Text Files (*.TXT *.txt);;All Files (*)"), gstrExeName + QStringLiteral(".TXT"),
            QStringLiteral("TXT"), QStringLiteral("CreateTextFile")};
}

void showOwnFileRefusal(const QString& path)
{
    gstrMsgText = QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                  QStringLiteral(" belongs to the program itself and cannot hold a report.  "
                                 "Please select another file name.");
    gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

// Asks until the user names a file the export may write, or cancels (empty).
QString askFileName(const ExportSettings& settings)
{
    for (;;) {
        const QString chosen = fileDialog().chooseSaveFile(QStringLiteral("Select Output File Name"), ExportFolder(),
                                                           settings.filter, settings.initialName, settings.suffix);
        if (chosen.isEmpty()) return {};
        if (!IsProgramOwnFile(chosen)) {
            RememberExportFolder(chosen);
            return chosen;
        }
        showOwnFileRefusal(chosen);
    }
}

// Every report file is written here, into a save file that takes the name only once it is complete. Why a
// write failed (a full disk, a folder that cannot be written, error 75 of the report engine) is returned for the
// user; empty when the file is in place.
QString writeReportFile(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    try {
        write(file);
    } catch (const vb::VBError& e) {
        if (e.number() != 75) throw;
        // The device's own reason (no space left on the device) says more than the engine's.
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : e.description();
        file.cancelWriting();
        return why;
    }
    // The last bytes sit in the device's buffer: a disk that fills as they are flushed must not leave a short
    // file committed (the save file keeps no error of its own from that flush).
    if (!file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

bool exportReport(PreparedReport& report, ExportKind kind, const QString& fixedName)
{
    const ExportSettings settings = settingsOf(kind);
    const QString folderBefore = QDir::currentPath();
    struct RestoreFolder {
        QString folder;
        ~RestoreFolder() { QDir::setCurrent(folder); }
    } restore{folderBefore};
    try {
        // The report runs before the file is known, so a cancel has run it too.
        report.run();
        const QString path = fixedName.isEmpty() ? askFileName(settings) : fixedName;
        if (path.isEmpty()) return false;
        if (IsProgramOwnFile(path)) {
            showOwnFileRefusal(path);
            return false;
        }

        const QString failure = writeReportFile(path, [&](QIODevice& out) {
            if (kind == ExportKind::Pdf) report.writePdf(out);
            else report.writeText(out);
        });
        if (!failure.isEmpty()) {
            gstrMsgText = QStringLiteral("The report could not be written to ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(".\n\n") + failure;
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            WriteLog(settings.location + QStringLiteral(": ") + failure);
            return false;
        }
        return true;
    } catch (const vb::VBError& e) {
        QDir::setCurrent(folderBefore);
        ReportUnexpectedError(settings.location, e);
    }
}

} // namespace

void SetExportFileDialog(ExportFileDialog* dialog) { installedDialog() = dialog; }

bool IsProgramOwnFile(const QString& path)
{
    QStringList own = {gstrControlDBFile,
                       gstrAppDir + gstrExeName + QStringLiteral(".CFG"),
                       gstrAppDir + gstrExeName + QStringLiteral(".mdb"),
                       gstrAppDir + gstrExeName + QStringLiteral(".ini"),
                       WritableFolder() + gstrExeName + QStringLiteral(".CFG"),
                       WritableFolder() + gstrExeName + QStringLiteral(".mdb"),
                       LogFilePath(),
                       CrashLogFilePath(),
                       gstrAppDir + gstrExeName,
                       QCoreApplication::applicationFilePath()};
    // The data database when it is a file (a server's database name is no path).
    const QString dataFile = ParseDBConnect(gstrConnectionString, QStringLiteral("Data Source="));
    if (!dataFile.isEmpty()) own << dataFile;
    if (!gstrDataDir.isEmpty()) own << gstrDataDir;
    for (const QString& file : own)
        if (samePath(path, file)) return true;
    // Everything in the per-user settings folder (registry hives and the settings store).
    const QString settings = QFileInfo(os::ConfigFolder()).canonicalFilePath();
    const QString folder = QFileInfo(canonical(path)).absolutePath();
    return !settings.isEmpty() && (folder == settings || folder.startsWith(settings + QLatin1Char('/')));
}

bool CreatePDFFile(PreparedReport& report, bool useDefaultName, const QString& fileName)
{
    const QString name = useDefaultName ? ExportFolder() + gstrExeName + QStringLiteral(".pdf") : fileName;
    return exportReport(report, ExportKind::Pdf, name);
}

bool CreateTextFile(PreparedReport& report, const QString& fileName)
{
    return exportReport(report, ExportKind::Text, fileName);
}
