// The application's help: the help collection (HTML pages with a contents page named after the program) shown in
// the program's own help window, or an older help file opened with the desktop's program for it.
#include "shell/HelpTopics.h"
#include "shell/shell.h"
#include "core/core.h"
#include "shell/frmHelp.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/ShowModal.h"
#include "platform/report/PreviewWindow.h"
#include "platform/vb/VBError.h"
#include "platform/os/FileSafety.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr char kHelpContextProperty[] = "vbHelpContextID";

bool isOlderHelpFile(const QString& path)
{
    return path.right(4).compare(QStringLiteral(".HLP"), Qt::CaseInsensitive) == 0;
}

// F1 in a window whose menu has no help item with that key (the search window, the About window, the report
// preview) asks for help the same way. Windows with the item get the key through their menu.
class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !gstrHelpFile.isEmpty()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
                vb::RunEventHandler([] { rtnHelpContents(); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void installHelpKey()
{
    const QString name = QStringLiteral("HelpKey");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* key = new HelpKey(qApp);
    key->setObjectName(name);
    qApp->installEventFilter(key);
}

// The window help is asked for: the modal window when one is open, else the active one; from the help window
// itself, the window it belongs to.
QWidget* helpOwner()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    if (!window) {
        const QList<vb::Form*> forms = vb::Form::loadedForms();
        for (auto it = forms.crbegin(); it != forms.crend() && !window; ++it)
            if ((*it)->isVisible()) window = *it;
        // The help window always belongs to a window of the program, so it goes when the program ends.
        if (!window && !forms.isEmpty()) window = forms.first();
    }
    while (qobject_cast<frmHelp*>(window) && window->parentWidget()) window = window->parentWidget()->window();
    return window;
}

void showHelpWindow(const QString& page)
{
    QWidget* owner = helpOwner();
    frmHelp* help = owner ? owner->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help) help = new frmHelp(QFileInfo(gstrHelpFile).absoluteFilePath(), owner);
    help->showPage(page);
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace

QString gstrDefaultStatus;
QString gstrHelpFile;

void SetHelpFile()
{
    const QString candidates[] = {
        gstrAppDir + gstrExeName + QStringLiteral(".html"),
        gstrAppDir + QStringLiteral("HelpFiles/") + gstrExeName + QStringLiteral(".html"),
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
    if (!gstrHelpFile.isEmpty()) {
        gstrDefaultStatus = HelpStatusText();
        installHelpKey();
    }
}

QString HelpStatusText()
{
    return gstrHelpFile.isEmpty() ? QString() : QStringLiteral("Press 'F1' for help on this Form or Highlighted Field");
}

QString HelpTopicPage(const QString& contentsPage, int helpContextID)
{
    if (helpContextID <= 0) return {};
    QFile file(contentsPage);
    if (!os::OpenRegularForReading(file)) return {};
    // The contents page names each topic's number as its link's anchor: <a name="context-N" href="page">.
    static const QRegularExpression entry(QStringLiteral("<a name=\"context-(\\d+)\" href=\"([^\"#]+)\">"));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).toInt() != helpContextID) continue;
        const QString page = QFileInfo(contentsPage).absoluteDir().filePath(m.captured(2));
        return QFileInfo(page).isFile() ? page : QString();
    }
    return {};
}

int HelpContextOfWindow(QWidget* window)
{
    if (!window) return 0;
    // The highlighted field's topic first, then the window's own.
    for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget()) {
        const int id = w->property(kHelpContextProperty).toInt();
        if (id > 0) return id;
    }
    if (auto* form = qobject_cast<vb::Form*>(window); form && form->helpContextID() > 0) return form->helpContextID();
    if (qobject_cast<report::PreviewWindow*>(window)) return HelpReportPreview;
    return window->property(kHelpContextProperty).toInt();
}

void rtnHelpContents(const QString& topic)
{
    try {
        // Without a help file the windows hide their help items; a stray request shows nothing, as before.
        if (gstrHelpFile.isEmpty()) return;
        if (isOlderHelpFile(gstrHelpFile)) {
            // An older help file opens at its contents with the desktop's program for it, whatever the topic.
            const QFileInfo file(gstrHelpFile);
            if (!OpenWithAssociatedProgram(file.suffix(), file.absoluteFilePath(), true)) {
                gstrMsgText = QStringLiteral("The help cannot be shown: no program that opens help files of this kind (") +
                              QStringLiteral(".") + file.suffix() + QStringLiteral(") is installed.") + CRLF +
                              QStringLiteral("The help file is ") + file.absoluteFilePath();
                gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
            }
            return;
        }
        // A named topic is a page of the collection; otherwise the active window's (or its field's) topic. A
        // number or page the collection does not hold opens the contents.
        const QString page = topic.isEmpty()
                                 ? HelpTopicPage(gstrHelpFile, HelpContextOfWindow(helpOwner()))
                                 : QFileInfo(gstrHelpFile).absoluteDir().filePath(topic);
        showHelpWindow(page);
    } catch (const vb::VBError& error) {
        ReportUnexpectedError(QStringLiteral("rtnHelpContents"), error);
    }
}
