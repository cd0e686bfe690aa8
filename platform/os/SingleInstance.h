#pragma once
// One running copy per program folder. The first copy holds a lock file in the program folder and listens on a
// local socket (private to the user); a later copy finds the lock taken and asks the first copy, over the socket,
// to bring its window to the front.
#include <QString>
#include <functional>

namespace os {

// True when another live copy holds the program folder's lock. Otherwise this copy takes the lock (kept until
// ReleaseInstance or the end of the process) and starts answering later copies. A lock that names no live copy
// (its copy has ended, or the file is empty or unreadable) is stale and taken over. A folder where no lock file
// can be made counts as having no other copy.
bool AnotherCopyRunning(const QString& programFolder, const QString& programName);
// True while this copy holds the program folder's lock (it is the running copy).
bool HoldsInstanceLock();
// Asks the copy that holds the lock to come to the front; true once it confirmed within the time. A copy that
// is still starting is asked again until it listens. False at once for the copy that holds the lock itself.
bool HandOverToRunningCopy(const QString& programFolder, const QString& programName, int timeoutMs = 5000);
// What this copy does when a later copy hands over (runs in the event loop).
void SetActivationHandler(std::function<void()> handler);
// Gives up the lock and stops answering.
void ReleaseInstance();

} // namespace os
