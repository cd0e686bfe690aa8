/*
 * Runs a window in a nested event loop and carries exceptions from its handlers out past the
 * toolkit. Each EventLoopScope puts itself on top of a linked stack and its destructor restores
 * the outer one, so scopes must end in reverse order. RunEventHandler keeps an exception in the
 * top scope and quits that loop; ShowModal throws it again after the loop.
 */
#include "platform/forms/ShowModal.h"
#include "platform/forms/Form.h"

#include <QEvent>
#include <QPointer>

namespace vb {
namespace {

EventLoopScope*& innermost()
{
    static EventLoopScope* scope = nullptr;
    return scope;
}

// Stops the modal loop when the window is hidden (closed or unloaded).
class HideWatcher : public QObject {
public:
    HideWatcher(QObject* watched, QEventLoop& loop) : m_loop(loop) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

EventLoopScope::EventLoopScope(QEventLoop& loop) : m_loop(loop), m_outer(innermost()) { innermost() = this; }

EventLoopScope::~EventLoopScope() { innermost() = m_outer; }

void EventLoopScope::rethrow()
{
    if (!m_pending) return;
    std::exception_ptr pending = m_pending;
    // Cleared before the throw, so a second call does not throw the same exception again.
    m_pending = nullptr;
    std::rethrow_exception(pending);
}

void RunEventHandler(const std::function<void()>& handler)
{
    EventLoopScope* scope = innermost();
    if (!scope) {
        handler();
        return;
    }
    try {
        handler();
    } catch (...) {
        // The first exception is kept; a later one is dropped.
        if (!scope->m_pending) scope->m_pending = std::current_exception();
        scope->m_loop.quit();
    }
}

void ShowModal(Form* form)
{
    if (!form) return;
    QPointer<Form> guard(form);
    QEventLoop loop;
    EventLoopScope scope(loop);
    HideWatcher watcher(form, loop);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    // The load handler may already have ended the window (or handed over an exception).
    RunEventHandler([form] { form->show(); });
    // A quit() before exec() has no effect, so a window already hidden must not enter the loop.
    if (guard && guard->isVisible() && !scope.hasPending()) loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
    scope.rethrow();
}

} // namespace vb
