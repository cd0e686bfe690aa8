// The application's help file.
#include "shell/shell.h"
#include "core/core.h"

#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"

#include <QFileInfo>

namespace {
// The help viewer's own failure: a number the run time has no text for, so the report shows the reason.
constexpr long errHelpNotShown = 32100;
const QString CRLF = QStringLiteral("\r\n");
} // namespace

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

void rtnHelpContents(const QString& topic)
{
    try {
        // Without a help file the windows hide their help items; a stray request shows nothing, as before.
        if (gstrHelpFile.isEmpty()) return;
        // The desktop's program opens a help file as a whole: an older help file at its contents, as always; a
        // compiled one at its start page, which stands in for the window's context topic. A named topic cannot
        // be passed on, and is reported rather than silently replaced.
        const bool olderHelp = gstrHelpFile.right(4).compare(QStringLiteral(".HLP"), Qt::CaseInsensitive) == 0;
        if (!olderHelp && !topic.isEmpty())
            throw vb::VBError(errHelpNotShown,
                              QStringLiteral("The help topic \"") + topic +
                                  QStringLiteral("\" cannot be shown: the desktop's help viewer opens only the whole help file"),
                              QStringLiteral("rtnHelpContents"));
        // A desktop without a program for help files is no fault of the program: it is told, and the user goes on.
        const QFileInfo file(gstrHelpFile);
        if (!OpenWithAssociatedProgram(file.suffix(), file.absoluteFilePath(), true)) {
            gstrMsgText = QStringLiteral("The help cannot be shown: no program that opens help files of this kind (") +
                          QStringLiteral(".") + file.suffix() + QStringLiteral(") is installed.") + CRLF +
                          QStringLiteral("The help file is ") + file.absoluteFilePath();
            gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        }
    } catch (const vb::VBError& error) {
        ReportUnexpectedError(QStringLiteral("rtnHelpContents"), error);
    }
}
