#pragma once
// Waiting for a started program to end, by its process id. The program need not be a child of this one
// (programs are started detached), so the wait goes through a process descriptor, not waitpid.
#include <QtGlobal>

namespace os {

class ProcessWaiter {
public:
    // Opens the process for waiting; not reachable when it has already ended or cannot be reached.
    explicit ProcessWaiter(qint64 pid);
    ~ProcessWaiter();
    ProcessWaiter(const ProcessWaiter&) = delete;
    ProcessWaiter& operator=(const ProcessWaiter&) = delete;

    bool reachable() const { return m_reachable; }
    // Blocks without a time limit until the process has ended; returns at once when it is not reachable.
    void wait();

private:
    qint64 m_pid = 0;
    int m_fd = -1;          // the process descriptor, -1 when the kernel offers none
    bool m_reachable = false;
};

} // namespace os
