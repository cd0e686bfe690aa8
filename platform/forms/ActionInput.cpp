#include "platform/forms/ActionInput.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

namespace vb {

namespace {

const char* const kInterrupts = "vbInterruptsAction";
const char* const kUnloaded = "vbUnloaded";

int g_gates = 0;
bool g_discarding = false;
// The modal window under which the outermost gate opened: the action runs in it, so it is no new box.
QPointer<QWidget> g_modalAtOpen;

// Input that reached a window while the action yielded, in its order: given back once the outermost gate
// closes, so that it arrives when the program is back at its event loop.
struct HeldInput {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
};
std::vector<HeldInput>& held()
{
    static std::vector<HeldInput> events;
    return events;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The top-level widget an event goes to: the widget's window, the widget a toolkit window shows, or the window
// of the widget that owns an action or shortcut.
QWidget* windowOf(QObject* target)
{
    if (auto* window = qobject_cast<QWindow*>(target)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
        return nullptr;
    }
    for (QObject* o = target; o; o = o->parent())
        if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
    if (auto* action = qobject_cast<QAction*>(target))
        for (QObject* owner : action->associatedObjects())
            if (owner->isWidgetType()) return static_cast<QWidget*>(owner)->window();
    return nullptr;
}

bool takesInputWhileYielding(QWidget* window)
{
    if (!window) return true;
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w->property(kInterrupts).toBool()) return true;
    // A message box (or any modal window) that came up during the yield is answered as ever.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal == window && modal != g_modalAtOpen;
}

bool drop(QEvent* event)
{
    // An accepted override keeps the key from running a shortcut; an ignored close keeps the window.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    else if (event->type() == QEvent::Close) event->ignore();
    return true;
}

// Held back until the action is over; a shortcut cannot be given back later (its key is), so it is dropped.
bool hold(QObject* target, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A close is given back as the window's close, as the close button asks for it (its event alone closes nothing).
    if (!g_discarding && type != QEvent::ShortcutOverride && type != QEvent::Shortcut)
        held().push_back({target, type == QEvent::Close ? nullptr : std::unique_ptr<QEvent>(event->clone())});
    return drop(event);
}

// Given back one by one once the program is back at its event loop (a timer does not run before): each goes to
// its window as it came, and the input held while one of them runs goes after the rest. A window that a modal
// window came over meanwhile would not have got it: nothing goes there.
void giveBackHeldInput()
{
    while (g_gates == 0 && !held().empty()) {
        HeldInput h = std::move(held().front());
        held().erase(held().begin());
        if (!h.target) continue;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && windowOf(h.target) != modal) continue;
        if (!h.event) {
            if (h.target->isWidgetType()) static_cast<QWidget*>(h.target.data())->close();
            continue;
        }
        QCoreApplication::sendEvent(h.target, h.event.get());
    }
}

void scheduleGiveBack()
{
    static bool scheduled = false;
    if (scheduled || held().empty() || !qApp) return;
    scheduled = true;
    QTimer::singleShot(0, qApp, [] {
        scheduled = false;
        // Run inside another yield: that yield's end schedules it again.
        giveBackHeldInput();
    });
}

class ActionInputFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The window manager's close button is the user's input too; a close by code is not.
        const bool userClose = type == QEvent::Close && event->spontaneous();
        if (!userClose && !isUserInput(type)) return false;
        QWidget* window = windowOf(watched);
        if (window && window->property(kUnloaded).toBool()) return drop(event);
        if (g_gates == 0 || takesInputWhileYielding(window)) return false;
        // The toolkit's window hands the input on to the control it is for (the one under the mouse, the one
        // with the focus, the pressed one): it is held there, where it can be given back as it came.
        if (qobject_cast<QWindow*>(watched)) return false;
        return hold(watched, event);
    }
};

void installFilter()
{
    static QPointer<ActionInputFilter> filter;
    if (filter || !qApp) return;
    filter = new ActionInputFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

ActionInputGate::ActionInputGate()
{
    installFilter();
    if (g_gates++ == 0) g_modalAtOpen = QApplication::activeModalWidget();
}

ActionInputGate::~ActionInputGate()
{
    if (--g_gates > 0) return;
    g_modalAtOpen = nullptr;
    scheduleGiveBack();
}

bool ActionYielding() { return g_gates > 0; }

void SetInterruptsAction(QWidget* window, bool interrupts)
{
    if (window) window->setProperty(kInterrupts, interrupts);
}

void MarkUnloaded(QWidget* window)
{
    if (!window) return;
    installFilter();
    window->setProperty(kUnloaded, true);
}

void YieldHoldingInput()
{
    if (!QCoreApplication::instance()) return;
    // Not the toolkit's own exclusion of user input: the X connection keeps what that holds back until more input
    // comes, so a click held that way could wait for the next one. The gate holds it and gives it back instead.
    ActionInputGate gate;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DiscardPendingInput()
{
    if (!QCoreApplication::instance()) return;
    // The held input is delivered here, into the gate, which drops it.
    const bool discarding = g_discarding;
    g_discarding = true;
    held().clear();
    {
        ActionInputGate gate;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    g_discarding = discarding;
}

} // namespace vb
