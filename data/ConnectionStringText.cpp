// The text of connection strings: building one per provider and reading single values back.
#include "data/data.h"

#include "platform/db/ConnectionString.h"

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
                            const QString& server, const QString& loginID, const QString& driverName)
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
    if (scan < connectionString.size() && (connectionString[scan] == u'{' || connectionString[scan] == u'"')) {
        // A quoted value runs to its closing brace or quote (doubled, it stands for itself inside).
        const QChar close = connectionString[scan] == u'{' ? u'}' : u'"';
        qsizetype j = scan + 1;
        scan = connectionString.size();
        while (j < connectionString.size()) {
            if (connectionString[j] == close) {
                if (j + 1 < connectionString.size() && connectionString[j + 1] == close) { j += 2; continue; }
                scan = j + 1;
                break;
            }
            ++j;
        }
    }
    const qsizetype end = connectionString.indexOf(u';', scan);
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}

QString MaskPasswords(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // The next "pwd=" or "password=" key, whichever comes first.
        qsizetype at = -1, keyLength = 0;
        for (const QString& key : {QStringLiteral("pwd="), QStringLiteral("password=")}) {
            const qsizetype k = text.indexOf(key, i, Qt::CaseInsensitive);
            if (k >= 0 && (at < 0 || k < at)) { at = k; keyLength = key.size(); }
        }
        if (at < 0) break;
        const qsizetype from = at + keyLength;
        out += text.mid(i, from - i);
        // The value ends at the next ";" after its quoting, as ParseDBConnect reads it.
        const QString value = ParseDBConnect(text.mid(at), text.mid(at, keyLength));
        if (!value.isEmpty()) out += QStringLiteral("****");
        i = from + value.size();
    }
    return out + text.mid(i);
}
