// The program log: one line per message, with a header written when the run first opens it, and the examination
// of the previous run's log for the report of an unexpected error.
#include "platform/os/FileModes.h"
#include "platform/os/FileSafety.h"
#include "core/ProgramLog.h"
#include "core/core.h"

#include "platform/db/ConnectionString.h"
#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <memory>
#include <optional>
#include <sys/utsname.h>

QString gstrErrorLogFile;
QString gstrLastError;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// The examination's failure line: error 75, the run time's "Path/File access error", with its sign blank.
const QString kExaminationFailed = QStringLiteral("TestForTermination Error Detected:  75\r\n");
// Blanks between a message's ": " and its time of day, the same on every line.
constexpr int kTimeGap = 50;

std::unique_ptr<QFile> gintLogFile;        // the open log; none while the log is closed
std::optional<QTime> gdtLastLogTime;      // the time written on the run's previous message line
QString gstrLogPreamble;                  // the examination's lines, each ending in CR LF
bool g_examinedThisRun = false;           // the previous log is examined at the run's first open only
bool g_sealed = false;

QMap<QString, std::function<void()>>& databaseClosers()
{
    static QMap<QString, std::function<void()>> closers;
    return closers;
}

QString headerLine()
{
    const QFileInfo exe(gstrAppDir + gstrExeName);
    const QString exeTime = exe.exists() ? LogTimeText(exe.lastModified().time()) : QString();
    return QStringLiteral("Program: ") + gstrExeName + QStringLiteral("; Version: ") + gstrVersion +
           QStringLiteral("; Date: ") + gstrExeDate + QStringLiteral("; Time: ") + exeTime;
}

bool writeText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return gintLogFile->write(bytes) == bytes.size() && gintLogFile->flush();
}

// Opens the log when it is not open. The run's first open examines the previous log and creates the file anew
// with its header; later opens in the same run (after CloseAllDatabases) append to what the run wrote.
bool ensureOpen()
{
    if (gintLogFile && gintLogFile->isOpen()) return true;
    const QString path = LogFilePath();
    auto file = std::make_unique<QFile>(path);
    bool writeHeader = true;
    if (!g_examinedThisRun) {
        gstrLogPreamble.clear();
        TestForTermination(path);
        if (!os::OpenForWritingNoLinks(*file, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        os::SetFileMode(path);
        g_examinedThisRun = true;
    } else {
        if (!os::OpenForWritingNoLinks(*file, QIODevice::WriteOnly | QIODevice::Append)) return false;
        writeHeader = file->size() == 0;
        gstrLogPreamble.clear();
    }
    gintLogFile = std::move(file);
    ArmSignalRecord(path);
    if (writeHeader) {
        QString head = headerLine() + CRLF + QStringLiteral("OS: ") + GetOSDescription() + CRLF;
        // Which folder holds the program's files, when it is not the program folder.
        if (WritingInUserDataFolder())
            head += QStringLiteral("Files: '") + WritableFolder() + QStringLiteral("' (the program folder '") +
                    gstrAppDir + QStringLiteral("' cannot be written)") + CRLF;
        if (!gstrLogPreamble.isEmpty()) head += gstrLogPreamble + CRLF;
        writeText(head);
    }
    return true;
}

QString osReleaseValue(const QString& key)
{
    QFile f(QStringLiteral("/etc/os-release"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QStringLiteral("<Error>");
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(key + QLatin1Char('='))) continue;
        QString value = line.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QStringLiteral("<Error>");
}

} // namespace

QString LogFilePath() { return WritableFolder() + gstrExeName + QStringLiteral(".log"); }
QString CrashLogFilePath() { return WritableFolder() + gstrExeName + QStringLiteral("Error.log"); }

QString LogTimeText(const QTime& time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // The log has no use for a time zone.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return QLocale::system().toString(time, format.trimmed());
}

QString RemovePasswords(const QString& text)
{
    return db::MaskConnectionPasswords(text, QString());
}

void SealProgramLog()
{
    g_sealed = true;
    // The report is in the log already.
    DisarmSignalRecord();
}

void StartNewLogRun()
{
    gintLogFile.reset();
    gdtLastLogTime.reset();
    gstrLogPreamble.clear();
    g_examinedThisRun = false;
    g_sealed = false;
    DisarmSignalRecord();
}

QString GetElapsedTime(const QTime& previous)
{
    const int now = QTime(0, 0).secsTo(vb::Now().time());
    const int before = QTime(0, 0).secsTo(previous);
    const int gap = ((now - before) % 86400 + 86400) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(gap / 3600, 2, 10, QLatin1Char('0'))
        .arg(gap / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(gap % 60, 2, 10, QLatin1Char('0'));
}

void WriteLog(const QString& text)
{
    if (g_sealed) return;
    try {
        const QTime t = vb::Now().time();
        const QTime T(t.hour(), t.minute(), t.second());
        if (!ensureOpen()) return; // lost; the next message tries again
        QString line;
        if (!gdtLastLogTime) line += QStringLiteral("Log started: ") + vb::Now().date().toString(QStringLiteral("MM/dd/yyyy")) + CRLF;
        line += RemovePasswords(text) + QStringLiteral(": ") + QString(kTimeGap, QLatin1Char(' ')) + LogTimeText(T);
        if (gdtLastLogTime) line += QStringLiteral(" Elapsed: ") + GetElapsedTime(*gdtLastLogTime);
        line += CRLF;
        writeText(line);
        gdtLastLogTime = T;
    } catch (...) {
        // A failure to log never reaches the caller.
    }
}

void TestForTermination(const QString& logPath)
{
    gstrLogPreamble = QStringLiteral("Examining Error File: '") + logPath + QStringLiteral("'") + CRLF;
    QFile file(logPath);
    // A link in the log's place is no log of this program: neither read nor copied (it is replaced on opening).
    if (!file.exists() || os::IsSymbolicLink(logPath)) return;
    // Nor is a FIFO or a device, which would hold the start while it waited for a writer.
    if (!os::IsRegularFile(logPath)) return;
    if (!os::OpenRegularForReading(file)) {
        gstrLogPreamble += kExaminationFailed;
        return;
    }
    QTextStream in(&file);
    bool inBlock = false;
    bool found = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!inBlock && line.left(20).toUpper() == QStringLiteral("UNEXPECTED ERROR IN ")) {
            inBlock = true;
            found = true;
        }
        if (!inBlock) continue;
        if (line.left(11).toUpper() == QStringLiteral("TERMINATING")) break;
        gstrLastError += line;
    }
    file.close();
    if (!found) {
        gstrLogPreamble += QStringLiteral("No Errors Found in Error Log.") + CRLF;
        return;
    }
    const QString crashLog = CrashLogFilePath();
    gstrLogPreamble += QStringLiteral("Errors Found in Error Log ") + CRLF;
    gstrErrorLogFile = crashLog;
    QFile::remove(crashLog);
    gstrLogPreamble += QStringLiteral("Copying '") + logPath + QStringLiteral("' to '") + crashLog + QStringLiteral("'") + CRLF;
    if (!QFile::copy(logPath, crashLog))
        gstrLogPreamble += kExaminationFailed;
    else
        os::SetFileMode(crashLog);
}

QString GetOSDescription()
{
    // The operating system's own description: its kernel name, the distribution's name, the kernel release,
    // the distribution's version and the machine, joined by tabs; a part that cannot be read reads "<Error>".
    utsname u{};
    const bool haveUname = ::uname(&u) == 0;
    auto part = [haveUname](const char* value) {
        return haveUname ? QString::fromLocal8Bit(value) : QStringLiteral("<Error>");
    };
    return QStringList{part(u.sysname), osReleaseValue(QStringLiteral("PRETTY_NAME")), part(u.release),
                       osReleaseValue(QStringLiteral("VERSION_ID")), part(u.machine)}
        .join(QLatin1Char('\t'));
}

void SetDatabaseCloser(const QString& owner, std::function<void()> closer)
{
    if (closer) databaseClosers().insert(owner, std::move(closer));
    else databaseClosers().remove(owner);
}

void CloseAllDatabases()
{
    if (gintLogFile) {
        gintLogFile->close();
        gintLogFile.reset();
    }
    for (const auto& closer : databaseClosers()) {
        try {
            closer();
        } catch (const vb::ProgramEnded&) {
            throw;
        } catch (...) {
        }
    }
}
