// The settings row is scrambled, not encrypted, so a server password stored in it would be stored in the clear.
// The passwords go to a per-user file instead, readable only by its owner, the way database clients keep theirs.
#include "platform/os/FileModes.h"
#include "platform/os/SaveFileCommit.h"
#include "core/modOpenControlDBCredentials.h"

#include "platform/db/ConnectionString.h"
#include "platform/os/Registry.h"
#include "platform/vb/VBError.h"
#include "platform/os/FileSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

using ValueSpan = db::ConnectionStringPair;

QList<ValueSpan> valueSpans(const QString& s) { return db::ParseConnectionString(s); }

bool isPasswordKey(const QString& key) { return db::IsPasswordKey(key); }

// A value of blanks alone counts as empty, both when passwords are removed and when one is put
// back.
bool isEmptyValue(const QString& s, const ValueSpan& span)
{
    return s.mid(span.valueStart, span.valueLength).trimmed().isEmpty();
}

// What one kept password is filed under. The password is no part of it, so a string gives the same
// identity with its password and without. toJson and matches must use the same field names, or
// saved entries would no longer be found.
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
    // Compares exactly, letter case included. A field missing from the entry reads as 0 or as
    // empty text, and so equals an identity without that value.
    bool matches(const QJsonObject& entry) const
    {
        return entry.value(QStringLiteral("provider")).toInt() == provider &&
               entry.value(QStringLiteral("server")).toString() == server &&
               entry.value(QStringLiteral("database")).toString() == database &&
               entry.value(QStringLiteral("login")).toString() == login;
    }
};

// The order of `keys` is the order of preference; a key present with an empty value is passed over
// like an absent one.
QString firstValue(const QString& connectionString, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString value = db::ConnectionStringValue(connectionString, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Saving and merging both come through here, so they agree on the key. DATABASE wins over Data
// Source: "SERVER=s1;DATABASE=d1;UID=u1" gives s1, d1, u1, while a string with only a Data Source
// has that as its database.
ConnectionIdentity identityOf(int provider, const QString& connectionString)
{
    return {provider, firstValue(connectionString, {"SERVER"}),
            firstValue(connectionString, {"DATABASE", "Data Source"}), firstValue(connectionString, {"UID", "User ID"})};
}

// A file that cannot be opened, or that holds no JSON array, reads as no entries, so the first
// start needs no special case.
QJsonArray readEntries()
{
    QFile file(ConnectionCredentialsFile());
    if (!os::OpenRegularForReading(file))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// Replaces the whole file with `entries`, so callers pass the complete array. The steps are
// chained: the first that fails stops the rest, and the old file stays unless the commit succeeds.
void writeEntries(const QJsonArray& entries)
{
    const QString path = ConnectionCredentialsFile();
    os::MakeFolders(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Owner-only before the first byte is written; the rename keeps the mode.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(QJsonDocument(entries).toJson()) >= 0 && os::CommitWhole(file);
    if (!written)
        vb::Raise(75, QStringLiteral("Path/File access error: ") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace

QString ConnectionCredentialsFile()
{
    return os::ConfigFolder() + QStringLiteral("/credentials");
}

// Only the values go; the keys stay, because MergeConnectionPassword needs an empty one to fill:
// "UID=u1;PWD=x;" becomes "UID=u1;PWD=;".
QString StripConnectionPasswords(const QString& connectionString)
{
    QString result = connectionString;
    const QList<ValueSpan> spans = valueSpans(connectionString);
    // From the end, so that earlier spans keep their places.
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        if (isPasswordKey(span->key) && !isEmptyValue(connectionString, *span))
            result.remove(span->valueStart, span->valueLength);
    }
    return result;
}

void SaveConnectionPassword(int providerID, const QString& connectionString)
{
    QString password;
    for (const ValueSpan& span : valueSpans(connectionString)) {
        if (isPasswordKey(span.key) && !isEmptyValue(connectionString, span)) {
            password = connectionString.mid(span.valueStart, span.valueLength);  // as written, quotes included
            break;
        }
    }
    const ConnectionIdentity identity = identityOf(providerID, connectionString);
    const QJsonArray entries = readEntries();
    QJsonArray kept;
    // Drops each entry of this identity, duplicates too, and keeps the others in order. With no
    // password in the string nothing is added back, which is how a kept one is forgotten.
    for (const QJsonValue& entry : entries) {
        if (!identity.matches(entry.toObject()))
            kept.append(entry);
    }
    if (!password.isEmpty()) {
        QJsonObject entry = identity.toJson();
        entry.insert(QStringLiteral("password"), password);
        kept.append(entry);
    }
    // The file holding these entries already (each start-up's save of an unchanged password) is not
    // written again.
    if (kept != entries)
        writeEntries(kept);
}

// Undoes StripConnectionPasswords for a string with one password key: with x kept, "UID=u1;PWD=;"
// becomes "UID=u1;PWD=x;". A key that already has a value is not overwritten.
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
            // The spans were measured on the stored string and fit its fresh copy. They would be
            // off after this change, so the function returns at once. The password goes in as it
            // was written, with any quotes it had.
            merged.replace(span.valueStart, span.valueLength, password);
            return merged;
        }
    }
    return storedConnectionString;
}
