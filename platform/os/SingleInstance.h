#pragma once
// One running copy per program folder. The first copy holds a lock file in the program folder and listens on a
// local socket in the user's runtime folder (private to the user); a later copy finds the lock taken and asks
// the first copy, over the socket, to bring its window to the front. Either end checks that the other is a
// process of the same user.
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
// Who the program folder's lock names, for the user's message when a hand-over fails.
struct InstanceLockHolder {
    QString lockFile;
    qint64 processId = 0;
    QString hostName;
    QString program;
    bool otherHost = false; // named by a copy on another computer (a shared folder)
};
InstanceLockHolder LockHolder(const QString& programFolder, const QString& programName);
// Takes over a lock of this computer that no live copy keeps locked (its process id now belongs to another
// process, such as a copy of the program in another folder); true when this copy then holds the lock and
// answers later copies. A lock of another computer is never taken over: its copy may be running there.
bool TakeOverUnheldLock(const QString& programFolder, const QString& programName);
// What this copy does when a later copy hands over (runs in the event loop).
void SetActivationHandler(std::function<void()> handler);
// Gives up the lock and stops answering.
void ReleaseInstance();

} // namespace os
