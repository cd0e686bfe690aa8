// The update check over the internet: the version file of the update host, the offer of a newer release, and
// either the automatic installation or the host's instructions and download page.
#include "core/core.h"
#include "core/modUpdate.h"
#include "data/data.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/Http.h"

#include <QFile>
#include <QList>
#include <QPointer>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Location = QStringLiteral("modUpdates:rtnCheckForUpdates");

enum class Answer { None, NotFound, Page };

struct Page {
    Answer kind = Answer::None;
    QString text;
    QString why; // for the log when nothing usable came
};

// A page of the update host as text. A host that does not have it answers 404 (or 410), or an old host an
// error page naming it.
Page openURL(const QString& address)
{
    const os::HttpResult answer = update_check::FetchPage(address);
    if (answer.notFound()) return {Answer::NotFound, QString::fromUtf8(answer.body), answer.error};
    if (!answer.ok()) return {Answer::None, {}, answer.error};
    return {Answer::Page, QString::fromUtf8(answer.body), {}};
}

bool namesMissingPage(const QString& text)
{
    // At its very first character the text is taken for a release, as before; its field check then refuses it.
    for (const QString& missing : {QStringLiteral("File Not Found"), QStringLiteral("Page Not Found")})
        if (text.indexOf(missing, 0, Qt::CaseInsensitive) > 0) return true;
    return false;
}

// The update site could not be read (no answer, or one that is no version file): logged, and shown only when
// the user asked for the check.
void noConnection(bool silent, const QString& why)
{
    if (!why.isEmpty()) WriteLog(QStringLiteral("Update site not usable: ") + why);
    WriteLog(QStringLiteral("No Internet Connection"));
    gstrMsgText = QStringLiteral("There was a problem accessing the internet update web site.") + CRLF + CRLF +
                  QStringLiteral("Make sure that you have an active internet connection and try again.") + CRLF + CRLF +
                  QStringLiteral("Should the problem persist, please contact Technical Support by going to our web "
                                 "site.") +
                  CRLF;
    if (!silent) gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// The host's installation instructions, then its download page in the web browser.
void manualInstallation(const QString& base, const QList<QString>& fields, short fieldCount)
{
    if (fieldCount >= 3) {
        const Page instructions = openURL(base + fields[3]);
        if (update_check::CheckCancelled()) return;
        if (instructions.kind == Answer::Page && !instructions.text.isEmpty()) {
            WriteLog(QStringLiteral("Upgrade instructions displayed"));
            // Message boxes show their text as plain text: markup from the host is never interpreted.
            gintReturn = static_cast<short>(
                vb::MsgBox(instructions.text + QStringLiteral("We suggest using the following download directory: ") +
                               update_check::UpdatesFolder() + CRLF,
                           vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        }
    }
    const QString page = base + fields[2];
    WriteLog(QStringLiteral("File download initiated: ") + page);
    // Only a web page is opened: the address is made from the settings and the host's answer.
    if (isWebAddress(page))
        ShellOpen(page);
    else
        WriteLog(QStringLiteral("Not a web address, not opened: ") + page);
}

// Error 91 (an object that is not there) is passed over: the check goes on with its next step.
template <typename Step>
void passingOverMissingObjects(Step&& step)
{
    try {
        step();
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errObjectNotSet) throw;
    }
}

void checkForUpdates(bool silent, QWidget* statusWindow)
{
    vb::SetBusyPointer(true);
    passingOverMissingObjects([&] { SetStatusMessage(statusWindow, QStringLiteral("Checking for Program Updates...")); });
    passingOverMissingObjects([] { TestDatabaseStatus(); });

    const QString base = update_check::BaseAddress();
    WriteLog(QStringLiteral("Checking for Program Updates"));
    gstrMsgTitle = gstrTitle + QStringLiteral(" - Checking for Updates");

    const Page versionFile = openURL(base + QStringLiteral("version.txt"));
    if (update_check::CheckCancelled()) {
        WriteLog(QStringLiteral("Update check cancelled"));
        return;
    }
    if (versionFile.kind == Answer::None || (versionFile.kind == Answer::Page && versionFile.text.isEmpty())) {
        noConnection(silent, versionFile.why);
        return;
    }
    if (versionFile.kind == Answer::NotFound || namesMissingPage(versionFile.text)) {
        WriteLog(QStringLiteral("No Updates Available"));
        gstrMsgText = QStringLiteral("There are no program updates available for ") + gstrTitle + QStringLiteral(".") +
                      CRLF + CRLF + QStringLiteral("Please check back another time");
        if (!silent) gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        return;
    }

    const short fieldCount = CountFields(versionFile.text, QStringLiteral("\t"));
    QList<QString> fields(qMax<qsizetype>(8, fieldCount + 1));
    SplitFields(versionFile.text, fields, fieldCount, QStringLiteral("\t"));
    // A line end belongs to the field it ends; it is no part of a version number or of an address.
    for (QString& field : fields) field = field.trimmed();
    const QString newest = fields[1];
    const QString automaticSwitch = fieldCount >= 7 ? fields[7] : QString();

    if (!update_check::IsVersionText(newest)) {
        noConnection(silent, QStringLiteral("the version file names no version number"));
        return;
    }
    if (update_check::CompareVersions(newest, gstrVersion) <= 0) return;

    vb::SetBusyPointer(false);
    WriteLog(QStringLiteral("A new version is available: ") + newest);
    gstrMsgText = QStringLiteral("A new version (V") + newest + QStringLiteral(") ") + QStringLiteral(" of the ") +
                  gstrTitle + QStringLiteral(" has been released.") + CRLF + CRLF +
                  QStringLiteral("This program version is V") + gstrVersion + QStringLiteral(".") + CRLF + CRLF +
                  QStringLiteral("Would you like to download an update for this application now?");
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbQuestion | vb::vbYesNo, gstrMsgTitle));
    if (gintReturn != vb::vbYes) {
        WriteLog(QStringLiteral("Application Update offer declined"));
        return;
    }

    vb::SetBusyPointer(true);
    if (!automaticSwitch.isEmpty() && QFile::exists(gstrAppDir + gstrExeName + QStringLiteral("DB.mdb")))
        passingOverMissingObjects([&] {
            // returns only when the manual installation is to follow
            update_check::DownloadAndStartUpdate(base, newest);
        });
    if (update_check::CheckCancelled()) {
        WriteLog(QStringLiteral("Update check cancelled"));
        return;
    }
    manualInstallation(base, fields, fieldCount);
}

bool g_checkRunning = false; // an update check is under way

} // namespace

bool UpdateCheckRunning() { return g_checkRunning; }

void rtnCheckForUpdates(bool silent)
{
    // Its fetches and message boxes run the window events: the menu key pressed again meanwhile starts no
    // second check inside the first.
    if (g_checkRunning) return;
    g_checkRunning = true;
    const struct Running {
        ~Running() { g_checkRunning = false; }
    } running;
    update_check::ResetCheckCancelled();
    // The status text is set and cleared on the same window: the message boxes of the check change which
    // window is active, or leave none.
    const QPointer<QWidget> statusWindow = vb::Form::activeForm();
    // The check's own messages carry its title; the window's messages after it carry the window's again.
    const QString windowTitle = gstrMsgTitle;
    try {
        checkForUpdates(silent, statusWindow);
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errObjectNotSet) ReportUnexpectedError(Location, e);
    }
    gstrMsgTitle = windowTitle;
    SetStatusMessage(statusWindow, QString());
    vb::SetBusyPointer(false);
}
