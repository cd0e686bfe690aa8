#include "platform/os/ProcessWait.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os {
namespace {

bool alive(qint64 pid)
{
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

ProcessWaiter::ProcessWaiter(qint64 pid) : m_pid(pid)
{
    // 0 and negative ids name process groups or every process: never something to wait for.
    if (pid <= 0) return;
#ifdef SYS_pidfd_open
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_fd >= 0) {
        m_reachable = true;
        return;
    }
    if (errno == ESRCH) return;
#endif
    // A kernel without process descriptors: the process is polled instead.
    m_reachable = alive(pid);
}

ProcessWaiter::~ProcessWaiter()
{
    if (m_fd >= 0) ::close(m_fd);
}

void ProcessWaiter::wait()
{
    if (!m_reachable) return;
    if (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        return;
    }
    const timespec step{0, 50 * 1000 * 1000};
    while (alive(m_pid)) ::nanosleep(&step, nullptr);
}

} // namespace os
