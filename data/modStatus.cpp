// The back-end status check of a shared data database: the release the database expects against this
// program's own, the notices that log the user off, a database in use or gone, and the data-access components.
#include "platform/os/FileModes.h"
#include "data/data.h"

#include "core/core.h"
#include "data/DataWindow.h"
#include "data/frmDatabase.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/ComponentVersions.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

QString gstrUpdateAppDir;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The main window's timer keeps firing inside the check's own modal windows (the logoff warning, the Configure
// Database window), and a tick there would start a second check and stack a second warning. So the timer is
// stopped while a check runs, and a check started meanwhile by any caller returns at once.
class CheckInProgress {
public:
    CheckInProgress()
    {
        if (s_running) {
            m_nested = true;
            return;
        }
        s_running = true;
        for (vb::Form* form : vb::Form::loadedForms()) {
            if (form->objectName() != QLatin1String("MainMenu")) continue;
            QTimer* timer = form->find<QTimer>(QStringLiteral("Timer1"));
            if (timer && timer->isActive()) {
                m_timer = timer;
                timer->stop();
            }
        }
    }
    ~CheckInProgress()
    {
        if (m_nested) return;
        s_running = false;
        if (m_timer) m_timer->start();
    }
    CheckInProgress(const CheckInProgress&) = delete;
    CheckInProgress& operator=(const CheckInProgress&) = delete;
    bool nested() const { return m_nested; }

private:
    static inline bool s_running = false;
    bool m_nested = false;
    QPointer<QTimer> m_timer;
};

// A database is being chosen in the Configure Database window: its opening loads the main window, whose load
// runs the update check and with it this check, while the window is still open.
bool choosingDatabase()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (qobject_cast<frmDatabase*>(form) && form->isVisible()) return true;
    return false;
}

bool networkDatabaseChecked()
{
    return LoadDataWindow().NetworkDatabaseChecked();
}

// The data layer quotes the statement at the end of some error texts; the words the check looks for in an
// error text ("INIFile", "ProgramName") are those of the error itself, not of the statement.
QString errorTextOnly(const QString& description)
{
    const qsizetype statement = description.indexOf(QLatin1String(" (in: "));
    return statement < 0 ? description : description.left(statement);
}

bool inUseError(long number)
{
    switch (number) {
    case 3051: // the database file is opened exclusively by another user
    case 3000:
    case 3261: // table locked by another user
    case 75:
    case db::errTableInUse: // the back end's lock: a locked file, a lock wait on the server
        return true;
    default:
        return false;
    }
}

bool notAvailableError(long number)
{
    switch (number) {
    case 3024:
    case 3044:
    case vb::errObjectNotSet:
    case db::errProviderFailure:   // the file cannot be used any more, or the server went away
    case db::errConnectionNotOpen:
        return true;
    default:
        return false;
    }
}

// The check makes sure of the Updates folder only where the program looks for updates by itself. With the
// automatic check off (as a distribution ships it) no start makes the folder; an update asked for makes it when
// it downloads.
void makeSureOfUpdatesFolder()
{
    if (!gINI.Opt3) return;
    QString folder;
    GetUpdateFolder(folder);
}

void localDatabasePath()
{
    ShowConfigureDatabase();
    SaveINIValues();
    LoadDataWindow().ShowWindow();
    gintReturn = 0;
}

} // namespace

ReleaseParts SplitRelease(const QString& text)
{
    // Each piece by its leading number, rounded halves to even; a piece beyond 16 bits overflows.
    const auto part = [](const QString& piece) { return vb::CInt(vb::Val(piece)); };
    ReleaseParts r;
    const qsizetype p1 = text.indexOf(u'.');
    if (p1 < 0) {
        r.major = part(text);
        return r;
    }
    r.major = part(text.left(p1));
    const qsizetype p2 = text.indexOf(u'.', p1 + 1);
    if (p2 < 0) {
        r.minor = part(text.mid(p1 + 1));
        return r;
    }
    r.minor = part(text.mid(p1 + 1, p2 - p1 - 1));
    const qsizetype p3 = text.indexOf(u'.', p2 + 1);
    r.revision = part(p3 < 0 ? text.mid(p2 + 1) : text.mid(p2 + 1, p3 - p2 - 1));
    return r;
}

void GetUpdateFolder(QString& folder)
{
    try {
        if (!folder.isEmpty()) return;
        folder = UpdatesFolder();
        if (QFileInfo(folder).isDir()) return;
        WriteLog(QStringLiteral("Creating Update Folder: ") + folder);
        os::MakeFolders(folder);
    } catch (...) {
        // A folder that cannot be made is not reported.
    }
}

bool ValidateMDACVersion()
{
    try {
        const QString installed = os::DataAccessComponentsVersion();
        if (installed.isEmpty()) {
            WriteLog(QStringLiteral("Unable to verify the data-access components version"));
            return true;
        }
        const QString required = gINI.MDACVersion;
        if (installed.startsWith(required)) return true;
        gstrMsgText = QStringLiteral("An incorrect version of the data-access components is installed on this "
                                     "machine.") +
                      CRLF + CRLF + QStringLiteral("Data-access components version '") + required +
                      QStringLiteral("' is required for this application ") + QStringLiteral("but version '") +
                      installed + QStringLiteral("' is installed.") + CRLF + CRLF +
                      QStringLiteral("Please contact Technical Support to have the correct version of ") +
                      QStringLiteral("the data-access components installed, or install a version of this "
                                     "application that is ") +
                      QStringLiteral("compatible with the installed version of the data-access components.");
        vb::MsgBox(gstrMsgText, vb::vbCritical | vb::vbOKOnly, gstrMsgTitle);
        WriteLog(gstrMsgText);
        return false;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("ValidateMDACVersion"), e);
    }
}

void TestDatabaseStatus()
{
    // The start-up checks the chosen database once the window has closed; a check now would stack its warning,
    // and after "Use Local DB" a second Configure Database window, on the window still open.
    if (choosingDatabase()) return;
    CheckInProgress check;
    if (check.nested()) return;
    // A server that went away for a while is no database that is gone: the connection is opened again, and
    // while the server is still away the check waits for its next turn (the user's next step says why).
    if (gcnData && !gcnData.Ping()) {
        try {
            ReopenLostDataConnection();
        } catch (const vb::VBError& e) {
            WriteLog(QStringLiteral("Testing Database Status put off, the server is away: ") + e.description());
            return;
        }
    }

    enum Step { Begin, Query, ReadVersion, ReadUpdateDir, UpdateFolder, Compare, Done };
    int step = Begin;
    bool onlyThisProgram = true;
    db::Recordset rs;
    while (step != Done) {
        try {
            switch (step) {
            case Begin:
                WriteLog(QStringLiteral("Testing Database Status..."));
                gintReturn = 0;
                onlyThisProgram = gintSQLDialect != SQLDialectJet;
                break;
            case Query: {
                // The program's name is bound, never spliced into the statement.
                QString sql = QStringLiteral("SELECT * FROM INIFile ");
                QVariantList params;
                if (onlyThisProgram) {
                    sql += QStringLiteral("WHERE ProgramName = ?");
                    params << gstrExeName;
                }
                rs = gcnData.OpenRecordset(CleanSQL(sql), params);
                rs.MoveFirst();
                break;
            }
            case ReadVersion: {
                const QVariant version = rs.value(QStringLiteral("Version"));
                if (version.isNull()) vb::Raise(vb::errInvalidUseOfNull);
                gstrDBVersion = version.toString();
                break;
            }
            case ReadUpdateDir: {
                gstrUpdateAppDir.clear();
                const QVariant folder = rs.value(QStringLiteral("UpdateAppDir"));
                if (folder.isNull()) vb::Raise(vb::errInvalidUseOfNull);
                gstrUpdateAppDir = folder.toString();
                break;
            }
            case UpdateFolder: {
                makeSureOfUpdatesFolder();
                rs.Close();
                break;
            }
            case Compare: {
                const ReleaseParts database = SplitRelease(gstrDBVersion);
                const ReleaseParts program = SplitRelease(gstrVersion);
                const bool older = database.major < program.major ||
                                   (database.major == program.major && database.minor < program.minor);
                const bool newerMajor = database.major > program.major;
                const bool newerMinor = !newerMajor && database.minor > program.minor;
                const bool newerRevision = !newerMajor && !newerMinor && database.revision > program.revision;
                if (older) {
                    gstrMsgText = QStringLiteral("Maintenance is currently being performed on the") +
                                  (networkDatabaseChecked() ? QStringLiteral(" Network Database.")
                                                            : QStringLiteral(" Database.")) +
                                  CRLF + CRLF + QStringLiteral("Please try again later.  If you continue to experience ") +
                                  QStringLiteral("problems, please contact Information Services.") + CRLF + CRLF;
                    ShowLogoffWarning();
                    if (gintReturn >= 0) vb::EndProgram(0);
                    localDatabasePath();
                } else if (newerMajor || newerMinor || newerRevision) {
                    gstrMsgText = QStringLiteral("A new version (V") + gstrDBVersion + QStringLiteral(") ") +
                                  QStringLiteral(" of the ") + gstrTitle + QStringLiteral(" has been released.") +
                                  CRLF + CRLF + QStringLiteral("This program version is V") + gstrVersion +
                                  QStringLiteral(".") + CRLF + CRLF;
                    ShowLogoffWarning();
                    if (gintReturn >= 0) {
                        // The warning ends the program itself unless the user switched databases; this step
                        // is kept for a warning that returns otherwise.
                        UpdateApplication(newerMajor || newerMinor);
                        vb::EndProgram(0);
                    }
                    localDatabasePath();
                } else if (!ValidateMDACVersion()) {
                    ShowLogoffWarning();
                    if (gintReturn >= 0) vb::EndProgram(0);
                    localDatabasePath();
                }
                break;
            }
            default:
                break;
            }
            ++step;
        } catch (const vb::VBError& e) {
            const QString text = errorTextOnly(e.description());
            const long number = e.number();
            // A missing program table ends the check quietly. A lock or a lost database names the table in
            // its text too, and must still be told to the user.
            if (!inUseError(number) && !notAvailableError(number) &&
                text.contains(QLatin1String("INIFile"), Qt::CaseInsensitive)) {
                gstrUpdateAppDir.clear();
                makeSureOfUpdatesFolder();
                return;
            }
            if (step == Query && onlyThisProgram && text.contains(QLatin1String("ProgramName"), Qt::CaseInsensitive)) {
                onlyThisProgram = false;
                continue;
            }
            // A release number beyond 16 bits (another copy may have written it) is not compared.
            if (number == db::errItemNotFound || number == db::errInvalidUseOfNull || number == db::errObjectClosed ||
                (step == Compare && number == vb::errOverflow)) {
                ++step;
                continue;
            }
            if (inUseError(number)) {
                gstrMsgText = QStringLiteral("Database currently in use by someone else.  ") +
                              QStringLiteral("Please try again later.");
                vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
                vb::EndProgram(0);
            }
            if (notAvailableError(number)) {
                gstrMsgText = QStringLiteral("Database not currently available.  ") + CRLF + QStringLiteral("Your ") +
                              gstrExeName + QStringLiteral(" Registry settings may be incorrect.  Please verify ") +
                              QStringLiteral("that the proper directory is specified for the Back End database.");
                vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
                vb::EndProgram(0);
            }
            ReportUnexpectedError(QStringLiteral("TestDatabaseStatus"), e);
        }
    }
}
