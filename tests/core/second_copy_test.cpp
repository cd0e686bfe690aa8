// One running copy per program folder, between real processes: the built program is copied into a program
// folder of the test's own.
#include "core/ProgramLog.h"
#include "core/core.h"

#include "platform/forms/Form.h"
#include "platform/os/SingleInstance.h"
#include "support/OtherUser.h"
#include "support/SampleReserveSummary.h"
#include "support/TestServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SecondCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The whole program folder, as installed (the program, its databases and documents), without the
        // build's own log and lock.
        const QDir source(QStringLiteral(RS_TEST_PROGRAM_DIR));
        for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
            if (file.suffix() == QStringLiteral("log") || file.suffix() == QStringLiteral("lock")) continue;
            ASSERT_TRUE(QFile::copy(file.absoluteFilePath(), folder.filePath(file.fileName())));
        }
        program = folder.filePath(QStringLiteral("ReserveStudy"));
        ASSERT_TRUE(QFile::exists(program));
        // The copies run unattended: the main window's load finds a Reserve Summary and asks nothing.
        testing_support::AddSampleReserveSummary(folder.filePath(QStringLiteral("ReserveDB.mdb")));
        // Configuration of the copies stays inside the test's folder.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        for (QProcess* p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        os::ReleaseInstance();
    }
    QProcess* start()
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(environment);
        p->setWorkingDirectory(folder.path());
        p->start(program, {});
        EXPECT_TRUE(p->waitForStarted(10000));
        started.append(p);
        return p;
    }
    QString log() const
    {
        QFile f(folder.filePath(QStringLiteral("ReserveStudy.log")));
        // Only a file: reading a FIFO there would wait, and would be the writer a copy's open waits for.
        if (!QFileInfo(f.fileName()).isFile()) return {};
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool waitForLog(const QString& text, int ms = 20000) const
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (log().contains(text)) return true;
            QThread::msleep(50);
        }
        return false;
    }
    // How often a line that only a start-up writes stands in the log: once per copy that wrote it.
    int starts(const QString& text) const { return int(log().count(text)); }
    // Waits for the process while this process's own event loop runs (it may be the first copy).
    static bool finishesWithin(QProcess* p, int ms)
    {
        if (p->state() == QProcess::NotRunning) return true;
        QEventLoop loop;
        QObject::connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return p->state() == QProcess::NotRunning;
    }

    // Capitals and a blank in the path: the program folder is used as the system spells it.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/Reserve Study Program-XXXXXX")};
    QString program;
    QProcessEnvironment environment;
    QList<QProcess*> started;
};

TEST_F(SecondCopyTest, TheSecondCopyEndsBeforeItWritesTheLog)
{
    QProcess* first = start();
    ASSERT_TRUE(waitForLog(QStringLiteral("Form Loaded: MainMenu")) && waitForLog(QStringLiteral("\r\nReserve Study: ")))
        << log().toStdString();
    // The update check due at a first start runs once the window is shown; the shipped update host does not
    // exist, so it ends with this line.
    ASSERT_TRUE(waitForLog(QStringLiteral("\r\nNo Internet Connection: "), 60000)) << log().toStdString();
    const QString before = log();
    // The start-up's lines, in their order. At a first start the main window loads while the settings are
    // read: the default data database is opened then, before the title is logged.
    const qsizetype splash = before.indexOf(QStringLiteral("\r\nForm Loaded: SplashScreen: "));
    const qsizetype opened = before.indexOf(QStringLiteral("\r\nControl Database Opened Successfully: "));
    const qsizetype title = before.indexOf(QStringLiteral("\r\nReserve Study: "));
    const qsizetype main = before.indexOf(QStringLiteral("\r\nForm Loaded: MainMenu: "));
    EXPECT_TRUE(before.startsWith(QStringLiteral("Program: ReserveStudy; Version: 1.00.0000; Date: ")));
    EXPECT_TRUE(splash > 0 && splash < opened && opened < title && splash < main) << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("\r\nExamining Error File: '") + folder.path() +
                                QStringLiteral("/ReserveStudy.log'\r\n")));

    QProcess* second = start();
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // The first copy may still be adding lines of its own; none is a second start's.
    const QString after = log();
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    for (const QString& line : {QStringLiteral("Program: ReserveStudy; Version: "), QStringLiteral("Log started: "),
                                QStringLiteral("\r\nForm Loaded: SplashScreen: "), QStringLiteral("\r\nExamining Error File: ")})
        EXPECT_EQ(starts(line), 1) << line.toStdString() << "\n" << after.toStdString();
}

TEST_F(SecondCopyTest, TheFirstCopysWindowIsRestoredAndBroughtToTheFront)
{
    // This test process is the first copy of the test's program folder.
    ASSERT_FALSE(os::AnotherCopyRunning(folder.path(), QStringLiteral("ReserveStudy")));
    os::SetActivationHandler(BringThisCopyToFront);
    vb::Form window(QStringLiteral("MainMenu"));
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());

    QProcess* second = start();
    ASSERT_TRUE(finishesWithin(second, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("ReserveStudy.log"))));
}

// The lock is held, but nothing answers the hand-over (a copy that is stuck, or one on another computer): the
// copy does not run beside it, and tells the user which copy holds the lock instead of ending silently.
TEST_F(SecondCopyTest, WithoutAnAnswerTheUserLearnsWhichCopyHoldsTheLock)
{
    const QString lockFile = folder.filePath(QStringLiteral("ReserveStudy.lock"));
    gstrAppDir = folder.path() + QLatin1Char('/');
    gstrExeName = QStringLiteral("ReserveStudy");
    gstrTitle = QStringLiteral("Reserve Study");
    const auto endOf = [] {
        try {
            ActivatePrevInstance();
        } catch (const vb::ProgramEnded& e) {
            return e.exitCode;
        }
        return -1;
    };
    {
        QLockFile held(lockFile);
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_TRUE(os::AnotherCopyRunning(folder.path(), QStringLiteral("ReserveStudy")));
        testing_support::ServiceScope services;
        services.messages.script({vb::vbOK});
        EXPECT_EQ(endOf(), 1);
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(services.messages.shown[0].prompt,
                  QStringLiteral("Reserve Study is already running: process %1 on the computer '%2' holds the lock "
                                 "'%3' and did not answer.\r\n\r\nClose that copy of Reserve Study and start it again.")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QSysInfo::machineHostName(), QFileInfo(lockFile).canonicalFilePath()));
        EXPECT_EQ(services.messages.shown[0].style, vb::vbCritical | vb::vbOKOnly);
    }
    // A lock of another computer: its copy cannot be asked from here, and may be running there.
    {
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("4242\nReserveStudy\nanother-computer\n");
    }
    testing_support::ServiceScope services;
    services.messages.script({vb::vbOK});
    EXPECT_EQ(endOf(), 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("process 4242 on the computer 'another-computer'")));
    EXPECT_TRUE(QFile::exists(lockFile));
    EXPECT_FALSE(os::HoldsInstanceLock());
}

// A lock that names a live copy of the program run from another folder: that copy holds another folder's lock,
// not this one. The copy started here takes the lock over and runs, and the other copy runs on.
TEST_F(SecondCopyTest, ALockNamingACopyInAnotherFolderIsTakenOver)
{
    QTemporaryDir elsewhere{QDir::tempPath() + QStringLiteral("/Other Program-XXXXXX")};
    for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(file.absoluteFilePath(), elsewhere.filePath(file.fileName())));
    auto* other = new QProcess;
    started.append(other);
    other->setProcessEnvironment(environment);
    other->setWorkingDirectory(elsewhere.path());
    other->start(elsewhere.filePath(QStringLiteral("ReserveStudy")), {});
    ASSERT_TRUE(other->waitForStarted(10000));
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(elsewhere.filePath(QStringLiteral("ReserveStudy.lock"))) && !deadline.hasExpired())
        QThread::msleep(50);
    {
        QFile lock(folder.filePath(QStringLiteral("ReserveStudy.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(other->processId()) + "\nReserveStudy\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    QProcess* copy = start();
    EXPECT_TRUE(waitForLog(QStringLiteral("Form Loaded: MainMenu"))) << log().toStdString();
    EXPECT_EQ(copy->state(), QProcess::Running);
    EXPECT_EQ(other->state(), QProcess::Running);
    QLockFile held(folder.filePath(QStringLiteral("ReserveStudy.lock")));
    qint64 pid = 0;
    QString hostName;
    QString application;
    EXPECT_TRUE(held.getLockInfo(&pid, &hostName, &application));
    EXPECT_EQ(pid, copy->processId());
}

// A process of another user listening at the path, answering every request with "ok" as a copy would. Plain
// system calls only: the child of a forked test process must not touch the toolkit.
pid_t squat(const QString& path, uid_t user)
{
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 5) != 0)
        ::_exit(3);
    for (;;) {
        const int peer = ::accept(server, nullptr, nullptr);
        char request[64];
        if (::read(peer, request, sizeof request) > 0 && ::write(peer, "ok\n", 3) != 3) ::_exit(4);
        ::close(peer);
    }
}

// The hand-over socket lies in the user's own runtime folder; a socket there that belongs to another user (the
// folder once opened to others) is never handed over to.
TEST_F(SecondCopyTest, ASocketOfAnotherUserIsNeverHandedOverTo)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const struct Restore {
        ~Restore() { qunsetenv("XDG_RUNTIME_DIR"); }
    } restore;
    // This process is the first copy: it listens in the runtime folder.
    ASSERT_FALSE(os::AnotherCopyRunning(folder.path(), QStringLiteral("ReserveStudy")));
    const QStringList sockets = QDir(runtime.path()).entryList({QStringLiteral("ReserveStudy-*.socket")}, QDir::System | QDir::Files);
    ASSERT_EQ(sockets.size(), 1);
    const QString socketPath = runtime.filePath(sockets[0]);
    os::ReleaseInstance();

    // Another user takes the socket's name (possible only because the folder was opened up) and answers "ok".
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::Permissions(0x7777)));
    const pid_t squatter = squat(socketPath, 65534);
    ASSERT_GT(squatter, 0);
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(socketPath) && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(socketPath));
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    // A live holder of the lock in this process, so that only the hand-over could end the copy.
    QLockFile held(folder.filePath(QStringLiteral("ReserveStudy.lock")));
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_FALSE(os::HandOverToRunningCopy(folder.path(), QStringLiteral("ReserveStudy"), 2000));
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
}

// A lock file that names no live copy is stale: the copy started takes it over and runs as an ordinary copy.
TEST_F(SecondCopyTest, ALockThatNamesNoLiveCopyIsTakenOver)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(5000));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const struct Case {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"no lock's layout", "not a lock file\n"},
        {"a copy that has ended", QByteArray::number(ended.processId()) + "\nReserveStudy\n" + host + "\n"},
        {"a live process of another program", QByteArray::number(QCoreApplication::applicationPid()) +
                                                  "\nReserveStudy\n" + host + "\n"},
    };
    const QString lockFile = folder.filePath(QStringLiteral("ReserveStudy.lock"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.filePath(QStringLiteral("ReserveStudy.log")));
        {
            QFile lock(lockFile);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(c.content);
        }
        QProcess* copy = start();
        EXPECT_TRUE(waitForLog(QStringLiteral("Form Loaded: MainMenu"))) << log().toStdString();
        EXPECT_EQ(copy->state(), QProcess::Running);
        // The lock now names the copy that runs.
        QLockFile held(lockFile);
        qint64 pid = 0;
        QString hostName;
        QString application;
        EXPECT_TRUE(held.getLockInfo(&pid, &hostName, &application));
        EXPECT_EQ(pid, copy->processId());
        copy->kill();
        copy->waitForFinished(5000);
    }
}

// A FIFO in place of the log and of the lock, put there by whoever can write the program folder, holds nothing
// up: the copy starts, and both names become files of its own.
TEST_F(SecondCopyTest, FifosInPlaceOfTheLogAndTheLockDoNotHoldTheStart)
{
    const QStringList names = {QStringLiteral("ReserveStudy.log"), QStringLiteral("ReserveStudy.lock")};
    for (const QString& name : names)
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0666), 0);
    QProcess* copy = start();
    EXPECT_TRUE(waitForLog(QStringLiteral("Form Loaded: MainMenu"))) << "the start is held";
    EXPECT_EQ(copy->state(), QProcess::Running);
    for (const QString& name : names) EXPECT_TRUE(QFileInfo(folder.filePath(name)).isFile()) << name.toStdString();
    QLockFile held(folder.filePath(QStringLiteral("ReserveStudy.lock")));
    qint64 pid = 0;
    QString hostName, application;
    EXPECT_TRUE(held.getLockInfo(&pid, &hostName, &application));
    EXPECT_EQ(pid, copy->processId());
}

// A lock file that names no copy but belongs to another user, who left it unwritable to this one, is kept: it is
// not this user's to remove (the folder would let any user delete it).
TEST_F(SecondCopyTest, AStaleLockOfAnotherUserIsKept)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's lock file needs root";
    const QString lockFile = folder.filePath(QStringLiteral("ReserveStudy.lock"));
    {
        QFile lock(lockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("not a lock file\n");
    }
    ASSERT_TRUE(QFile::setPermissions(lockFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    {
        testing_support::AsOtherUser nobody;
        ASSERT_TRUE(nobody.switched);
        const int unwritable = ::open(QFile::encodeName(lockFile).constData(), O_WRONLY);
        if (unwritable >= 0) ::close(unwritable);
        ASSERT_LT(unwritable, 0) << "the lock file is writable to this user";
        os::AnotherCopyRunning(folder.path(), QStringLiteral("ReserveStudy"));
        EXPECT_FALSE(os::HoldsInstanceLock());
        os::ReleaseInstance();
    }
    const QFileInfo kept(lockFile);
    ASSERT_TRUE(kept.exists());
    EXPECT_EQ(kept.ownerId(), 0u);
    QFile lock(lockFile);
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), QByteArray("not a lock file\n"));
}

TEST_F(SecondCopyTest, TheRunningCopyNeverHandsOverToItself)
{
    // The copy that holds the lock (its control database failed to open) goes on: it neither ends nor waits
    // for an answer it cannot give, and leaves no request of its own to raise its windows later.
    ASSERT_FALSE(os::AnotherCopyRunning(folder.path(), QStringLiteral("ReserveStudy")));
    int activations = 0;
    os::SetActivationHandler([&activations] { ++activations; });
    gstrAppDir = folder.path() + QLatin1Char('/');
    gstrExeName = QStringLiteral("ReserveStudy");
    {
        testing_support::ServiceScope services;
        EXPECT_NO_THROW(ActivatePrevInstance());
        EXPECT_EQ(services.desktop.ends, 0);
    }
    // A real second copy's request comes after anything this copy could have sent itself: once it has been
    // answered, exactly one activation has arrived.
    QProcess* second = start();
    ASSERT_TRUE(finishesWithin(second, 60000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(activations, 1);
    os::SetActivationHandler(nullptr);
}

TEST_F(SecondCopyTest, OfCopiesStartedAtOnceExactlyOneRuns)
{
    QList<QProcess*> copies;
    for (int i = 0; i < 3; ++i) copies.append(start());
    QProcess* running = nullptr;
    for (QProcess* p : copies) {
        if (p->waitForFinished(20000)) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        } else {
            EXPECT_EQ(running, nullptr) << "two copies run";
            running = p;
        }
    }
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(waitForLog(QStringLiteral("Form Loaded: MainMenu")));
    // One copy's log: one header and one start (the copies that ended have written all they ever will).
    const QString written = log();
    EXPECT_EQ(written.count(QStringLiteral("Program: ReserveStudy; Version: ")), 1) << written.toStdString();
    EXPECT_EQ(written.count(QStringLiteral("Log started: ")), 1) << written.toStdString();
}

} // namespace
