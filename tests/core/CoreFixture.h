#pragma once
// A program folder of its own for each test, with the program-wide identity set as start-up sets it, fresh
// log state, test services and a launcher that records what it was asked to start.
#include "core/ProgramLog.h"
#include "core/core.h"
#include "platform/os/Launcher.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace testing_support {

class RecordingLauncher : public os::Launcher {
public:
    struct Call {
        QString what;
        QString program;
        QStringList arguments;
    };
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        calls.append({QStringLiteral("start"), program, arguments});
        return true;
    }
    bool viewTextFile(const QString& path) override
    {
        calls.append({QStringLiteral("view"), path, {}});
        return true;
    }
    bool openDocument(const QString& pathOrUrl) override
    {
        calls.append({QStringLiteral("open"), pathOrUrl, {}});
        return true;
    }
    QList<Call> calls;
};

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        gstrAppDir = folder.path() + QLatin1Char('/');
        gstrExeName = QStringLiteral("ReserveStudy");
        gstrTitle = QStringLiteral("Reserve Study");
        gstrVersion = QStringLiteral("1.00.0000");
        gstrExeDate = QStringLiteral("12/01/2012");
        gstrMsgTitle = QStringLiteral("Main Menu");
        gstrLastError.clear();
        gstrErrorLogFile.clear();
        StartNewLogRun();
        os::setLauncher(&launcher);
    }
    void TearDown() override
    {
        CloseAllDatabases();
        StartNewLogRun();
        os::setLauncher(nullptr);
    }

    QString readLog() const
    {
        QFile f(LogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The log's lines without their CR LF ends (the last, empty piece after the final CR LF dropped).
    QStringList logLines() const
    {
        QStringList lines = readLog().split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    void setTime(int h, int m, int s) { services.clock.current.setTime(QTime(h, m, s)); }

    QTemporaryDir folder;
    ServiceScope services;
    RecordingLauncher launcher;
};

} // namespace testing_support
