// Another program holds the data database file now and then: the sqlite3 shell takes it inside BEGIN EXCLUSIVE
// (nobody else may read or write) or BEGIN IMMEDIATE (others may read, not write), keeps it for a while shorter
// or longer than the program's one-second notice and its five-second opening wait, and lets go by itself while
// the user goes on with the program's commands. The wait notice is answered at random: waiting on, or Stop
// Waiting, after which the program must tell that the database is in use.
#include "Exerciser.h"

#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"

#include "platform/forms/Form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <array>

namespace exerciser {

namespace {

// How long the other program holds the file: a moment that passes unseen, past the notice, past the opening's
// wait, and longer still (but well within the statements' 30 s).
int drawHoldMs(int bucket, int within)
{
    static const int from[4] = {200, 1000, 2500, 5000};
    static const int span[4] = {700, 1500, 2500, 3000};
    return from[bucket] + within % span[bucket];
}

std::array<std::int16_t, 4> recordModes()
{
    return {gintRecordMode[0], gintRecordMode[1], gintRecordMode[2], RecordModeOf(AssociationsSlot)};
}

} // namespace

void Exerciser::holdStep()
{
    startHold();
    if (!m_hold.shell) return;
    // The user goes on with a few commands while the file is held; an edit that begins or ends, or a save,
    // closes the stretch, so that the checks after the step see one edit at a time.
    const auto modes = recordModes();
    const int commands = 1 + pick(3);
    // Until a wait was given up, the budget's first command under the hold reads the file: an association
    // picked (the main window's records read again).
    const bool wanted = steering() && m_goals.holdGivenUp && m_summary.waitsGivenUp == 0;
    for (int i = 0; i < commands && m_summary.failure.isEmpty(); ++i) {
        QComboBox* list = m_main.cboAssociations;
        if (i == 0 && wanted && activeWindow() == &m_main && list->isVisible() && list->isEnabled() && list->count() > 1 &&
            gintRecordMode[0] != RecordModeAdd && gintRecordMode[0] != RecordModeModify) {
            const int index = (list->currentIndex() + 1 + pick(list->count() - 1)) % list->count();
            runCommand(QStringLiteral("pick association \"%1\" (under the hold)").arg(list->itemText(index)), [list, index] {
                list->setCurrentIndex(index);
                emit list->activated(index);
            });
        } else {
            command();
        }
        for (int j = 0; j < 3; ++j) QCoreApplication::processEvents();
        if (m_saveStep || recordModes() != modes) break;
    }
}

void Exerciser::startHold()
{
    m_hold = Hold{};
    const bool wanted = steering() && m_goals.holdGivenUp && m_summary.waitsGivenUp == 0;
    // Wanted: a hold that reads wait for too, long enough for the notice.
    m_hold.exclusive = wanted || chance(60);
    m_hold.holdMs = drawHoldMs(wanted ? 2 + pick(2) : pick(4), pick(100000));
    auto* shell = new QProcess;
    shell->start(QStringLiteral("sqlite3"), {m_hooks.holdableFile});
    if (!shell->waitForStarted(10000)) {
        delete shell;
        fail(QStringLiteral("the sqlite3 shell did not start"));
        return;
    }
    // The shell gives up on an error (no "held" then), waits three seconds for a lock of this program (a
    // statement under way would have ended before this step), holds the file for the time drawn and lets go.
    shell->write(QStringLiteral(".bail on\n.timeout 3000\nBEGIN %1;\nSELECT 'held';\n.system sleep %2\nROLLBACK;\n.quit\n")
                     .arg(m_hold.exclusive ? QStringLiteral("EXCLUSIVE") : QStringLiteral("IMMEDIATE"))
                     .arg(m_hold.holdMs / 1000.0, 0, 'f', 3)
                     .toLatin1());
    shell->closeWriteChannel();
    QByteArray said;
    while (!said.contains("held") && shell->state() != QProcess::NotRunning) {
        shell->waitForReadyRead(100);
        said += shell->readAllStandardOutput();
    }
    if (!said.contains("held")) {
        // Between two commands nothing of this program holds the file: the shell gets it within its wait.
        fail(QStringLiteral("another program could not take the data file between two commands: ") +
             QString::fromLocal8Bit(shell->readAllStandardError()).trimmed());
        shell->waitForFinished(10000);
        delete shell;
        return;
    }
    m_hold.since.start();
    m_hold.shell = shell;
    ++m_summary.holds;
    if (m_hold.exclusive) ++m_summary.holdsExclusive;
    journal(QStringLiteral("another program holds the data file (BEGIN %1) for %2 ms")
                .arg(m_hold.exclusive ? QStringLiteral("EXCLUSIVE") : QStringLiteral("IMMEDIATE"))
                .arg(m_hold.holdMs));
}

void Exerciser::endHold()
{
    if (!m_hold.shell) return;
    QProcess* shell = m_hold.shell;
    // The checks after the step read the file: they wait for the other program to let go (the test's wait,
    // not the user's: the watchdog does not count it).
    while (shell->state() != QProcess::NotRunning && m_hold.since.elapsed() < m_hold.holdMs + 20000) {
        beat();
        shell->waitForFinished(200);
    }
    const bool ended = shell->state() == QProcess::NotRunning;
    if (!ended) shell->kill();
    shell->waitForFinished(5000);
    const QString error = QString::fromLocal8Bit(shell->readAllStandardError()).trimmed();
    journal(QStringLiteral("    the other program lets go after %1 ms (%2)")
                .arg(m_hold.since.elapsed())
                .arg(m_hold.met ? QStringLiteral("met by the program") : QStringLiteral("not met")));
    if (m_hold.met) ++m_summary.holdsMet;
    delete shell;
    m_hold.shell = nullptr;
    if (!ended) fail(QStringLiteral("the other program did not end after its hold"));
    else if (!error.isEmpty()) fail(QStringLiteral("the other program's hold failed: ") + error);
}

bool Exerciser::answerWait(const QString& what, int waitedMs)
{
    const QString expected = QStringLiteral("The database ") + m_hooks.holdableFile +
                             QStringLiteral(" is in use by another program; this program waits for it.");
    if (!m_hold.shell) {
        fail(QStringLiteral("the program waits for the database while no other program holds it: \"%1\"").arg(what));
        return false;
    }
    if (what != expected) fail(QStringLiteral("the wait notice says \"%1\"").arg(what));
    if (waitedMs < 1000) fail(QStringLiteral("the wait notice came after %1 ms of waiting, before a second").arg(waitedMs));
    m_hold.met = true;
    // Given up: every further wait of the same action fails at once, until the program is back at its loop.
    if (m_hold.givenUp) return false;
    if (m_hold.lastWaitedMs < 0 || waitedMs < m_hold.lastWaitedMs) {
        ++m_summary.waitNotices;
        const bool wanted = steering() && m_goals.holdGivenUp && m_summary.waitsGivenUp == 0;
        m_hold.giveUpAtMs = chance(wanted ? 85 : 40) ? 1000 + pick(wanted ? 1000 : 3000) : 0;
        journal(QStringLiteral("    wait notice: \"Waiting %1 s...\" -> %2")
                    .arg((waitedMs + 999) / 1000)
                    .arg(m_hold.giveUpAtMs ? QStringLiteral("Stop Waiting after %1 ms").arg(m_hold.giveUpAtMs)
                                           : QStringLiteral("waits on")));
    }
    m_hold.lastWaitedMs = waitedMs;
    if (m_hold.giveUpAtMs == 0 || waitedMs < m_hold.giveUpAtMs) return true;
    m_hold.givenUp = true;
    m_gaveUpThisStep = true;
    ++m_summary.waitsGivenUp;
    journal(QStringLiteral("    Stop Waiting (after %1 ms)").arg(waitedMs));
    QTimer::singleShot(0, this, [this] {
        m_hold.givenUp = false;
        m_hold.lastWaitedMs = -1;
    });
    return false;
}

} // namespace exerciser
