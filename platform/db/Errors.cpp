/*
 * Raises the layer's errors as vb::VBError and rebuilds connection strings part by part with
 * password values masked.
 */
#include "platform/db/Errors.h"

#include "platform/db/ConnectionString.h"

#include <QRegularExpression>

namespace db {

void RaiseDb(long number, const QString& text)
{
    throw vb::VBError(number, text, QStringLiteral("platform/db"));
}

QString RedactedConnectionString(const QString& connectionString)
{
    QStringList parts;
    for (const auto& p : ParseConnectionString(connectionString)) {
        // Case and runs of blanks are evened out for the test alone; the output keeps the key as
        // ParseConnectionString gave it.
        const QString k = p.key.toLower().simplified();
        const bool secret = k == QLatin1String("pwd") || k == QLatin1String("password") ||
                            k.endsWith(QLatin1String("database password")) || k.contains(QLatin1String("password"));
        parts << p.key + QLatin1Char('=') + (secret ? QStringLiteral("****") : p.value);
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace db
