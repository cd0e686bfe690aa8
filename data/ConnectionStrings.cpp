// Choosing and building the data database's connection: per provider, and the default database of an
// installation that offers only the local file.
#include "data/data.h"

#include "core/core.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QFileInfo>

long BuildConnectionString(long providerCode, QString& dataSource, const QString& password, const QString& server,
                           const QString& loginID, bool noSave, const ServerCertificateCheck& check)
{
    // A read-only installation's default database is the user's copy of it.
    if (providerCode == ProviderJet351 || providerCode == ProviderJet40) dataSource = RedirectShippedFile(dataSource);
    const QString driver = providerCode == ProviderMySQL ? GetProviderName(ProviderMySQL) : QString();
    gstrConnectionString = ConnectionStringFor(providerCode, dataSource, password, server, loginID, driver, check);
    if (providerCode == ProviderOracle) dataSource = server;
    const long result = OpenDataConnection();
    // Stored only once it has opened: a failed attempt must not become the next start's connection.
    if (result == 0 && !noSave) {
        gINI.ProviderIndex = std::int16_t(providerCode);
        gINI.dbConnect = gstrConnectionString;
        gintReturn = rtnSaveINIData(INISaveConnection, 0);
    }
    return result;
}

QString GetProviderName(long providerCode)
{
    db::Recordset rs;
    try {
        rs = gdbControl.OpenRecordset(QStringLiteral("SELECT ProviderName FROM DataProviders WHERE ID = ?"),
                                      {QVariant::fromValue<qlonglong>(providerCode)});
        const QString name = rs.value(QStringLiteral("ProviderName")).toString();
        rs.Close();
        return name;
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) ReportUnexpectedError(QStringLiteral("GetProviderName"), e);
    }
    try {
        if (!rs.isNothing() && rs.isOpen()) rs.Close();
    } catch (const vb::VBError&) {
    }
    return {};
}

void GetDefaultDatabase()
{
    try {
        db::Recordset rs =
            gdbControl.OpenRecordset(QStringLiteral("SELECT ID FROM DataProviders WHERE IsSupported = True"));
        rs.MoveLast();
        const long count = rs.RecordCount();
        const long id = rs.value(QStringLiteral("ID")).toInt();
        rs.Close();
        if (count != 1 || (id != ProviderJet351 && id != ProviderJet40)) return;
        QString file = WritableCopy(QStringLiteral("ReserveDB.mdb"));
        if (!QFileInfo::exists(file)) return;
        if (BuildConnectionString(id, file, gstrDBPassword, QString(), QString(), false) == 0) {
            glngProviderID = std::int32_t(id);
            gINI.ProviderIndex = std::int16_t(id);
            gINI.dbConnect = gstrConnectionString;
            gintReturn = rtnSaveINIData(INISaveConnection, 0);
        }
    } catch (const vb::VBError& e) {
        // No supported provider at all: nothing is chosen and the start-up asks.
        if (e.number() == vb::errNoCurrentRecord) return;
        ReportUnexpectedError(QStringLiteral("GetDefaultDatabase"), e);
    }
}

void SetSQLGlobals()
{
    const short dialect = DetectSQLDialect(gstrConnectionString);
    if (dialect == 0) {
        // A provider this program does not know is a configuration error.
        ReportUnexpectedError(QStringLiteral("SetSQLGlobals"),
                              vb::VBError(vb::errInvalidCall,
                                          QStringLiteral("Unknown database provider: ") +
                                              MaskPasswords(gstrConnectionString)));
    }
    gintSQLDialect = dialect;
    gvarSQLWildcard = QStringLiteral("%");
}
