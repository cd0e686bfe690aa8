// Starting outside programs, opening documents and web pages, and finding the desktop's programs.
#include "shell/shell.h"
#include "core/core.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/os/DesktopApplications.h"
#include "platform/os/Launcher.h"
#include "platform/os/ProcessWait.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A path or argument as it reads on a command line: in double quotes when it holds a blank and no quote.
QString shownWord(const QString& word)
{
    if (word.contains(u' ') && !word.contains(u'"')) return u'"' + word + u'"';
    return word;
}

QString shownArguments(const QStringList& arguments)
{
    QStringList words;
    for (const QString& a : arguments) words << shownWord(a);
    return words.join(u' ');
}

// The desktop calculators, most common first; the first one installed is "the calculator".
const QStringList& calculators()
{
    static const QStringList names{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                   QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                                   QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return names;
}

} // namespace

QString LaunchCommandLine(const QString& program, const QStringList& arguments)
{
    return shownWord(program) + u' ' + shownArguments(arguments);
}

double LaunchProgram(const QString& program, const QStringList& arguments, short windowStyle, bool noWait)
{
    // The window manager places and sizes the started program's windows here; the style is not passed on.
    Q_UNUSED(windowStyle);
    if (program.isEmpty()) return 0;
    WriteLog(program + QStringLiteral(" Process Started"));
    WriteLog(LaunchCommandLine(program, arguments));
    const qint64 pid = os::launcher().startProcess(program, arguments);
    const double taskID = double(pid);
    if (taskID == 0) {
        vb::MsgBox(QStringLiteral("Error trying to launch application ") + program, vb::vbCritical | vb::vbOKOnly,
                   gstrMsgTitle);
    } else if (!noWait) {
        WaitForTerm1(taskID);
    }
    WriteLog(program + QStringLiteral(" Process Complete"));
    return taskID;
}

void WaitForTerm1(double taskID)
{
    try {
        os::ProcessWaiter process{static_cast<qint64>(taskID)};
        if (!process.reachable()) return;
        SetStatusMessage(vb::Form::activeForm(), QStringLiteral("Processing..."));
        process.wait();
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("WaitForTerm1"), e);
    }
}

namespace {

// The text as a web page to hand to the desktop: an http or https address with a host, fully encoded, else
// empty. Any other scheme (a file address, another handler's, a program's path) is refused with a message and
// sets `refused`.
QString webPageOrRefuse(const QString& text, bool& refused)
{
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    refused = QDir::isAbsolutePath(text) || (scheme != QLatin1String("http") && scheme != QLatin1String("https"));
    if (refused) {
        vb::MsgBox(QStringLiteral("Only web addresses that begin with http:// or https:// can be opened:\r\n") + text,
                   vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
        return {};
    }
    return url.host().isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}

void openOrTell(const QString& opened, const QString& text)
{
    if (opened.isEmpty() || !os::launcher().openDocument(opened))
        vb::MsgBox(QStringLiteral("Unable to open ") + text, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
}

} // namespace

void ShellOpenDocument(const QString& target, QWidget* owner)
{
    // The desktop's handler places its window itself; the owner only matters on the old platform.
    Q_UNUSED(owner);
    const QString text = target.trimmed();
    if (text.isEmpty()) return;
    QString opened;
    if (QFileInfo::exists(text)) {
        opened = QFileInfo(text).absoluteFilePath();
    } else if (!QDir::isAbsolutePath(text)) {
        // Anything that is not a document here must be a web page.
        bool refused = false;
        opened = webPageOrRefuse(text, refused);
        if (refused) return;
    }
    openOrTell(opened, text);
}

void ShellOpenWebAddress(const QString& address, QWidget* owner)
{
    Q_UNUSED(owner);
    const QString text = address.trimmed();
    if (text.isEmpty()) return;
    // Never a local file, even one that exists under that name: a link from the settings or a data file could
    // otherwise name a local program or a private file.
    bool refused = false;
    const QString opened = webPageOrRefuse(text, refused);
    if (!refused) openOrTell(opened, text);
}

bool OpenWithAssociatedProgram(const QString& extension, const QString& document, bool noWait)
{
    // The desktop's own opener starts its registered program with the document; the window it opens in is
    // that program's choice.
    if (os::DefaultApplication(extension).isEmpty()) return false;
    if (document.isEmpty()) return true;
    const double taskID = LaunchProgram(os::DocumentOpener, QStringList{document}, vbMaximizedFocus, noWait);
    if (taskID != 0) return true;
    vb::MsgBox(QStringLiteral("Error trying to launch application ") + os::DocumentOpener,
               vb::vbCritical | vb::vbOKOnly, gstrMsgTitle);
    return false;
}

QString FindWindowsProgram(const QString& name, bool quiet)
{
    QStringList candidates;
    QString bare = name;
    if (bare.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive)) bare.chop(4);
    if (bare.compare(QLatin1String("CALC"), Qt::CaseInsensitive) == 0) candidates = calculators();
    else if (!bare.isEmpty()) candidates << bare;
    for (const QString& candidate : candidates) {
        const QString path = QStandardPaths::findExecutable(candidate);
        if (!path.isEmpty()) return path;
    }
    if (!quiet)
        gintReturn = short(vb::MsgBox(QStringLiteral("Unable to locate '") + name +
                                          QStringLiteral("' on the program search path\r\nProcess terminated"),
                                      vb::vbCritical | vb::vbOKOnly, gstrMsgTitle));
    return {};
}
