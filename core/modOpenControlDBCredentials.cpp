// The settings row is scrambled, not encrypted, so a server password stored in it would be stored in the clear.
// The passwords go to a per-user file instead, readable only by its owner, the way database clients keep theirs.
#include "platform/os/FileModes.h"
#include "core/modOpenControlDBCredentials.h"

#include "platform/db/ConnectionString.h"
#include "platform/os/Registry.h"
#include "platform/vb/VBError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Where one value of a connection string lies in its text.
struct ValueSpan {
    QString key;           // trimmed, as written
    qsizetype start = 0;   // first character after "="
    qsizetype length = 0;  // up to the ";" that ends the pair (quotes included)
};

// Pairs of "key=value;", with values quoted in {...} ("}}" inside) or "..." ('""' inside) allowed to hold ";".
QList<ValueSpan> valueSpans(const QString& s)
{
    QList<ValueSpan> spans;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = s.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semicolon >= 0 && semicolon < eq)) {  // a piece without "=": no pair
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        ValueSpan span{s.mid(i, eq - i).trimmed(), eq + 1, 0};
        qsizetype j = eq + 1;
        while (j < s.size() && s[j] == QLatin1Char(' '))
            ++j;
        if (j < s.size() && (s[j] == QLatin1Char('{') || s[j] == QLatin1Char('"'))) {
            const QChar close = s[j] == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char('"');
            ++j;
            while (j < s.size()) {
                if (s[j] == close) {
                    if (j + 1 < s.size() && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        }
        const qsizetype end = s.indexOf(QLatin1Char(';'), j);
        span.length = (end < 0 ? s.size() : end) - span.start;
        spans.append(span);
        i = end < 0 ? s.size() : end + 1;
    }
    return spans;
}

bool isPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           key.endsWith(QLatin1String(" Password"), Qt::CaseInsensitive);
}

bool isEmptyValue(const QString& s, const ValueSpan& span)
{
    return s.mid(span.start, span.length).trimmed().isEmpty();
}

struct ConnectionIdentity {
    int provider = 0;
    QString server;
    QString database;
    QString login;

    QJsonObject toJson() const
    {
        return {{QStringLiteral("provider"), provider},
                {QStringLiteral("server"), server},
                {QStringLiteral("database"), database},
                {QStringLiteral("login"), login}};
    }
    bool matches(const QJsonObject& entry) const
    {
        return entry.value(QStringLiteral("provider")).toInt() == provider &&
               entry.value(QStringLiteral("server")).toString() == server &&
               entry.value(QStringLiteral("database")).toString() == database &&
               entry.value(QStringLiteral("login")).toString() == login;
    }
};

QString firstValue(const QString& connectionString, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString value = db::ConnectionStringValue(connectionString, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

ConnectionIdentity identityOf(int provider, const QString& connectionString)
{
    return {provider, firstValue(connectionString, {"SERVER"}),
            firstValue(connectionString, {"DATABASE", "Data Source"}), firstValue(connectionString, {"UID", "User ID"})};
}

QJsonArray readEntries()
{
    QFile file(ConnectionCredentialsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

void writeEntries(const QJsonArray& entries)
{
    const QString path = ConnectionCredentialsFile();
    os::MakeFolders(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Owner-only before the first byte is written; the rename keeps the mode.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(QJsonDocument(entries).toJson()) >= 0 && file.commit();
    if (!written)
        vb::Raise(75, QStringLiteral("Path/File access error: ") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace

QString ConnectionCredentialsFile()
{
    return os::ConfigFolder() + QStringLiteral("/credentials");
}

QString StripConnectionPasswords(const QString& connectionString)
{
    QString result = connectionString;
    const QList<ValueSpan> spans = valueSpans(connectionString);
    // From the end, so that earlier spans keep their places.
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        if (isPasswordKey(span->key) && !isEmptyValue(connectionString, *span))
            result.remove(span->start, span->length);
    }
    return result;
}

void SaveConnectionPassword(int providerID, const QString& connectionString)
{
    QString password;
    for (const ValueSpan& span : valueSpans(connectionString)) {
        if (isPasswordKey(span.key) && !isEmptyValue(connectionString, span)) {
            password = connectionString.mid(span.start, span.length);  // as written, quotes included
            break;
        }
    }
    const ConnectionIdentity identity = identityOf(providerID, connectionString);
    QJsonArray entries = readEntries();
    QJsonArray kept;
    bool changed = false;
    for (const QJsonValue& entry : entries) {
        if (identity.matches(entry.toObject()))
            changed = true;
        else
            kept.append(entry);
    }
    if (!password.isEmpty()) {
        QJsonObject entry = identity.toJson();
        entry.insert(QStringLiteral("password"), password);
        kept.append(entry);
        changed = true;
    }
    if (changed)
        writeEntries(kept);
}

QString MergeConnectionPassword(int providerID, const QString& storedConnectionString)
{
    const ConnectionIdentity identity = identityOf(providerID, storedConnectionString);
    QString password;
    for (const QJsonValue& entry : readEntries()) {
        if (identity.matches(entry.toObject())) {
            password = entry.toObject().value(QStringLiteral("password")).toString();
            break;
        }
    }
    if (password.isEmpty())
        return storedConnectionString;
    for (const ValueSpan& span : valueSpans(storedConnectionString)) {
        if (isPasswordKey(span.key) && isEmptyValue(storedConnectionString, span)) {
            QString merged = storedConnectionString;
            merged.replace(span.start, span.length, password);
            return merged;
        }
    }
    return storedConnectionString;
}
