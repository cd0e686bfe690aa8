// The shared data connection: the start-up loop that asks until a database opens, the opening itself, and the
// saving of a working connection with the data locations it implies.
#include "data/data.h"

#include "core/core.h"
#include "data/DataWindow.h"
#include "data/frmDatabase.h"
#include "data/modCompact.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/ShowModal.h"
#include "platform/os/UserSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStorageInfo>
#include <QWidget>

QString gstrNetworkDir;

namespace {

// Network file systems as the kernel names them; a database file there is shared like one on a share.
bool onNetworkFileSystem(const QString& path)
{
    QFileInfo info(path);
    QString existing = info.absolutePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing) break;
        existing = up;
    }
    const QByteArray type = QStorageInfo(existing).fileSystemType().toLower();
    static const QList<QByteArray> network = {"nfs", "nfs4", "cifs", "smbfs", "smb3", "ncpfs", "afs", "ceph",
                                              "glusterfs", "fuse.sshfs", "fuse.glusterfs", "davfs", "fuse.davfs2"};
    return network.contains(type);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Text that may be shown: a location or a driver's message never carries a password.
QString shownText(const QString& text)
{
    return MaskPasswords(text);
}

void closeReserveParameters()
{
    try {
        if (!grsReserveParameters.isNothing() && grsReserveParameters.isOpen()) grsReserveParameters.Close();
    } catch (const vb::VBError&) {
    }
    grsReserveParameters = db::Recordset();
}

// A database that can only be read opens for viewing; the user is told so once per database and run.
void noticeReadOnly()
{
    static QSet<QString> noticed;
    if (!gcnData.IsReadOnly() || noticed.contains(gstrConnectionString)) return;
    noticed.insert(gstrConnectionString);
    vb::MsgBox(QStringLiteral("This database can only be read:\r\n") + shownText(gcnData.DatabaseName()) +
                   QStringLiteral("\r\nIts records can be viewed, but changes cannot be saved."),
               vb::vbInformation | vb::vbOKOnly, gstrMsgTitle);
}

// While the opening waits for a database file that another program holds locked, the window in front says so
// in its status bar (the splash window shows its own for the wait), painted anew at every step of the wait.
class BusyWaitNotice {
public:
    ~BusyWaitNotice()
    {
        // The window's own text comes back once the wait is over.
        if (m_panel) m_panel->setText(m_before);
        if (m_shownBar) m_shownBar->hide();
    }
    void operator()(int waitedMs)
    {
        if (!m_told) {
            m_told = true;
            WriteLog(QStringLiteral("Waiting for the database, which another program is using: ") +
                     UnquoteConnectionValue(ParseDBConnect(shownText(gstrConnectionString), QStringLiteral("Data Source="))));
            if (vb::Form* window = frontWindow()) {
                auto* bar = window->find<vb::StatusBar>(QStringLiteral("StatusBar1"));
                if (bar && bar->panel(1)) {
                    if (!bar->isVisible()) {
                        bar->show();
                        m_shownBar = bar;
                    }
                    m_panel = bar->panel(1);
                    m_before = m_panel->text();
                }
            }
        }
        if (!m_panel) return;
        m_panel->setText(QStringLiteral("The database is in use by another program. Waiting %1 s...")
                             .arg((waitedMs + 999) / 1000));
        // Only the window is laid out and painted: no other event runs while the connection is half open (a
        // timer's status check or a click would use it).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QWidget* window = m_panel->window()) window->repaint();
    }

private:
    static vb::Form* frontWindow()
    {
        if (vb::Form* active = vb::Form::activeForm()) return active;
        const QList<vb::Form*> forms = vb::Form::loadedForms();
        for (auto i = forms.size() - 1; i >= 0; --i)
            if (forms[i]->isVisible()) return forms[i];
        return nullptr;
    }

    bool m_told = false;
    QPointer<vb::StatusBar> m_shownBar;
    QPointer<vb::StatusPanel> m_panel;
    QString m_before;
};

// A compaction cut off (a kill, a power cut) leaves its working copy, as large as the database, beside it.
void removeCompactionLeftovers()
{
    if (glngProviderID != ProviderJet351 && glngProviderID != ProviderJet40) return;
    const QString file = UnquoteConnectionValue(ParseDBConnect(gstrConnectionString, QStringLiteral("Data Source=")));
    for (const QString& removed : compaction::RemoveLeftovers(file))
        WriteLog(QStringLiteral("Removed what an interrupted compaction left: ") + removed);
}

} // namespace

bool IsNetworkLocation(const QString& path)
{
    return path.startsWith(QStringLiteral("//")) || (QDir::isAbsolutePath(path) && onNetworkFileSystem(path));
}

bool SameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) return a == b;
    const auto canonical = [](const QString& p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(p) : c;
    };
    return canonical(a) == canonical(b);
}

short rtnOpenNetworkDatabase()
{
    try {
        WriteLog(QStringLiteral("Opening Network Database..."));
        for (;;) {
            if (!gstrDataDir.isEmpty()) {
                if (OpenDataConnection() == 0) break;
                if (!gstrConnectionString.isEmpty())
                    vb::MsgBox(QStringLiteral("Network Database is not available\r\n"
                                              "Please supply the database connection information"),
                               vb::vbCritical | vb::vbOKOnly, gstrMsgTitle);
            }
            ShowConfigureDatabase();
            if (gstrDataDir.isEmpty()) {
                gintReturn = short(vb::MsgBox(QStringLiteral("You have not selected a database location\r\n"
                                                             "Respond 'OK' to try again or 'CANCEL' to exit program"),
                                              vb::vbOKCancel | vb::vbQuestion, gstrMsgTitle));
                if (gintReturn == vb::vbCancel) TerminatedByUser(TerminateProgram);
            }
        }
        SaveINIValues();
        if (!SameFolder(gstrDataDir, WritableFolder())) TestDatabaseStatus();
        return 0;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("modOpenControlDB:rtnOpenNetworkDatabase"), e);
    }
}

void SetDatabaseLabels(const QString& kind, const QString& location)
{
    LoadDataWindow().ShowDatabaseLabels(kind, MaskPasswords(location));
}

void ShowConfigureDatabase()
{
    // On the heap: the fatal-error report unloads every loaded window, this one included.
    QPointer<frmDatabase> window = new frmDatabase;
    const struct Release {
        QPointer<frmDatabase>& window;
        ~Release() { delete window.data(); }
    } release{window};
    vb::ShowModal(window);
}

long OpenDataConnection()
{
    SetDataConnectionCloser(CloseDataConnection);
    try {
        SetSQLGlobals();
        // The previous connection and its recordset are closed first: on a shared file they hold locks.
        closeReserveParameters();
        CloseDataConnection();
        removeCompactionLeftovers();
        gcnData = db::Connection::New();
        gcnData.setConnectionTimeout(30);
        ShowDatabaseWaits();
        {
            // The notice goes with the wait, before any message about the opening.
            const struct Wait {
                Wait()
                {
                    auto notice = std::make_shared<BusyWaitNotice>();
                    db::SetBusyWaitHandler(gcnData, [notice](int waitedMs) { (*notice)(waitedMs); });
                }
                ~Wait() { db::SetBusyWaitHandler(gcnData, nullptr); }
            } wait;
            gcnData.Open(gstrConnectionString);
        }
        // The report tables are private to a connection: those of the previous one (before a compaction or
        // another database) are gone, so the next report prepares its data again.
        gblnRegenerate = true;
        ReadDatabaseVersion();
        VerifyDatabase();
        // A rollover on a server cut off by a kill leaves its working tables: finished or dropped here.
        FinishCutOffPerYearTables(gcnData);
        grsReserveParameters = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM ReserveParameters"));
        // The first opening loads the main window, whose load reads the selected association's records. A
        // window loaded earlier still shows the previous recordsets, so it reads them again.
        DataWindow* loaded = LoadedDataWindow();
        SetDatabaseLabels(QStringLiteral("Server Database Location:"), shownText(gstrDataDir));
        if (loaded) loaded->ReloadRecords();
        noticeReadOnly();
        return 0;
    } catch (const vb::VBError& e) {
        gstrMsgText = shownText(e.description()) + QStringLiteral("\r\n") +
                      QStringLiteral("Respond 'OK' to try again, or 'CANCEL' to exit program");
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbOKCancel | vb::vbExclamation, gstrMsgTitle));
        if (gintReturn == vb::vbCancel) TerminatedByUser(TerminateProgram);
        // A failure is never reported as 0, which would read as success.
        return e.number() != 0 ? e.number() : long(vb::errInvalidCall);
    }
}

void ReadDatabaseVersion()
{
    try {
        db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("INIFile"));
        rs.MoveFirst();
        const QVariant version = rs.value(QStringLiteral("Version"));
        if (!version.isNull()) gstrDBVersion = version.toString();
        rs.Close();
    } catch (const vb::VBError&) {
        // The version stays as it was.
    }
}

void CloseDataConnection()
{
    try {
        if (!gcnData.isNothing()) gcnData.Close();
    } catch (const vb::VBError&) {
    }
    gcnData = db::Connection();
}

void SaveINIValues()
{
    try {
        gINI.dbConnect = gstrConnectionString;
        gINI.ProviderIndex = std::int16_t(glngProviderID);
        gintReturn = rtnSaveINIData(INISaveConnection, 0);
        SetSQLGlobals();

        // Locations are read from the string with its passwords masked, so that a password that happens to
        // hold "Server=" or "Data Source=" never becomes a location or a label.
        const QString cs = shownText(gstrConnectionString);
        QString kind = QStringLiteral("Using Network Database");
        QString v = UnquoteConnectionValue(ParseDBConnect(cs, QStringLiteral("Server=")));
        if (!v.isEmpty()) {
            gstrNetworkDir = v;
        } else {
            v = UnquoteConnectionValue(ParseDBConnect(cs, QStringLiteral("Data Source=")));
            if (IsNetworkLocation(v)) {
                gstrNetworkDir = folderOf(v);
            } else if (QDir::isAbsolutePath(v)) {
                gstrDataDir = folderOf(v);
                kind = QStringLiteral("Using Local Database");
            } else {
                gstrNetworkDir = v;
            }
        }
        // Shown as it is: on this system a path in other letters names another file.
        SetDatabaseLabels(kind, v);
        WriteRegistryKeys(gstrExeName, QStringLiteral("Directories"));
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("SaveINIValues"), e);
    }
}

void WriteRegistryKeys(const QString& application, const QString& section)
{
    try {
        const std::pair<const char*, const QString*> keys[] = {
            {"ADIR", &gstrDataDir}, {"DDIR", &gstrAppDir}, {"NDIR", &gstrNetworkDir}};
        QList<std::pair<QString, QString>> changed;
        for (const auto& [key, value] : keys) {
            const QString stored = os::GetSetting(application, section, QString::fromLatin1(key));
            if (!value->isEmpty() && *value != stored) changed.append({QString::fromLatin1(key), *value});
        }
        // The changed keys go to the disk in one write; a store that cannot be written keeps its old values.
        os::SaveSettings(application, section, changed);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("WriteRegistryKeys"), e);
    }
}
