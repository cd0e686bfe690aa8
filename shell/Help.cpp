// The application's help file.
#include "shell/shell.h"
#include "core/core.h"

#include <QFileInfo>

QString gstrDefaultStatus;
QString gstrHelpFile;

void SetHelpFile()
{
    const QString candidates[] = {
        gstrAppDir + gstrExeName + QStringLiteral(".chm"),
        gstrAppDir + QStringLiteral("HelpFiles/") + gstrExeName + QStringLiteral(".chm"),
        gstrAppDir + gstrExeName + QStringLiteral(".hlp"),
        gstrAppDir + QStringLiteral("HelpFiles/") + gstrExeName + QStringLiteral(".hlp"),
    };
    gstrHelpFile.clear();
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            gstrHelpFile = candidate;
            break;
        }
    }
    if (!gstrHelpFile.isEmpty())
        gstrDefaultStatus = QStringLiteral("Press 'F1' for help on this Form or Highlighted Field");
}
