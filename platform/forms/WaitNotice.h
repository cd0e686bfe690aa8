#pragma once
// Waiting for something outside the program (a database file another program holds): the user sees what the
// program waits for and how long it has waited, and can give up. A service, so that tests script the answer.
#include <QString>

namespace vb {

class WaitService {
public:
    virtual ~WaitService() = default;
    // Called again and again (about twenty times a second) while the wait lasts, with what is waited for and
    // the milliseconds waited so far. False once the user gave up: the caller stops waiting and fails. The
    // notice goes once the program is back at its event loop.
    virtual bool keepWaiting(const QString& what, int waitedMs) = 0;
};

// The installed service; nullptr restores the desktop one (a small modal window with "Stop Waiting"). Not owned.
void setWaitService(WaitService* service);
WaitService& waits();
bool KeepWaiting(const QString& what, int waitedMs);

} // namespace vb
