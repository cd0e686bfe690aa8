#pragma once
// Showing a window modally (the old run time's Show vbModal) and running the event handlers inside it.
//
// An exception must never cross the toolkit's event dispatch. The desktop end of the program never returns, but
// a test's end of the program throws, and it can happen in a handler deep inside a modal window (the logoff
// warning's countdown). A handler that runs through RunEventHandler therefore hands such an exception to the
// innermost event loop that ShowModal (or an EventLoopScope) runs: that loop stops, and the exception is thrown
// again once the loop has returned, where no toolkit code lies between it and the caller.
#include <QEventLoop>
#include <exception>
#include <functional>

namespace vb {

class Form;

// Shows the window application-modal and returns once it is hidden or destroyed. An exception a handler handed
// over meanwhile is thrown from here.
void ShowModal(Form* form);

// Runs a handler of a window event. Inside a loop of ShowModal or an EventLoopScope an exception ends that loop
// and is kept for it; outside any such loop it passes on at once.
void RunEventHandler(const std::function<void()>& handler);

// Makes a loop of the caller's own (a test waiting on a real timer) a loop that RunEventHandler hands its
// exceptions to. Call rethrow() after exec() has returned.
class EventLoopScope {
public:
    explicit EventLoopScope(QEventLoop& loop);
    ~EventLoopScope();
    EventLoopScope(const EventLoopScope&) = delete;
    EventLoopScope& operator=(const EventLoopScope&) = delete;
    // Throws the exception a handler handed over, if any.
    void rethrow();
    bool hasPending() const { return bool(m_pending); }

private:
    friend void RunEventHandler(const std::function<void()>& handler);
    QEventLoop& m_loop;
    std::exception_ptr m_pending;
    EventLoopScope* m_outer;
};

} // namespace vb
