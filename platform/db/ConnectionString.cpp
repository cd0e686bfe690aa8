#include "platform/db/ConnectionString.h"

namespace db {

QList<ConnectionStringPair> ParseConnectionString(const QString& s)
{
    QList<ConnectionStringPair> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && (s[i] == u';' || s[i].isSpace())) ++i;
        if (i >= n) break;
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0) break;
        ConnectionStringPair p;
        p.key = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && s[i] == u' ') ++i;
        if (i < n && (s[i] == u'{' || s[i] == u'"')) {
            const QChar close = s[i] == u'{' ? u'}' : u'"';
            qsizetype j = i + 1;
            QString v;
            while (j < n) {
                if (s[j] == close) {
                    if (j + 1 < n && s[j + 1] == close) { v += close; j += 2; continue; }
                    ++j;
                    break;
                }
                v += s[j++];
            }
            // A brace-quoted driver name keeps its braces (DRIVER={SQL Server} is the usual form).
            p.value = close == u'}' ? QLatin1Char('{') + v + QLatin1Char('}') : v;
            const qsizetype semi = s.indexOf(u';', j);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            p.value = s.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        out.append(p);
    }
    return out;
}

static QString unbrace(const QString& v)
{
    if (v.size() >= 2 && v.startsWith(u'{') && v.endsWith(u'}')) return v.mid(1, v.size() - 2);
    return v;
}

QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    for (const auto& p : ParseConnectionString(connectionString))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return unbrace(p.value);
    return {};
}

bool HasConnectionStringKey(const QString& connectionString, const QString& key)
{
    for (const auto& p : ParseConnectionString(connectionString))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString QuoteConnectionValue(const QString& value, bool odbc)
{
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       !value.contains(u'"') && value.trimmed() == value;
    if (plain) return value;
    QString v = value;
    if (odbc) {
        v.replace(QLatin1Char('}'), QLatin1String("}}"));
        return QLatin1Char('{') + v + QLatin1Char('}');
    }
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace db
