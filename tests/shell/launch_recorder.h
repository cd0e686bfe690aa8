#pragma once
// What the shell's tests need around launching: a launcher that records what it was asked to start and answers
// as told, the messages of the program log without their times, and environment variables set for one test.
#include "platform/os/Launcher.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <ostream>

namespace shell_test {

class StartRecorder : public os::Launcher {
public:
    struct Call {
        QString what;
        QString program;
        QStringList arguments;
        bool operator==(const Call&) const = default;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        calls.append({QStringLiteral("start"), program, arguments});
        return pid != 0;
    }
    bool viewTextFile(const QString& path) override
    {
        calls.append({QStringLiteral("view"), path, {}});
        return opens;
    }
    bool openDocument(const QString& pathOrUrl) override
    {
        calls.append({QStringLiteral("open"), pathOrUrl, {}});
        return opens;
    }
    qint64 startProcess(const QString& program, const QStringList& arguments) override
    {
        calls.append({QStringLiteral("process"), program, arguments});
        return pid;
    }
    // Above the kernel's largest process id: nothing can be waiting behind it.
    qint64 pid = 0x7ffffff0;
    bool opens = true;
    QList<Call> calls;
};

inline void PrintTo(const StartRecorder::Call& c, std::ostream* os)
{
    *os << c.what.toStdString() << ' ' << c.program.toStdString() << " [" << c.arguments.join(u'|').toStdString()
        << ']';
}

// The messages of log lines ("text: <50 blanks><time>..."), in order; other lines are left out.
inline QStringList loggedMessages(const QStringList& lines)
{
    const QString gap = QStringLiteral(": ") + QString(50, u' ');
    QStringList out;
    for (const QString& line : lines) {
        const qsizetype at = line.lastIndexOf(gap);
        if (at >= 0) out << line.left(at);
    }
    return out;
}

// Environment variables for the lifetime of the object; the old values come back after.
class ScopedEnvironment {
public:
    void set(const char* name, const QString& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull()) qunsetenv(it.key().constData());
            else qputenv(it.key().constData(), it.value());
        }
    }

private:
    QMap<QByteArray, QByteArray> m_saved;
};

// A desktop of its own under root: configuration and data folders for the associations a test writes, and
// the system's media types (the desktop's type database) without the system's applications.
inline void UsePrivateDesktop(ScopedEnvironment& environment, const QString& root)
{
    for (const char* name : {"config", "data/applications", "system"}) QDir(root).mkpath(QLatin1String(name));
    QString mime;
    const QStringList systemDirs = (qEnvironmentVariable("XDG_DATA_DIRS").isEmpty()
                                        ? QStringLiteral("/usr/local/share:/usr/share")
                                        : qEnvironmentVariable("XDG_DATA_DIRS"))
                                       .split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : systemDirs)
        if (mime.isEmpty() && QFileInfo(dir + QStringLiteral("/mime")).isDir()) mime = dir + QStringLiteral("/mime");
    if (!mime.isEmpty()) QFile::link(mime, root + QStringLiteral("/system/mime"));
    environment.set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    environment.set("XDG_CONFIG_DIRS", root + QStringLiteral("/system"));
    environment.set("XDG_DATA_HOME", root + QStringLiteral("/data"));
    environment.set("XDG_DATA_DIRS", root + QStringLiteral("/system"));
}

} // namespace shell_test
