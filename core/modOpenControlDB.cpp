// Opening the control database at start-up (and again after the logoff warning's "Use Local DB") and reading
// the settings row into gINI and the program-wide copies.
#include "core/core.h"
#include "core/modOpenControlDBCredentials.h"
#include "core/modOpenControlDBKeys.h"
#include "data/data.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/os/FileSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Location = QStringLiteral("OpenControlDatabase");

// The installation settings file beside the program, written by the build with the control database:
// the control database's password and the defaults of web link 2.
QString installationSetting(const QString& key)
{
    const QString path = gstrAppDir + gstrExeName + QStringLiteral(".ini");
    // Unread, the file would give an empty password, and the user a misleading "Not a valid password".
    QFile file(path);
    // A FIFO or device there would hold the start in the settings reader.
    if (file.exists() && (!os::IsRegularFile(path) || !os::OpenRegularForReading(file)))
        vb::Raise(75, QStringLiteral("The installation settings file '%1' cannot be read (%2); it must be "
                                     "readable by every user of the program.")
                          .arg(path, file.errorString()));
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(key).toString();
}

bool isSkippedWhenClosing(long number)
{
    return number == vb::errObjectNotSet || number == 3420;
}

// Reads one key of the settings row into gINI; a key it skips leaves its member as it was.
void readKey(db::Recordset& rs, const ini_keys::Key& key)
{
    QVariant value;
    if (gblnINIFileMode) {
        try {
            value = rs.value(QLatin1String(key.name));
        } catch (const vb::VBError& e) {
            if (e.number() == vb::errItemNotFound && key.position >= ini_keys::FirstOptionalPosition)
                return;
            throw;
        }
        if (value.isNull())
            return;
        ini_keys::setMember(gINI, key, value);
        return;
    }
    value = rs.value(key.position);
    if (value.isNull())
        return;
    const QString stored = value.toString();
    if (key.readOnlyWhenNotEmpty && stored.isEmpty())
        return;
    ini_keys::setMember(gINI, key, ScrambleText(stored, 1, 1));
}

} // namespace

void LoadINIFileArrays()
{
    try {
        gstrINIKey.fill(QString());
        gintINIKeyType.fill(0);
        for (const ini_keys::Key& key : ini_keys::Keys) {
            gstrINIKey.at(key.position) = QLatin1String(key.name);
            gintINIKeyType.at(key.position) = key.type;
        }
    } catch (const std::exception&) {
        ReportUnexpectedError(QStringLiteral("modOpenControlDB:LoadINIFileArrays"));
    }
}

QVariant OpenControlDatabase()
{
    try {
        WriteLog(QStringLiteral("Opening Control Database"));
        LoadINIFileArrays();
        gstrMsgTitle = gstrTitle + QStringLiteral(" - Initialization");

        // In the user's data folder the shipped control database is copied there at the first start.
        gstrControlDBFile = WritableCopy(gstrExeName + QStringLiteral(".CFG"));
        if (!QFileInfo::exists(gstrControlDBFile))
            gstrControlDBFile = WritableCopy(gstrExeName + QStringLiteral(".mdb"));

        const QString password = installationSetting(QStringLiteral("ControlDatabase/Password"));
        gcnControl = db::Connection::New();
        gcnControl.setConnectionTimeout(30);
        try {
            gcnControl.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") +
                            QStringLiteral("Persist Security Info=False;") + QStringLiteral("Data Source=") +
                            gstrControlDBFile + QStringLiteral(";") + QStringLiteral("JET OLEDB:Database Password=") +
                            password + QStringLiteral(";") + QStringLiteral("Mode=ReadWrite;"));
        } catch (const vb::VBError& e) {
            // The file held by a copy that is still starting: hand over to it.
            if (e.number() == db::errProviderFailure)
                ActivatePrevInstance();
            throw;
        }

        try {
            gdbControl.Close();
        } catch (const vb::VBError& e) {
            if (!isSkippedWhenClosing(e.number()))
                throw;
        }
        gdbControl = gcnControl;
        SetDatabaseCloser(QStringLiteral("gdbControl"), [] {
            if (!gdbControl.isNothing())
                gdbControl.Close();
        });

        db::Recordset rs;
        try {
            rs = gdbControl.OpenRecordset(QStringLiteral("INI"));
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errInputTableNotFound ||
                !e.description().contains(QLatin1String("'INI'"), Qt::CaseInsensitive))
                throw;
            gblnINIFileMode = true;
        }
        if (gblnINIFileMode)
            rs = gdbControl.OpenRecordset(QStringLiteral("INIFile"));

        glngProviderID = -1;
        rs.MoveFirst();
        for (const ini_keys::Key& key : ini_keys::Keys)
            readKey(rs, key);
        rs.Close();

        gstrDBVersion = gINI.Version;
        gstrWebSite1 = gINI.Website;
        gstrWebName1 = gINI.WebName;
        gstrWebSite2 = gINI.WebSite2;
        gstrWebName2 = gINI.WebName2;
        gstrTechSupportEmail = gINI.TechSupportEmail;
        if (gstrWebSite2.isEmpty()) {
            gstrWebSite2 = installationSetting(QStringLiteral("WebLink2/Address"));
            gstrWebName2 = installationSetting(QStringLiteral("WebLink2/Caption"));
        }

        gstrDataDir.clear();
        if (!gINI.dbConnect.isEmpty()) {
            // The row keeps a server connection without its password; the user's credentials file has it.
            gINI.dbConnect = RedirectDataSource(MergeConnectionPassword(gINI.ProviderIndex, gINI.dbConnect));
            gstrConnectionString = gINI.dbConnect;
            glngProviderID = gINI.ProviderIndex;
        } else {
            gstrConnectionString.clear();
            GetDefaultDatabase();
        }

        // A location that needed quoting in the string is the location itself, without its quotes.
        const QString dataSource =
            UnquoteConnectionValue(ParseDBConnect(gstrConnectionString, QStringLiteral("Data Source=")));
        if (!dataSource.isEmpty())
            gstrDataDir = dataSource;
        const QString database =
            UnquoteConnectionValue(ParseDBConnect(gstrConnectionString, QStringLiteral("database=")));
        if (!database.isEmpty())
            gstrDataDir = database;

        SetSQLGlobals();
        WriteLog(QStringLiteral("Control Database Opened Successfully"));
        return 0;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(Location, e);
    } catch (const std::exception&) {
        ReportUnexpectedError(Location);
    }
}
