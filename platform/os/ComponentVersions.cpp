/*
 * Joins the versions of Qt and SQLite into one string, asking the loaded libraries at run time
 * instead of using the constants in their headers.
 */
#include "platform/os/ComponentVersions.h"

#include <QStringList>
#include <QtGlobal>
#include <sqlite3.h>

namespace os {

QString DataAccessComponentsVersion()
{
    QStringList libraries;
    if (const char* sqlite = ::sqlite3_libversion()) libraries << QStringLiteral("SQLite ") + QLatin1String(sqlite);
    const QString toolkit = QString::fromLatin1(qVersion());
    if (libraries.isEmpty()) return toolkit;
    return toolkit + QStringLiteral(" (") + libraries.join(QStringLiteral(", ")) + u')';
}

} // namespace os
