/*
 * Plays one seeded run from start to report: the run swaps the program's message, wait, pause,
 * desktop, launcher and file chooser services for its own, takes random steps until the budget or
 * the first failure, then puts the test services back. Random choices go through pick(), so the
 * seed and the order of the draws decide what happens. Three parties share the file-level state:
 * journal() and beat() write it on the run's thread, the watchdog thread reads it, and so does the
 * crash handler. fail() records a fault without throwing; the loop in run() sees it and stops.
 */
#include "Exerciser.h"

#include "KnownFaults.h"
#include "support/TestServices.h"

#include "core/core.h"
#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "reports/ReportExport.h"

#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/WaitNotice.h"
#include "platform/os/Launcher.h"
#include "platform/vb/VBError.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace exerciser {

namespace {

// What a crash or a hang prints before the process goes: the seed, the command that repeats the run and the
// last steps. Written by the run after every step, read by the signal handler and the watchdog.
std::mutex g_textMutex;
// One finished text, rebuilt by journal(), because a signal handler can only write bytes out and
// must not format or allocate.
std::string g_lastWords;
std::string g_openWindows; // the visible windows, as the last watch saw them
// Zero until the first beat(), which alone would look like a very old step. That is why run()
// calls beat() before it sets g_watching.
std::atomic<qint64> g_lastBeat{0};
std::atomic<bool> g_watching{false};
constexpr qint64 HangMs = 30000;

// The steady clock, so that setting the system time can neither fake a hang nor hide one.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Uses plain write() on the error descriptor, which is allowed in a signal handler where stdio is
// not. The handler takes no lock because the crashed thread may hold it already; the watchdog
// calls this with the lock held.
void writeLastWords(const char* headline)
{
    const std::string& text = g_lastWords; // no lock: the process is going
    const ssize_t a = ::write(2, headline, strlen(headline));
    const ssize_t b = ::write(2, text.data(), text.size());
    const ssize_t c = ::write(2, g_openWindows.data(), g_openWindows.size());
    (void)a;
    (void)b;
    (void)c;
}

void onCrash(int signal)
{
    writeLastWords("\n*** EXERCISER: the program crashed (signal) ***\n");
    // With the default action restored, the signal raised again ends the process as the crash
    // itself would, so the parent sees the true signal. Without this line the raise would lead
    // back into this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The watchdog: a step that has not returned after 30 s is a hang. It polls once a second.
void watchdog(std::atomic<bool>* stop)
{
    while (!stop->load()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (g_watching.load() && monotonicMs() - g_lastBeat.load() > HangMs) {
            // Held until the process exits, so a step that comes back late cannot replace the text
            // while it is being written.
            std::lock_guard<std::mutex> lock(g_textMutex);
            writeLastWords("\n*** EXERCISER: a step hangs (no return within 30 s) ***\n");
            // Where the program's thread is, where a debugger is at hand (RS_EXERCISER_HANG_TRACE=0: not looked for).
            if (qEnvironmentVariable("RS_EXERCISER_HANG_TRACE") != QLatin1String("0") && QFile::exists(QStringLiteral("/usr/bin/gdb"))) {
                // The debugger runs as a child process and attaches to this one by its process id.
                // The grep keeps the frame lines and thread headers and sends them to the error
                // output beside the last words.
                const std::string command = "/usr/bin/gdb -batch -nx -p " + std::to_string(::getpid()) +
                                            " -ex 'thread apply all bt 40' 2>/dev/null | grep -E '^#|^Thread' 1>&2";
                const int traced = std::system(command.c_str());
                (void)traced;
            }
            // A server of the run's own would outlive the process: it is stopped first.
            const QString env = qEnvironmentVariable("RS_MARIADB_ENV");
            // Only a path with this folder prefix counts as the run's own server; a server the
            // variable names elsewhere is left running.
            if (env.contains(QLatin1String("/test_exerciser-"))) {
                const std::string stop = "bash '" RS_SOURCE_DIR "/scripts/mariadb-test-server.sh' stop '" +
                                         QFileInfo(env).absolutePath().toStdString() + "' >/dev/null 2>&1";
                const int stopped = std::system(stop.c_str());
                (void)stopped;
            }
            // Leaves without destructors or exit handlers, which could wait for the very thread
            // that hangs.
            std::_Exit(124);
        }
    }
}

// The wait notice of a database file another program holds, answered by the run.
class RandomWaits : public vb::WaitService {
public:
    explicit RandomWaits(Exerciser& run) : m_run(run) {}
    bool keepWaiting(const QString& what, int waitedMs) override { return m_run.answerWait(what, waitedMs); }

private:
    Exerciser& m_run;
};

// Hands each box to the run, so that the answer is drawn from the seeded generator and the text
// reaches the journal.
class RandomMessages : public vb::MessageBoxService {
public:
    explicit RandomMessages(Exerciser& run) : m_run(run) {}
    int show(const QString& prompt, int style, const QString& title) override { return m_run.answerMessage(prompt, style, title); }

private:
    Exerciser& m_run;
};

// How deep the program is in its yields and pauses now (the run's thread only).
int g_yieldDepth = 0;

// A depth and not a flag, because an event handled inside a yield can pause in turn: the inner end
// takes 2 back to 1 and the program still counts as yielding. The destructor keeps the count right
// when an exception leaves the yield.
struct Yielding {
    Yielding() { ++g_yieldDepth; }
    ~Yielding() { --g_yieldDepth; }
};

// The program's pauses and yields as the desktop runs them, so that the input of a real hand reaches the
// windows in the middle of an action just as it would there; only the pauses are kept short (a few
// milliseconds instead of up to a second) to keep the run's pace.
class RealPauses : public vb::PauseService {
public:
    explicit RealPauses(vb::PauseService& desktop) : m_desktop(desktop) {}
    void sleep(int milliseconds) override
    {
        Yielding in;
        // A pause of 1000 ms becomes 5 ms, while one of 3 ms stays as it is.
        m_desktop.sleep(std::min(milliseconds, 5));
    }
    void doEvents() override
    {
        Yielding in;
        m_desktop.doEvents();
    }
    void repaintOnly() override
    {
        Yielding in;
        m_desktop.repaintOnly();
    }

private:
    vb::PauseService& m_desktop;
};

// The desktop's busy pointer; the end of the program is caught as in every test.
class RealBusyPointer : public vb::DesktopService {
public:
    RealBusyPointer(vb::DesktopService& desktop, testing_support::TestDesktop& test) : m_desktop(desktop), m_test(test) {}
    void setBusy(bool busy) override
    {
        m_desktop.setBusy(busy);
        m_test.setBusy(busy);
    }
    void beep() override { m_test.beep(); }
    [[noreturn]] void endProgram(int exitCode) override { m_test.endProgram(exitCode); }

private:
    vb::DesktopService& m_desktop;
    testing_support::TestDesktop& m_test;
};

// Outside programs (calculator, help viewer, browser, mail) are recorded, never started.
class NoLaunches : public os::Launcher {
public:
    // Reports success, so the program carries on as if the outside program had started.
    bool startDetached(const QString&, const QStringList&) override { return true; }
    bool viewTextFile(const QString&) override { return true; }
    bool openDocument(const QString&) override { return true; }
    qint64 startProcess(const QString&, const QStringList&) override { return 0x7ffffff0; }
};

// The export's file chooser answers with the file the run chose for the command (empty: cancelled).
class ScratchFiles : public ExportFileDialog {
public:
    // Keeps a reference to the run's field, so a step can set the name long after this object was
    // installed.
    explicit ScratchFiles(QString& next) : m_next(next) {}
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&, const QString& suffix) override
    {
        QString chosen = m_next;
        // A name serves one chooser only; a second one in the same command is answered as
        // cancelled unless the run sets a new name. With the suffix PDF, a chosen /tmp/a comes
        // back as /tmp/a.pdf.
        m_next.clear();
        if (!chosen.isEmpty() && !suffix.isEmpty()) chosen += QLatin1Char('.') + suffix.toLower();
        return chosen;
    }

private:
    QString& m_next;
};

const char* buttonName(int answer)
{
    switch (answer) {
    case vb::vbOK: return "OK";
    case vb::vbCancel: return "Cancel";
    case vb::vbAbort: return "Abort";
    case vb::vbRetry: return "Retry";
    case vb::vbIgnore: return "Ignore";
    case vb::vbYes: return "Yes";
    case vb::vbNo: return "No";
    default: return "?";
    }
}

} // namespace

// These names also go into the test filter of the command that journal() prints, so they must
// match the names of the test's parameters.
QString WorldName(World world)
{
    switch (world) {
    case World::SqliteWritable: return QStringLiteral("SqliteWritable");
    case World::SqliteReadOnly: return QStringLiteral("SqliteReadOnly");
    case World::MariaDbFull: return QStringLiteral("MariaDbFull");
    case World::MariaDbSelectOnly: return QStringLiteral("MariaDbSelectOnly");
    }
    return {};
}

bool CanOnlyRead(World world) { return world == World::SqliteReadOnly || world == World::MariaDbSelectOnly; }

RunSettings RunSettings::fromEnvironment(quint64 defaultSeed, int defaultSteps)
{
    RunSettings s;
    bool ok = false;
    s.seed = qEnvironmentVariable("RS_EXERCISER_SEED").toULongLong(&ok);
    // An unset or unreadable variable leaves ok false and brings the default. A seed of 0 given on
    // purpose is kept, while 0 or negative steps fall back to the default.
    if (!ok) s.seed = defaultSeed;
    s.steps = qEnvironmentVariable("RS_EXERCISER_STEPS").toInt(&ok);
    if (!ok || s.steps <= 0) s.steps = defaultSteps;
    s.knownFaults = qEnvironmentVariableIntValue("RS_EXERCISER_KNOWN_FAULTS") == 1;
    // With a default of seed 7 and 500 steps, seed 7 with 800 steps must meet the goals; seed 7
    // with 120 steps, or seed 8, need not.
    s.budget = s.seed == defaultSeed && s.steps >= defaultSteps;
    return s;
}

Exerciser::Exerciser(World world, RunSettings settings, WorldHooks hooks, MainMenu& main,
                     testing_support::ServiceScope& services, const DeskSetting& desk, Goals goals)
    : m_world(world), m_settings(settings), m_desk(desk), m_goals(goals), m_hooks(std::move(hooks)), m_main(main),
      m_services(services)
{
    // The seed goes in as its low and high 32 bits, since seed_seq works on 32-bit values. The
    // world is mixed in, so one seed gives different runs in different worlds.
    std::seed_seq seq{std::uint32_t(settings.seed), std::uint32_t(settings.seed >> 32), std::uint32_t(world)};
    m_rng.seed(seq);
    m_watch.setInterval(25);
    // The timer fires in whichever event loop is running, so windows that a command opens in a
    // modal loop of its own are still noticed. It does not tick before run() starts it.
    connect(&m_watch, &QTimer::timeout, this, [this] { watchWindows(); });
}

Exerciser::~Exerciser()
{
    // A shell that still holds the data file must not outlive the run. Normally endHold() has
    // dealt with it before this point.
    if (m_hold.shell) m_hold.shell->kill();
    delete m_hold.shell;
}

bool RunSettings::takes(const QString& path) const { return knownFaults || !KnownFaultPaths.contains(path); }

bool Exerciser::allowed(const QString& path) const { return m_settings.takes(path); }

bool Exerciser::programYields() const { return g_yieldDepth > 0; }

namespace {

// The last lines of the program's own log: what the program did inside the failed step (its reads, waits and
// messages), which the journal of the user's commands does not show.
QString programLogTail(int lines)
{
    QFile log(gstrAppDir + gstrExeName + QStringLiteral(".log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    const QStringList all = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString tail = QStringLiteral("program log, last lines:\n");
    // Of 100 lines with 30 wanted, it begins at index 70; a log of 12 lines is taken from its
    // start.
    for (qsizetype i = std::max<qsizetype>(0, all.size() - lines); i < all.size(); ++i)
        tail += QStringLiteral("  ") + all[i].simplified() + QLatin1Char('\n');
    return tail;
}

} // namespace

// Gives 0 to count - 1. With one choice or none it returns 0 without drawing, so the generator
// does not move on; adding or removing a draw anywhere changes the rest of a seeded run.
int Exerciser::pick(int count) { return count <= 1 ? 0 : int(m_rng() % std::uint64_t(count)); }

void Exerciser::journal(const QString& line)
{
    m_journal.append(QStringLiteral("#%1 ").arg(m_step) + line);
    // The command names the step reached, not the budget: at step 137 of 500 it says
    // RS_EXERCISER_STEPS=137. Once a fault is recorded its step is used instead, so later journal
    // lines do not shift it.
    std::string text = QStringLiteral("seed %1, world %2, step %3 of %4\nreproduce: %5\nlast steps:\n")
                           .arg(m_settings.seed)
                           .arg(WorldName(m_world) + QLatin1Char(' ') + m_desk.name)
                           .arg(m_failedStep ? m_failedStep : m_step)
                           .arg(m_settings.steps)
                           .arg(QStringLiteral("RS_EXERCISER_SEED=%1 RS_EXERCISER_STEPS=%2%3 xvfb-run -a -s '-screen 0 1280x1024x24' "
                                               "env QT_QPA_PLATFORM=xcb LANG=%6.UTF-8 LC_ALL=%6.UTF-8 %4 --gtest_filter='*/%5'")
                                    .arg(m_settings.seed)
                                    .arg(m_failedStep ? m_failedStep : m_step)
                                    .arg(m_settings.knownFaults ? QStringLiteral(" RS_EXERCISER_KNOWN_FAULTS=1") : QString())
                                    .arg(QCoreApplication::applicationFilePath(),
                                         WorldName(m_world) + (m_desk.name == QLatin1String("en_US") ? QString() : QLatin1Char('_') + m_desk.name))
                                    .arg(m_desk.name))
                           .toStdString();
    for (qsizetype i = std::max<qsizetype>(0, m_journal.size() - 40); i < m_journal.size(); ++i)
        text += "  " + m_journal[i].toStdString() + "\n";
    // The text is built before the lock is taken, which keeps the watchdog's wait short.
    std::lock_guard<std::mutex> lock(g_textMutex);
    g_lastWords = std::move(text);
}

void Exerciser::noteOpenWindows(const QString& windows)
{
    std::lock_guard<std::mutex> lock(g_textMutex);
    g_openWindows = (QStringLiteral("open windows: ") + windows + QLatin1Char('\n')).toStdString();
}

void Exerciser::fail(const QString& what)
{
    // The first fault wins, since later ones may merely follow from it. The step number is stored
    // before journal() runs because the text built there uses it. The caller goes on after this
    // returns.
    if (!m_summary.failure.isEmpty()) return;
    m_failedStep = m_step;
    m_summary.failure = what;
    journal(QStringLiteral("FAULT: ") + what);
}

void Exerciser::beat() { g_lastBeat = monotonicMs(); }

int Exerciser::answerMessage(const QString& prompt, int style, const QString& title)
{
    ++m_messagesThisStep;
    ++m_summary.messages;
    const QString shown = QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).left(200);
    // Recognised by the wording of the message, so a change of that text in the program must be
    // made here too. run() compares the flag with the hold and the Stop Waiting answer once the
    // step is over.
    if (prompt.contains(QLatin1String("in use by another program"))) {
        m_inUseToldThisStep = true;
        m_hold.met = true;
        ++m_summary.inUseTold;
    }
    // Ends the run, so no random answer is drawn.
    if (prompt.startsWith(QLatin1String("Unexpected Error"))) {
        fail(QStringLiteral("the fatal-error report: \"") + shown + QLatin1Char('"'));
        return vb::vbCancel;
    }
    // One row for each button set of the message box style. Rows with fewer than three buttons are
    // filled up by repeating one, and counts keeps pick() away from the filler.
    static const int buttons[6][3] = {
        {vb::vbOK, vb::vbOK, vb::vbOK},         {vb::vbOK, vb::vbCancel, vb::vbCancel},
        {vb::vbAbort, vb::vbRetry, vb::vbIgnore}, {vb::vbYes, vb::vbNo, vb::vbCancel},
        {vb::vbYes, vb::vbNo, vb::vbNo},         {vb::vbRetry, vb::vbCancel, vb::vbCancel},
    };
    static const int counts[6] = {1, 2, 3, 3, 2, 2};
    // The low three bits choose the button set; icon and default-button bits are dropped. Style 36
    // is 32 + 4 and gives row 4, Yes or No. Values 6 and 7 have no row and are treated as OK
    // alone.
    const int kind = (style & 0x7) < 6 ? (style & 0x7) : 0;
    const int answer = buttons[kind][pick(counts[kind])];
    journal(QStringLiteral("    message [%1]: \"%2\" -> %3").arg(title, shown, QLatin1String(buttonName(answer))));
    return answer;
}

QWidget* Exerciser::activeWindow() const
{
    // A visible association window comes before the main window; one that is loaded but hidden
    // does not count.
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* a = qobject_cast<frmAssociations*>(form); a && a->isVisible()) return a;
    return &m_main;
}

void Exerciser::activate(QWidget* window)
{
    if (!window->isVisible() || QApplication::activeWindow() == window) return;
    window->raise();
    window->activateWindow();
    // Field handlers run on focus changes, which only an active window sees; without a window manager the
    // activation may not come, and the toolkit is told directly.
    if (!QTest::qWaitForWindowActive(window, 1000)) QApplication::setActiveWindow(window);
}

RunSummary Exerciser::run()
{
    // Returns before any service is replaced or thread started, so there is nothing to undo.
    if (!m_hand.ok()) {
        m_summary.failure = QStringLiteral("no X display with the test extension: the real hand cannot give its input");
        return m_summary;
    }
    // The overrides are cleared first, so that pauses() and desktop() give the desktop's own
    // services for the wrappers below to hold. Otherwise the wrappers would wrap the test's
    // services.
    vb::setPauseService(nullptr);
    vb::setDesktopService(nullptr);
    RealPauses pauses(vb::pauses());
    RealBusyPointer busy(vb::desktop(), m_services.desktop);
    vb::setPauseService(&pauses);
    vb::setDesktopService(&busy);
    RandomMessages messages(*this);
    RandomWaits waits(*this);
    vb::setWaitService(&waits);
    NoLaunches launches;
    ScratchFiles files(m_nextExportFile);
    SetExportFileDialog(&files);
    vb::setMessageBoxService(&messages);
    os::setLauncher(&launches);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onCrash);
    std::atomic<bool> stopWatchdog{false};
    std::thread dog(watchdog, &stopWatchdog);
    beat();
    g_watching = true;
    m_probe = m_hooks.probe();
    m_watch.start();

    journal(QStringLiteral("start: %1 associations, tab %2").arg(m_main.cboAssociations->count()).arg(gintTabNumber));
    for (m_step = 1; m_step <= m_settings.steps && m_summary.failure.isEmpty(); ++m_step) {
        beat();
        m_messagesThisStep = 0;
        m_saveStep = false;
        m_writeStep = false;
        m_gaveUpThisStep = false;
        m_inUseToldThisStep = false;
        try {
            step();
            // Several rounds, so that work which one event posts for later is also done before the
            // checks look at the windows and the database.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            // Noted before endHold() lets go, because the check of the in-use message below must
            // know whether the file was held during the step. The hold ends before afterStep(),
            // which reads the same database.
            const bool held = m_hold.shell != nullptr;
            endHold();
            // Stop Waiting gives up the action, and the user learns why.
            if (m_gaveUpThisStep && !m_inUseToldThisStep && m_summary.failure.isEmpty())
                fail(QStringLiteral("Stop Waiting was answered, but no message told that the database is in use by another program"));
            if (m_inUseToldThisStep && !held && m_summary.failure.isEmpty())
                fail(QStringLiteral("a message told the database in use by another program, but none held it"));
            // Counts steps, not commands: a step that gave two writing commands adds one.
            if (m_writeStep) ++m_summary.writesTried;
            if (m_summary.failure.isEmpty()) afterStep();
            if (m_summary.failure.isEmpty() && m_step % 50 == 0) checkIntegrity();
        } catch (const vb::ProgramEnded& e) {
            fail(QStringLiteral("the program ended (exit code %1)").arg(e.exitCode));
        } catch (const vb::VBError& e) {
            fail(QStringLiteral("error %1 escaped to the event loop: %2").arg(e.number()).arg(e.description()));
        } catch (const std::exception& e) {
            fail(QStringLiteral("exception escaped to the event loop: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // An exception skips the endHold() inside the loop, so a hold may still be open here.
    endHold();
    // A loop that ran to its end leaves m_step one too high: after 500 steps it is 501, and the
    // minimum brings back 500.
    m_summary.steps = m_failedStep ? m_failedStep : std::min(m_step, m_settings.steps);
    if (m_summary.failure.isEmpty()) {
        // Gives the last integrity check its own 30 seconds.
        beat();
        checkIntegrity();
    }
    m_summary.unmet = unmetGoals();
    // Unmet goals are reported for any run, but they fail only one that counts as the full budget.
    if (m_summary.failure.isEmpty() && m_settings.budget && !m_summary.unmet.isEmpty())
        fail(QStringLiteral("the run did not meet what its world is for: ") + m_summary.unmet.join(QStringLiteral("; ")));
    m_hand.finish();
    vb::SetBusyPointer(false);

    m_watch.stop();
    // Switched off before the join, since no more beats come. The join can take up to a second,
    // until the watchdog wakes, and must happen before stopWatchdog goes out of scope.
    g_watching = false;
    stopWatchdog = true;
    dog.join();
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
    // The services installed above are local objects of this function, so the pointers to them
    // must be replaced before it returns.
    os::setLauncher(nullptr);
    SetExportFileDialog(nullptr);
    vb::setMessageBoxService(&m_services.messages);
    vb::setWaitService(&m_services.waits);
    vb::setPauseService(&m_services.pauses);
    vb::setDesktopService(&m_services.desktop);
    // RS_EXERCISER_JOURNAL=1 prints every step of the run.
    if (qEnvironmentVariableIntValue("RS_EXERCISER_JOURNAL") == 1)
        for (const QString& line : std::as_const(m_journal)) std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
    if (!m_summary.failure.isEmpty()) {
        std::lock_guard<std::mutex> lock(g_textMutex);
        // The last words already hold the seed, the repeat command and the FAULT line, because
        // fail() wrote it through journal().
        m_summary.failure = QStringLiteral("FAULT at step %1: %2\n").arg(m_failedStep).arg(m_summary.failure) +
                            QString::fromStdString(g_lastWords) + programLogTail(30);
    }
    return m_summary;
}

} // namespace exerciser
