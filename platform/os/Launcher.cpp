/*
 * Starts programs and opens documents through one replaceable Launcher object. Callers reach it
 * through launcher(), which returns the installed object or, without one, a desktop launcher built
 * on QProcess and QDesktopServices.
 */
#include "platform/os/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace os {
namespace {

class DesktopLauncher final : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool viewTextFile(const QString& path) override
    {
        // The desktop's choice of viewer for text files; the path is a single argument.
        if (QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()})) return true;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
    qint64 startProcess(const QString& program, const QStringList& arguments) override
    {
        qint64 pid = 0;
        if (!QProcess::startDetached(program, arguments, QString(), &pid)) return 0;
        // A started program without a usable id gives -1, because 0 is kept for a failed start.
        return pid > 0 ? pid : -1;
    }
    bool openDocument(const QString& pathOrUrl) override
    {
        // An existing file wins over reading the text as an address; fromUserInput() then also
        // accepts an address typed without its scheme.
        const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                      : QUrl::fromUserInput(pathOrUrl);
        return QDesktopServices::openUrl(url);
    }
};

Launcher* g_launcher = nullptr;

} // namespace

int Launcher::runAndWait(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments);
}

qint64 Launcher::startProcess(const QString& program, const QStringList& arguments)
{
    // Lets a launcher that implements only startDetached() keep the contract of startProcess().
    return startDetached(program, arguments) ? -1 : 0;
}

void setLauncher(Launcher* l) { g_launcher = l; }

Launcher& launcher()
{
    static DesktopLauncher desktop;
    // Chosen anew at each call; an installed launcher must outlive its use here.
    return g_launcher ? *g_launcher : desktop;
}

} // namespace os
