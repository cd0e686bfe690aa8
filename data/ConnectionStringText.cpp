// The text of connection strings: building one per provider and reading single values back.
#include "data/data.h"

#include "core/core.h"
#include "platform/db/ConnectionString.h"

#include <QFileInfo>

#include <utility>

QString UnquoteConnectionValue(const QString& value)
{
    for (const auto& [open, close] : {std::pair{u'{', u'}'}, std::pair{u'"', u'"'}}) {
        if (value.size() < 2 || !value.startsWith(open) || !value.endsWith(close)) continue;
        QString inner = value.mid(1, value.size() - 2);
        inner.replace(QString(2, close), QString(close));
        return inner;
    }
    return value;
}

QString ConnectionStringFor(long providerCode, const QString& dataSource, const QString& password,
                            const QString& server, const QString& loginID, const QString& driverName,
                            const ServerCertificateCheck& check)
{
    // A typed value must not add or end pairs: one holding ";", a brace or a quote is quoted in the string's
    // own form (braces for ODBC, double quotes for the OLE DB providers), which reads back as one value.
    const bool odbc = providerCode == ProviderSQLServer || providerCode == ProviderMySQL;
    const QString source = db::QuoteConnectionValue(dataSource, odbc);
    const QString pwd = db::QuoteConnectionValue(password, odbc);
    const QString srv = db::QuoteConnectionValue(server, odbc);
    const QString uid = db::QuoteConnectionValue(loginID, odbc);
    auto jet = [&](const QString& version) {
        QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.") + version +
                    QStringLiteral(";Persist Security Info=False;Data Source=") + source;
        if (!password.isEmpty()) s += QStringLiteral(";JET OLEDB:Database Password=") + pwd;
        return s + QStringLiteral(";Mode=ReadWrite");
    };
    switch (providerCode) {
    case ProviderJet351:
        return jet(QStringLiteral("3.51"));
    case ProviderJet40:
        return jet(QStringLiteral("4.0"));
    case ProviderSQLServer:
        return QStringLiteral("UID=") + uid + QStringLiteral(";PWD=") + pwd +
               QStringLiteral(";DRIVER={SQL Server};SERVER=") + srv + QStringLiteral(";DATABASE=") + source +
               u';';
    case ProviderOracle:
        return QStringLiteral("Provider=MSDAORA.1;Password=") + pwd + QStringLiteral(";User ID=") + uid +
               QStringLiteral(";Data Source=") + srv + QStringLiteral(";Persist Security Info=True");
    case ProviderMySQL:
        return QStringLiteral("DRIVER=") + driverName + QStringLiteral(";SERVER=") + srv +
               QStringLiteral(";DATABASE=") + source + QStringLiteral(";UID=") + uid + QStringLiteral(";PWD=") +
               pwd + QStringLiteral(";OPTION=165932") +
               (check.verify || !check.authorityFile.isEmpty() ? QStringLiteral(";SSLVERIFY=1") : QString()) +
               (check.authorityFile.isEmpty() ? QString()
                                              : QStringLiteral(";SSLCA=") + db::QuoteConnectionValue(check.authorityFile, true));
    default:
        return {};
    }
}

ServerCertificateCheck CertificateCheckOf(const QString& connectionString)
{
    ServerCertificateCheck check;
    // Whole keys only: a password or a path holding "SSLCA=" is no key.
    check.authorityFile = db::ConnectionStringValue(connectionString, QStringLiteral("SSLCA"));
    check.verify = db::ConnectionStringFlag(connectionString, QStringLiteral("SSLVERIFY")) || !check.authorityFile.isEmpty();
    return check;
}

QString ParseDBConnect(const QString& connectionString, const QString& key)
{
    // The first occurrence anywhere counts, without regard to case or to key boundaries; the value runs
    // past its quoting to the next ";".
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    const qsizetype from = at + key.size();
    return connectionString.mid(from, db::ConnectionValueEnd(connectionString, from) - from);
}

QString MaskPasswords(const QString& text)
{
    return db::MaskConnectionPasswords(text, QStringLiteral("****"));
}

namespace {

QString canonicalFolder(const QString& folder)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty() && !canonical.endsWith(QLatin1Char('/'))) canonical += QLatin1Char('/');
    return canonical;
}

// A program folder copied with its control database keeps the connection stored in the original: one naming
// that folder's own default database. The copy opens its own default database instead, so that two copies never
// quietly share one file; a database anywhere else (a shared folder, a server) stays as stored.
QString OwnDefaultDatabase(const QString& file)
{
    const QFileInfo named(file);
    const QString name = QStringLiteral("ReserveDB.mdb");
    if (file.isEmpty() || named.fileName() != name) return file;
    const QString folder = canonicalFolder(named.absolutePath());
    const QString mine = canonicalFolder(gstrAppDir);
    if (folder.isEmpty() || mine.isEmpty() || folder == mine) return file;
    const bool programFolder = QFileInfo(folder + gstrExeName).isFile() &&
                               QFileInfo(folder + gstrExeName + QStringLiteral(".CFG")).isFile();
    if (!programFolder || !QFileInfo(gstrAppDir + name).isFile()) return file;
    WriteLog(QStringLiteral("The stored database '") + file + QStringLiteral("' belongs to the program folder '") +
             folder + QStringLiteral("'; this program folder's own '") + gstrAppDir + name + QStringLiteral("' is opened"));
    return gstrAppDir + name;
}

} // namespace

QString RedirectDataSource(const QString& connectionString)
{
    if (!connectionString.contains(QLatin1String("Provider=Microsoft.Jet."), Qt::CaseInsensitive))
        return connectionString;
    const QString key = QStringLiteral("Data Source=");
    const QString stored = ParseDBConnect(connectionString, key);
    const QString file = UnquoteConnectionValue(stored);
    const QString redirected = RedirectShippedFile(OwnDefaultDatabase(file));
    if (stored.isEmpty() || redirected == file) return connectionString;
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive) + key.size();
    QString result = connectionString;
    result.replace(at, stored.size(), db::QuoteConnectionValue(redirected, false));
    return result;
}
