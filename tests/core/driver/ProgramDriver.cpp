// A stand-in for the user's hands, preloaded into the real program by the tests that start it: it reads the
// steps to take from RS_DRIVER_STEPS and takes each as soon as its window is there. Steps are separated by "|":
//   menu:<action>            triggers the main window's menu item of that object name (once start-up is over)
//   toolbar:<key>            clicks the toolbar button with that key
//   close:<window>           closes the visible window of that object name, as its title bar's close box does
//   answer:<text>=<button>   clicks the button (its caption without "&") of a message box whose text holds <text>
//   type:<field>=<text>      types the text into the main window's field of that object name, replacing its text
//   expect:<field>=<text>    waits until the main window's field of that object name shows the text
//   shot:<file>              saves a picture of the whole screen (once start-up is over) as a PNG file
//   wait:<ms>                lets that many milliseconds pass after the step before
// Each step taken is written to standard error. Nothing here is part of the program.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QStringList g_steps;
QElapsedTimer g_sinceLastStep;

QWidget* visibleWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

// Start-up is over once the main window shows and the splash window is gone.
QWidget* startedMainWindow()
{
    if (visibleWindow(QStringLiteral("SplashScreen"))) return nullptr;
    return visibleWindow(QStringLiteral("MainMenu"));
}

// Each finder gives the step's action once its target is there, else nothing.
using Action = std::function<void()>;

Action findMenu(const QString& name)
{
    QWidget* main = startedMainWindow();
    if (!main || QApplication::activeModalWidget()) return {};
    for (QAction* a : main->findChildren<QAction*>())
        if (a->objectName() == name && a->isEnabled()) return [a] { a->trigger(); };
    return {};
}

Action findToolbar(const QString& key)
{
    QWidget* main = startedMainWindow();
    if (!main || QApplication::activeModalWidget()) return {};
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->property("vbKey").toString() == key && a->isVisible() && a->isEnabled())
                if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(a)))
                    return [button] { button->click(); };
    return {};
}

Action findClose(const QString& name)
{
    QWidget* w = name == QStringLiteral("MainMenu") ? startedMainWindow() : visibleWindow(name);
    if (!w || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != w)) return {};
    return [w] { w->close(); };
}

Action findAnswer(const QString& spec)
{
    const QString text = spec.section(QLatin1Char('='), 0, 0);
    const QString caption = spec.section(QLatin1Char('='), 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || !box->text().contains(text)) continue;
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == caption) return [b] { b->click(); };
    }
    return {};
}

Action findShot(const QString& file)
{
    if (!startedMainWindow()) return {};
    return [file] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(file, "PNG");
    };
}

// Keystrokes as the keyboard gives them: select all, then one key per character.
Action findType(const QString& spec)
{
    QWidget* main = startedMainWindow();
    if (!main || QApplication::activeModalWidget()) return {};
    auto* field = main->findChild<QWidget*>(spec.section(QLatin1Char('='), 0, 0));
    if (!field || !field->isVisible() || !field->isEnabled()) return {};
    const QString text = spec.section(QLatin1Char('='), 1);
    return [field, text] {
        field->setFocus(Qt::OtherFocusReason);
        auto press = [field](int key, Qt::KeyboardModifiers modifiers, const QString& character) {
            QKeyEvent down(QEvent::KeyPress, key, modifiers, character);
            QApplication::sendEvent(field, &down);
            QKeyEvent up(QEvent::KeyRelease, key, modifiers, character);
            QApplication::sendEvent(field, &up);
        };
        press(Qt::Key_A, Qt::ControlModifier, QString());
        press(Qt::Key_Delete, Qt::NoModifier, QString());
        for (const QChar c : text) press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    };
}

Action findExpect(const QString& spec)
{
    QWidget* main = startedMainWindow();
    if (!main) return {};
    auto* field = main->findChild<QWidget*>(spec.section(QLatin1Char('='), 0, 0));
    if (!field || field->property("text").toString() != spec.section(QLatin1Char('='), 1)) return {};
    return [] {};
}

Action findWait(const QString& milliseconds)
{
    if (g_sinceLastStep.isValid() && g_sinceLastStep.elapsed() < milliseconds.toLongLong()) return {};
    return [] {};
}

Action find(const QString& step)
{
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString what = step.section(QLatin1Char(':'), 1);
    if (kind == QStringLiteral("menu")) return findMenu(what);
    if (kind == QStringLiteral("toolbar")) return findToolbar(what);
    if (kind == QStringLiteral("close")) return findClose(what);
    if (kind == QStringLiteral("answer")) return findAnswer(what);
    if (kind == QStringLiteral("type")) return findType(what);
    if (kind == QStringLiteral("expect")) return findExpect(what);
    if (kind == QStringLiteral("shot")) return findShot(what);
    if (kind == QStringLiteral("wait")) return findWait(what);
    std::fprintf(stderr, "driver: unknown step %s\n", qPrintable(step));
    std::_Exit(98);
}

void startDriver()
{
    g_steps = QString::fromLocal8Bit(qgetenv("RS_DRIVER_STEPS")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (g_steps.isEmpty()) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || g_steps.isEmpty()) return;
        const QString step = g_steps.first();
        const Action action = find(step);
        if (!action) return;
        std::fprintf(stderr, "driver: %s\n", qPrintable(step));
        // Taken off first, and run after this tick: the action may open a box whose own loop must run this
        // timer for the next step (a timer does not fire again while its own tick is running).
        g_steps.removeFirst();
        g_sinceLastStep.start();
        QTimer::singleShot(0, QCoreApplication::instance(), action);
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
