#include "platform/os/DesktopApplications.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>

namespace os {

QString DefaultApplication(const QString& extension)
{
    if (extension.isEmpty()) return {};
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("document.") + extension.toLower(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return {};
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type.name()});
    // The tool is a small script; one that hangs must not hang the window that asked.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace os
