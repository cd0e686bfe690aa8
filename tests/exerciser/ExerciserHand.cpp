// The real hand of the random user: double-clicks on buttons, keys pressed twice in quick succession, clicks and
// keys while a command works (its pauses, its busy pointer, a report being made), and the window manager's close
// button of a window at work. And what each world must meet within its CI budget, with the steering of the
// budget towards it.
#include "Exerciser.h"

#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"

#include "platform/forms/ShowModal.h"
#include "platform/forms/Toolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QPushButton>
#include <QEventLoop>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <iterator>

namespace exerciser {

namespace {

// A null pointer is allowed and counts as not usable, so the result of a lookup can be passed in
// directly.
bool usableWidget(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Lets the program take the input given, for at least ms (the loop takes an end of the program as a click's
// handler would hand it over).
void settle(int ms)
{
    // The nested loop lets timers, clicks and repaints of the whole program run, so windows may
    // have opened or closed when it returns. What was caught inside is thrown again only after the
    // loop has ended, because Qt does not support exceptions passing through its event loop.
    QEventLoop loop;
    vb::EventLoopScope scope(loop);
    QTimer::singleShot(std::max(ms, 1), &loop, &QEventLoop::quit);
    loop.exec();
    scope.rethrow();
}

struct HandKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
    // Must be spelled as noteCommand and writesCommand expect it. Return, Space and the F-keys are
    // left empty because what they set off depends on the focus or the window.
    const char* command; // what it stands for ("mnuSave", "mnuPrint", ...), empty for none
};

// The keys a hurried hand presses twice: Save, Return, the F-keys of the menus, Print.
const HandKey handKeys[] = {
    {Qt::Key_S, Qt::ControlModifier, "Ctrl+S", "mnuSave"},  {Qt::Key_Return, Qt::NoModifier, "Return", ""},
    {Qt::Key_F1, Qt::NoModifier, "F1", ""},                 {Qt::Key_F2, Qt::NoModifier, "F2", ""},
    {Qt::Key_F3, Qt::NoModifier, "F3", ""},                 {Qt::Key_F4, Qt::NoModifier, "F4", ""},
    {Qt::Key_P, Qt::ControlModifier, "Ctrl+P", "mnuPrint"}, {Qt::Key_Space, Qt::NoModifier, "Space", ""},
    {Qt::Key_Escape, Qt::NoModifier, "Escape", ""},
};

} // namespace

// Lists what a mouse could click now, each widget with the name used for the journal and for
// telling saves and writes. For the main window these are the toolbar, the buttons of the current
// tab page and one random tab; any other window must be a frmAssociations, as it is cast without a
// test.
QList<QPair<QWidget*, QString>> Exerciser::clickable(QWidget* window, bool main)
{
    // In the world that may only select, commands that write are left out of the list unless the
    // run allows them.
    const bool noWrites = m_world == World::MariaDbSelectOnly && !allowed(QStringLiteral("select-only-writes"));
    QList<QPair<QWidget*, QString>> out;
    vb::Toolbar* toolbar = main ? m_main.Toolbar1 : static_cast<frmAssociations*>(window)->Toolbar1;
    for (QAction* b : toolbar->buttons()) {
        const QString key = vb::Toolbar::key(b);
        if (key.isEmpty() || !b->isVisible() || !b->isEnabled() || key == QLatin1String("exit")) continue;
        if (noWrites && writesCommand(key)) continue;
        if (!main && key == QLatin1String("delete") && !allowed(QStringLiteral("association-delete"))) continue;
        if (QWidget* w = toolbar->widgetForAction(b); usableWidget(w)) out.append({w, key});
    }
    QWidget* within = main ? m_main.SSTab1->currentWidget() : window;
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>()) {
        // The toolbar's buttons are children of the association window too and were added above
        // under their command keys, so they are skipped here and not listed twice.
        if (!usableWidget(b) || b->parent() == toolbar) continue;
        const QString name = b->objectName();
        if (noWrites && writesCommand(name)) continue;
        if (name == QLatin1String("cmdCalculateDues") && !estimateOffered()) continue;
        out.append({b, name.isEmpty() ? b->text() : name});
    }
    if (main) {
        QTabBar* bar = m_main.SSTab1->tabBar();
        const int tab = pick(bar->count());
        // The number after "tab " is read back with mid(4) in handStep to find the tab's place on
        // the bar, so the form of this name must not change.
        out.append({bar, QStringLiteral("tab %1").arg(tab)});
    }
    return out;
}

// Gives the gesture inside runCommand, then lets the program run for 150 ms so that its handlers
// act within the same command.
void Exerciser::giveAndTake(const Gesture& gesture, const QString& what)
{
    runCommand(QStringLiteral("real hand: ") + what, [&] {
        m_hand.give(gesture);
        settle(150);
    });
}

void Exerciser::giveWhileWorking(const Gesture& gesture, int delayMs, const QString& what, const std::function<void()>& command)
{
    ++m_summary.inputWhileWorking;
    runCommand(QStringLiteral("real hand: ") + what + QStringLiteral(" (%1 ms after)").arg(delayMs), [&] {
        QElapsedTimer since;
        since.start();
        // The later input is set up before the command starts, because the command may block this
        // function until it is done; the delay then runs while the command works.
        m_hand.giveLater(gesture, delayMs);
        command();
        // The input is given (while the command ran, or after it), and the program takes what it held.
        settle(int(std::max<qint64>(100, delayMs + 150 - since.elapsed())));
        m_hand.finish();
        settle(100);
    });
}

// Picks one gesture at random and returns false if it gave none. In the main window 35 of 100
// rolls are double-clicks, 25 a key pressed twice, 25 input during a command and 15 nothing; the
// association window uses those last 15 for input during a command too.
bool Exerciser::handStep(QWidget* window)
{
    const bool main = window == &m_main;
    const QList<QPair<QWidget*, QString>> buttons = clickable(window, main);
    // Called before the input is given, so the marks are set by the time afterStep asks whether a
    // save belongs to this step.
    const auto noteCommand = [this](const QString& name) {
        if (name == QLatin1String("save") || name == QLatin1String("mnuSave")) m_saveStep = true;
        if (writesCommand(name)) m_writeStep = true;
    };
    const auto handKey = [&]() -> const HandKey* {
        const HandKey& k = handKeys[pick(int(std::size(handKeys)))];
        // Printing counts as a command that writes here, so the key is withheld in the world that
        // may only select. The null result makes the caller give up this gesture.
        if (QLatin1String(k.command) == QLatin1String("mnuPrint") && m_world == World::MariaDbSelectOnly &&
            !allowed(QStringLiteral("select-only-writes")))
            return nullptr;
        return &k;
    };
    const int roll = pick(100);
    if (roll < 35) {
        if (buttons.isEmpty()) return false;
        const auto& [button, name] = buttons[pick(buttons.size())];
        noteCommand(name);
        ++m_summary.doubleClicks;
        // The point (-1, -1) stands for no particular place. A tab bar is one widget for all tabs,
        // so for it the middle of the chosen tab is worked out: "tab 2" gives index 2.
        QPoint at(-1, -1);
        if (auto* bar = qobject_cast<QTabBar*>(button)) at = bar->tabRect(name.mid(4).toInt()).center();
        giveAndTake(m_hand.clicks(button, 2, at), QStringLiteral("double-click \"%1\"").arg(name));
        return true;
    }
    if (roll < 60) {
        const HandKey* k = handKey();
        if (!k) return false;
        noteCommand(QLatin1String(k->command));
        // Estimate Monthly Dues has no key of its own: Space twice on the button, as a hand on the keyboard does.
        if (k->key == Qt::Key_Space && main && usableWidget(m_main.cmdCalculateDues) && estimateOffered() && chance(50)) {
            // The focus must be on the button before the keys are sent, since Space presses
            // whatever has the focus. The command is noted by hand because the key's own entry
            // names none.
            m_main.cmdCalculateDues->setFocus(Qt::TabFocusReason);
            noteCommand(QStringLiteral("cmdCalculateDues"));
        }
        ++m_summary.keysTwice;
        // Read before the keys are given, as they may move the focus or close the window.
        const QWidget* focus = QApplication::focusWidget();
        giveAndTake(m_hand.keys(k->key, k->modifiers, 2),
                    QStringLiteral("%1 twice in %2").arg(QLatin1String(k->name), focus ? focus->objectName() : QStringLiteral("(no focus)")));
        return true;
    }
    if (roll < 85 || !main) {
        // A command that works a while, and the hand goes on meanwhile: a click on another button or a key.
        QList<QPair<QWidget*, QString>> working;
        // Only these commands are taken as the one at work; the other buttons can still come as
        // the second input below.
        for (const auto& b : buttons)
            if (b.second == QLatin1String("cmdCalculate") || b.second == QLatin1String("cmdCalculateDues") ||
                b.second == QLatin1String("save") || b.second == QLatin1String("next") || b.second == QLatin1String("previous") ||
                b.second.startsWith(QLatin1String("tab ")))
                working.append(b);
        if (working.isEmpty()) return false;
        const auto& [button, name] = working[pick(working.size())];
        noteCommand(name);
        const int delay = pick(700);
        Gesture later;
        QString laterWhat;
        // The close button is tried on the association window only, so that this gesture does not
        // close the main window.
        if (!main && chance(40)) {
            later = m_hand.closeBox(window);
            laterWhat = QStringLiteral("the close button");
            ++m_summary.closeBoxes;
        } else if (chance(50) && !buttons.isEmpty()) {
            // Drawn from the full list, so it may be the very button that was clicked first. Its
            // command is noted as well, since either click can be the one that saves or writes.
            const auto& [other, otherName] = buttons[pick(buttons.size())];
            noteCommand(otherName);
            QPoint at(-1, -1);
            if (auto* bar = qobject_cast<QTabBar*>(other)) at = bar->tabRect(otherName.mid(4).toInt()).center();
            later = m_hand.clicks(other, 1 + pick(2), at);
            laterWhat = QStringLiteral("%1 \"%2\"").arg(later.count == 2 ? QStringLiteral("double-click") : QStringLiteral("click"), otherName);
        } else {
            const HandKey* k = handKey();
            if (!k) return false;
            noteCommand(QLatin1String(k->command));
            later = m_hand.keys(k->key, k->modifiers, 1 + pick(2));
            laterWhat = QStringLiteral("%1 x%2").arg(QLatin1String(k->name)).arg(later.count);
        }
        QPoint at(-1, -1);
        if (auto* bar = qobject_cast<QTabBar*>(button)) at = bar->tabRect(name.mid(4).toInt()).center();
        const Gesture first = m_hand.clicks(button, 1, at);
        // The first click is itself the command: it is given while the later gesture is already
        // waiting for its time. It is captured by value because the local goes out of scope with
        // this block.
        giveWhileWorking(later, delay, QStringLiteral("click \"%1\", then %2").arg(name, laterWhat), [this, first] {
            m_hand.give(first);
        });
        return true;
    }
    return false;
}

// Returns one line for each goal the run has not met, with the counts reached so far. A goal
// counts only where it can be met: the file must be one that can be held, the server one that can
// be halted, or the behaviour allowed in this run. An empty list means all goals are met.
QStringList Exerciser::unmetGoals() const
{
    QStringList unmet;
    const RunSummary& s = m_summary;
    if (m_goals.holdGivenUp && !m_hooks.holdableFile.isEmpty() && (s.waitNotices == 0 || s.waitsGivenUp == 0 || s.inUseTold == 0))
        unmet << QStringLiteral("a held data file waited on (%1 notices), given up (%2) and told in use (%3)")
                     .arg(s.waitNotices).arg(s.waitsGivenUp).arg(s.inUseTold);
    if (m_goals.savePerKind) {
        static const char* kinds[4] = {"Reserve Summary", "Reserve Detail", "Expense Items", "association"};
        // The index follows savesByKind, where endEdit counts tabs 0 to 2 and checkAssociationSave
        // counts 3. The order of the names must stay in step with that.
        for (int k = 0; k < 4; ++k)
            if (s.savesByKind[k] == 0) unmet << QStringLiteral("a save of a %1 record checked").arg(QLatin1String(kinds[k]));
    }
    // Both halves are needed: stopping the server during an edit is not enough until an edit is
    // also saved after its return, which afterStep counts.
    if (m_goals.serverStopInEdit && m_hooks.haltServer && allowed(QStringLiteral("server-stop-in-edit")) &&
        (s.serverStopsInEdit == 0 || s.editsAfterServerBack == 0))
        unmet << QStringLiteral("a server stop in the middle of an edit (%1), the edit saved after it came back (%2)")
                     .arg(s.serverStopsInEdit).arg(s.editsAfterServerBack);
    if (m_goals.writeTried && s.writesTried == 0) unmet << QStringLiteral("a command that writes tried");
    if (m_goals.localeForms && allowed(QStringLiteral("locale-reading")) && s.localeFormsJudged == 0)
        unmet << QStringLiteral("a typed form that means another value in %1 than in en_US, saved and judged").arg(m_desk.name);
    // All four kinds of gesture must have been given at least once; a single zero keeps the goal
    // open.
    if (m_goals.realHand &&
        (s.doubleClicks == 0 || s.keysTwice == 0 || s.inputWhileWorking == 0 || s.closeBoxes == 0))
        unmet << QStringLiteral("the real hand's double-clicks (%1), keys twice (%2), input while working (%3) and close buttons (%4)")
                     .arg(s.doubleClicks).arg(s.keysTwice).arg(s.inputWhileWorking).arg(s.closeBoxes);
    return unmet;
}

// Steering towards the unmet goals is tied to a run with a budget.
bool Exerciser::steering() const { return m_settings.budget; }

} // namespace exerciser
