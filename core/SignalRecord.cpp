// A run that ends by a signal (a segmentation fault, an abort, a bus error, an arithmetic or an illegal
// instruction) writes its end into the program log as the fatal-error report does: the next start finds the
// report there, keeps the log as the crash log and offers the trouble report.
//
// The handler may only make async-signal-safe calls: the texts are made beforehand, whenever the log is opened,
// and the handler opens the log by its path, appends the text of its signal, and lets the signal end the
// process as it would have without it.
#include "core/ProgramLog.h"
#include "core/core.h"

#include <QByteArray>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct FatalSignal {
    int number;
    const char* name;
    const char* text;
};

constexpr std::array<FatalSignal, 5> kSignals{{
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},
    {SIGABRT, "SIGABRT", "Aborted"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGFPE, "SIGFPE", "Arithmetic exception"},
    {SIGILL, "SIGILL", "Illegal instruction"},
}};

// The texts are written while the handler may read them: the handler reads the slot `g_current` names, and a
// new text goes into the other slot before it is named.
constexpr std::size_t kPathMax = 4096;
constexpr std::size_t kTextMax = 1024;
struct Record {
    char path[kPathMax];
    std::array<char[kTextMax], kSignals.size()> texts;
    std::array<std::size_t, kSignals.size()> lengths;
};
std::array<Record, 2> g_records;
std::atomic<int> g_current{-1}; // -1: nothing to write (not armed, or the report is already in the log)
int g_next = 0;
bool g_installed = false;

// A stack of its own, so that a stack overflow still gets its end written.
alignas(16) char g_handlerStack[64 * 1024];

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= std::size_t(n);
    }
}

extern "C" void onFatalSignal(int number)
{
    const int saved = errno;
    const int slot = g_current.exchange(-1);
    if (slot >= 0) {
        const Record& record = g_records[std::size_t(slot)];
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            if (kSignals[i].number != number) continue;
            const int fd = ::open(record.path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                writeAll(fd, record.texts[i], record.lengths[i]);
                ::close(fd);
            }
        }
    }
    errno = saved;
    // The disposition is the default again (SA_RESETHAND): the signal ends the process once the handler
    // returns, as it would have without the handler (a fault that recurs, or this one, pending till then).
    ::raise(number);
}

// What the log holds after the signal: the lines the next start looks for ("Unexpected Error in ", "Error: ",
// "Terminating "), as the fatal-error report writes them.
QByteArray recordText(const FatalSignal& s)
{
    const QString crlf = QStringLiteral("\r\n");
    // A line cut off by the signal is ended first, so that the report starts a line of its own.
    return (crlf + QStringLiteral("Unexpected Error in ") + gstrExeName + QStringLiteral(":Signal") + crlf +
            QStringLiteral("Error: ") + QStringLiteral(" %1;  ").arg(s.number) + QString::fromLatin1(s.text) +
            QStringLiteral(" (the program was ended by the signal ") + QString::fromLatin1(s.name) +
            QStringLiteral(")") + crlf + QStringLiteral("Terminating ") + gstrTitle + crlf)
        .toUtf8();
}

} // namespace

void RecordFatalSignals()
{
    if (g_installed) return;
    g_installed = true;
    stack_t stack{};
    stack.ss_sp = g_handlerStack;
    stack.ss_size = sizeof g_handlerStack;
    ::sigaltstack(&stack, nullptr);
    for (const FatalSignal& s : kSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        ::sigaction(s.number, &action, nullptr);
    }
}

void ArmSignalRecord(const QString& logPath)
{
    const QByteArray path = logPath.toLocal8Bit();
    if (path.isEmpty() || std::size_t(path.size()) >= kPathMax) return;
    Record& record = g_records[std::size_t(g_next)];
    std::memcpy(record.path, path.constData(), std::size_t(path.size()) + 1);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        const QByteArray text = recordText(kSignals[i]).left(int(kTextMax));
        std::memcpy(record.texts[i], text.constData(), std::size_t(text.size()));
        record.lengths[i] = std::size_t(text.size());
    }
    g_current.store(g_next);
    g_next = 1 - g_next;
}

void DisarmSignalRecord() { g_current.store(-1); }
