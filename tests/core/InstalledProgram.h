#pragma once
// The built program copied into a program folder of the test's own, as installed (the program, its databases
// and documents, without the build's own log and lock), and started as a real process. The steps given to
// start() are taken by the preloaded driver (tests/core/driver) in place of the user.
#include "support/SampleReserveSummary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace testing_support {

class InstalledProgram {
public:
    InstalledProgram()
    {
        EXPECT_TRUE(folder.isValid());
        const QDir source(QStringLiteral(RS_TEST_PROGRAM_DIR));
        for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
            if (file.suffix() == QStringLiteral("log") || file.suffix() == QStringLiteral("lock")) continue;
            EXPECT_TRUE(QFile::copy(file.absoluteFilePath(), path(file.fileName())));
        }
        // Nobody answers the main window's load: it finds a Reserve Summary and asks nothing.
        AddSampleReserveSummary(path(QStringLiteral("ReserveDB.mdb")));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    }
    ~InstalledProgram()
    {
        for (const auto& p : started)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    QString path(const QString& name) const { return folder.filePath(name); }
    QString program() const { return path(QStringLiteral("ReserveStudy")); }

    // Starts a copy that takes the steps ("|"-separated, see the driver) as soon as each can be taken; with a
    // umask of 0 or more, the copy runs under it.
    QProcess* start(const QString& steps = {}, int umask = -1)
    {
        auto p = std::make_unique<QProcess>();
        if (umask >= 0) p->setChildProcessModifier([umask] { ::umask(mode_t(umask)); });
        QProcessEnvironment env = environment;
        if (!steps.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RS_TEST_DRIVER));
            env.insert(QStringLiteral("RS_DRIVER_STEPS"), steps);
            // A sanitizer build's run time need not come first when the driver is preloaded.
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                         QStringLiteral(":verify_asan_link_order=0"));
        }
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(folder.path());
        p->start(program(), {});
        EXPECT_TRUE(p->waitForStarted(10000));
        started.push_back(std::move(p));
        return started.back().get();
    }

    QString log() const
    {
        QFile f(path(QStringLiteral("ReserveStudy.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/Reserve Study Program-XXXXXX")};
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> started;
};

} // namespace testing_support
