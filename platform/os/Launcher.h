#pragma once
// Starting outside programs and opening documents. Programs are started with an argument list, never through a
// shell, so a path or address is always one argument. Tests install a recorder in place of the desktop launcher.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace os {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program without waiting for it; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Runs the program and waits for its end: its exit code, -2 when it could not be started, -1 when it crashed.
    virtual int runAndWait(const QString& program, const QStringList& arguments);
    // Shows a text file in the desktop's text viewer.
    virtual bool viewTextFile(const QString& path) = 0;
    // Opens a document or web address with the desktop's default program for it.
    virtual bool openDocument(const QString& pathOrUrl) = 0;
    // Starts the program without waiting for it and gives its process id; 0 when it could not be started.
    // A launcher that knows no process ids answers -1 for a started program (no process can be waited for).
    virtual qint64 startProcess(const QString& program, const QStringList& arguments);
};

// The installed launcher. Passing nullptr restores the desktop one. Not owned.
void setLauncher(Launcher* launcher);
Launcher& launcher();

} // namespace os
