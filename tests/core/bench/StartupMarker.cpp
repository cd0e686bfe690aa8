// Preloaded by the start-up benchmark (tests/core/startup_bench.cpp) into the program it times: when the
// window named by RS_BENCH_WINDOW is mapped (the display server reports it on the screen: the first expose of
// its native window), it writes to standard error
//   startup-marker: shown <monotonic ns> paused <ns>
// where "paused" is the time the main thread asked to sleep until then (the program's own pauses), and then
// closes that window so that the program ends as a user's close ends it. Nothing here is part of the program.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<long long> g_pausedNs{0};

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool onMainThread() { return gettid() == getpid(); }

void countPause(const timespec* request)
{
    if (request && onMainThread()) g_pausedNs += (long long)request->tv_sec * 1000000000LL + request->tv_nsec;
}

class Marker : public QObject {
public:
    explicit Marker(QString window) : m_window(std::move(window)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Expose) return false;
        auto* native = qobject_cast<QWindow*>(watched);
        if (!native || !native->isExposed()) return false;
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == native && top->objectName() == m_window) w = top;
        if (!w) return false;
        m_done = true;
        std::fprintf(stderr, "startup-marker: shown %lld paused %lld\n", monotonicNs(), g_pausedNs.load());
        std::fflush(stderr);
        QTimer::singleShot(0, w, [w] { w->close(); });
        return false;
    }

private:
    QString m_window;
    bool m_done = false;
};

void startMarker()
{
    const QString window = QString::fromLocal8Bit(qgetenv("RS_BENCH_WINDOW"));
    if (window.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QCoreApplication::instance()->installEventFilter(new Marker(window));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startMarker)

// The program's pauses are sleeps of its main thread: they are counted, then slept as asked.
extern "C" int nanosleep(const timespec* request, timespec* remain)
{
    using Fn = int (*)(const timespec*, timespec*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "nanosleep"));
    countPause(request);
    return real(request, remain);
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain)
{
    using Fn = int (*)(clockid_t, int, const timespec*, timespec*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    if (!(flags & TIMER_ABSTIME)) countPause(request);
    return real(clock, flags, request, remain);
}
