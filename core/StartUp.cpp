// Start-up: the program-wide identity, the hand-over to a copy already running, the splash window and the main
// window.
#include "core/core.h"
#include "core/ProgramLog.h"
#include "core/modUpdate.h"
#include "core/BuildInfo.h"
#include "core/SplashScreen.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

QString gstrAppDir;
QString gstrExeName;
QString gstrTitle;
QString gstrVersion;
QString gstrExeDate;
bool gblnDebugMode = false;
QString gstrVendorKey;
std::array<QString, 6> gstrVendorLines;

bool gblnRegenerate = false;
std::uint32_t glngColorDisabled = 0;
std::uint32_t glngColorEnabled = 0;
std::uint32_t glngColorHighlight = 0;
QString gstrDBPassword;
short gintInterestPeriods = 0;

QString gstrMsgTitle;
QString gstrMsgText;
short gintReturn = 0;


void BringThisCopyToFront()
{
    // A message box waiting for an answer stays on top of every other window of this copy.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    const QList<vb::Form*> windows = vb::Form::loadedForms();
    QWidget* target = nullptr;
    for (vb::Form* form : windows)
        if (form->objectName() == QStringLiteral("MainMenu")) target = form;
    if (!target || !target->isVisible()) {
        for (auto i = windows.size() - 1; i >= 0; --i) {
            if (windows[i]->isVisible()) {
                target = windows[i];
                break;
            }
        }
    }
    if (!target) return;
    if (target->isMinimized()) target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
}

QString VersionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

QString ProgramRegistryKeyPath()
{
    return QStringLiteral("SOFTWARE\\") + gstrVendorKey + QLatin1Char('\\') + gstrExeName + QLatin1Char('\\') +
           VersionText(RS_VERSION_MAJOR, RS_VERSION_MINOR, RS_VERSION_PATCH);
}

QString CompanyText() { return QStringLiteral(RS_COMPANY); }

void ParseCompanyName(const QString& company)
{
    const qsizetype blank = company.indexOf(QLatin1Char(' '));
    gstrVendorKey = blank < 0 ? company : company.left(blank);
    gstrVendorLines.fill(QString());
    std::size_t index = 1;
    qsizetype start = 0;
    for (qsizetype semi; (semi = company.indexOf(QLatin1Char(';'), start)) >= 0 && index < gstrVendorLines.size();
         start = semi + 1)
        gstrVendorLines[index++] = company.mid(start, semi - start).trimmed();
    const QString rest = company.mid(start).trimmed();
    if (!rest.isEmpty() && index < gstrVendorLines.size()) gstrVendorLines[index] = rest;
}

void ParseCompanyName() { ParseCompanyName(CompanyText()); }

void InitCommonValues() { ParseCompanyName(); }

void SetApplicationGlobals()
{
    // The program file is the executable itself. Paths keep their case: lowering them would break them here.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    gstrAppDir = exe.absolutePath();
    if (!gstrAppDir.endsWith(QLatin1Char('/'))) gstrAppDir += QLatin1Char('/');
    gstrVersion = VersionText(RS_VERSION_MAJOR, RS_VERSION_MINOR, RS_VERSION_PATCH);
    gstrExeName = exe.fileName();
    // The settings folder is named after the program, not after the name it was started by (the installed
    // launcher link is "reservestudy"): one folder for a user however the program starts.
    QCoreApplication::setApplicationName(gstrExeName);
    // The desktop matches the windows to the installed entry (reservestudy.desktop), its launcher and icon: on
    // Wayland by this name, the windows' application id; on X by the windows' class, the application name, which
    // the entry names as its StartupWMClass. Set before the first window.
    QGuiApplication::setDesktopFileName(QStringLiteral(RS_LAUNCHER_NAME));
    gstrTitle = QStringLiteral(RS_TITLE);
    const QFileInfo programFile(gstrAppDir + gstrExeName);
    gstrExeDate = programFile.exists() ? programFile.lastModified().date().toString(QStringLiteral("MM/dd/yyyy"))
                                       : QString();
    gblnDebugMode = !programFile.exists();

    os::SetActivationHandler(BringThisCopyToFront);
    // The lock lies with the program's other files: a copy run from a read-only installation locks its user's.
    CheckWritableFolder();
    if (os::AnotherCopyRunning(WritableFolder(), gstrExeName)) ActivatePrevInstance();
    SetHelpFile();
}

void ActivatePrevInstance()
{
    // The copy holding the program folder's lock is the only one that runs: it never hands over to itself.
    // A copy that finds the lock free takes it, and is that copy.
    const QString folder = WritableFolder();
    if (os::HoldsInstanceLock() || !os::AnotherCopyRunning(folder, gstrExeName)) return;
    const os::InstanceLockHolder holder = os::LockHolder(folder, gstrExeName);
    // The copy holding the lock brings its window to the front and this copy ends.
    if (!holder.otherHost && os::HandOverToRunningCopy(folder, gstrExeName)) vb::EndProgram(0);
    // No copy holds the lock any more (its process id now names another process): this copy takes it over
    // and starts as an ordinary copy.
    if (os::TakeOverUnheldLock(folder, gstrExeName)) return;
    // A copy that does not answer, or one on another computer, still holds it: a second copy must not write the
    // same log and databases, so the user learns which copy to close.
    const QString text =
        gstrTitle + QStringLiteral(" is already running: process ") + QString::number(holder.processId) +
        QStringLiteral(" on the computer '") + holder.hostName + QStringLiteral("' holds the lock '") +
        holder.lockFile + QStringLiteral("' and did not answer.\r\n\r\nClose that copy of ") + gstrTitle +
        QStringLiteral(" and start it again.");
    vb::MsgBox(text, vb::vbCritical | vb::vbOKOnly, gstrTitle);
    vb::EndProgram(1);
}

namespace {

// Earlier versions wrote each PDF and text export into a scratch folder of the temporary folder first
// ("<program>-XXXXXX" holding "report.pdf" or "report.txt"); a kill during an export left it there. Exports
// are written in place now, so such a folder is a leftover: it is removed once it is an hour old (an older copy
// still exporting into one is left alone).
void removeExportScratchFolders()
{
    const QDir temp(QDir::tempPath());
    const QStringList scratch = {QStringLiteral("report.pdf"), QStringLiteral("report.txt")};
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& folder : temp.entryInfoList({QCoreApplication::applicationName() + QStringLiteral("-??????")},
                                                      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (folder.isSymLink() || !folder.isWritable() || folder.lastModified() > hourAgo) continue;
        QDir dir(folder.absoluteFilePath());
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        bool ours = true;
        for (const QString& entry : entries) ours = ours && scratch.contains(entry);
        if (!ours) continue;
        for (const QString& entry : entries) dir.remove(entry);
        if (temp.rmdir(folder.fileName()))
            WriteLog(QStringLiteral("Removed what an interrupted export left: ") + folder.absoluteFilePath());
    }
}

} // namespace

void Main()
{
    try {
        // However the program ends from here on, its databases and its log are closed first.
        vb::SetEndOfProgramRoutine(CloseForEndOfProgram);
        // And an end by a fatal signal leaves its report in the log for the next start.
        RecordFatalSignals();
        SetApplicationGlobals();
        gblnRegenerate = true;

        // Loading the splash window writes the run's first log line, which creates the log.
        auto* splash = new SplashScreen;
        splash->SubTitle->setText(gstrTitle + QLatin1Char(' '));
        vb::SetBusyPointer(true);
        splash->show();
        vb::DoEvents();

        glngColorDisabled = 0xE6D8C1;
        glngColorEnabled = 0xFFFFFF;
        glngColorHighlight = 0xC0FFFF;
        gstrDBPassword.clear();

        if (OpenControlDatabase().toInt() != 0) ReportUnexpectedError(QStringLiteral("MAIN"), vb::VBError());

        WriteLog(gstrTitle);
        removeExportScratchFolders();

        // Opening the data database loads the main window on the way.
        gintReturn = rtnOpenNetworkDatabase();

        gintInterestPeriods = 12;
        MainMenu* mainWindow = MainMenuForm();
        mainWindow->show();
        vb::DoEvents();

        vb::SetBusyPointer(false);
        splash->unload();
        update_check::RunDueCheckAfterStart();
    } catch (const vb::ProgramEnded&) {
        throw;
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("Module1:Main"));
    }
}
