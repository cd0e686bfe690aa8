// The text of connection strings: building one per provider and reading single values back.
#include "data/data.h"

QString QuoteConnectionValue(const QString& value)
{
    // A typed value must not add or end pairs: one holding ";" or starting with "{" is brace-quoted, with
    // "}" doubled inside, which both the ODBC form and the data-access layer read back as one value.
    if (!value.contains(u';') && !value.startsWith(u'{')) return value;
    QString inner = value;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QString UnquoteConnectionValue(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(u'{') || !value.endsWith(u'}')) return value;
    QString inner = value.mid(1, value.size() - 2);
    inner.replace(QStringLiteral("}}"), QStringLiteral("}"));
    return inner;
}

QString ConnectionStringFor(long providerCode, const QString& dataSource, const QString& password,
                            const QString& server, const QString& loginID, const QString& driverName)
{
    const QString source = QuoteConnectionValue(dataSource);
    const QString pwd = QuoteConnectionValue(password);
    const QString srv = QuoteConnectionValue(server);
    const QString uid = QuoteConnectionValue(loginID);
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
               pwd + QStringLiteral(";OPTION=165932");
    default:
        return {};
    }
}

QString ParseDBConnect(const QString& connectionString, const QString& key)
{
    // The first occurrence anywhere counts, without regard to case or to key boundaries.
    const qsizetype at = connectionString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    const qsizetype from = at + key.size();
    qsizetype scan = from;
    if (scan < connectionString.size() && connectionString[scan] == u'{') {
        // A brace-quoted value runs to its closing brace ("}}" is a brace inside it).
        qsizetype j = scan + 1;
        scan = connectionString.size();
        while (j < connectionString.size()) {
            if (connectionString[j] == u'}') {
                if (j + 1 < connectionString.size() && connectionString[j + 1] == u'}') { j += 2; continue; }
                scan = j + 1;
                break;
            }
            ++j;
        }
    }
    const qsizetype end = connectionString.indexOf(u';', scan);
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}
