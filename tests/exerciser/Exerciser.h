#pragma once
// A seeded random user of the real windows: the main window, the association window, the Search window and
// the Reports window, driven through the commands a user has (menus, toolbar keys, keys, tab switches,
// typing into fields, the association selector), with values from TypedValues.h and TypedMeanings.h and random
// answers to every message box (and to the wait notice of a database file another program holds: waiting on or
// Stop Waiting). A real hand (RealHand.h) gives X input besides: double-clicks, keys twice, clicks and keys while
// a command works and the close button of windows at work; the program's pauses and busy pointer are the
// desktop's, so that such input meets them as it would there, and input that reaches a window while the program
// yields is a fault.
// After every step it looks for the faults a user must never meet: the fatal-error report or any
// other end of the program, a step that hangs (a watchdog, 30 s), a database that fails its integrity check,
// the fields of one association beside another's name, and a stored value that differs from what was saved
// without a message (a model of each edit compared with the database after the save, judged by what the typed
// text means in the desktop's setting). A crash or a hang prints the seed and the last steps before the process
// goes (a hang also where each thread is, when gdb is installed; RS_EXERCISER_HANG_TRACE=0 leaves that out); any
// other failure ends the run with them. A run of the CI budget on its world's seed fails when it did not meet
// what its world is for (Goals).
#include "RealHand.h"
#include "TypedMeanings.h"

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <random>

class MainMenu;
class QAction;
class QLineEdit;
class QProcess;
class QWidget;
class frmAssociations;
namespace testing_support {
class ServiceScope;
}
namespace vb {
class Toolbar;
}

namespace exerciser {

enum class World { SqliteWritable, SqliteReadOnly, MariaDbFull, MariaDbSelectOnly };
QString WorldName(World world);
bool CanOnlyRead(World world);
// Toolbar keys, menu items and buttons that write to the data database (reports and the dues estimate write
// their working tables).
bool writesCommand(const QString& keyOrName);

// What each world is there to meet within its CI budget (the run fails when it does not).
struct Goals {
    bool holdGivenUp = false;      // a held data file waited on, given up with Stop Waiting and told in use
    bool savePerKind = false;      // a save checked of each kind of record (summary, component, expense, association)
    bool serverStopInEdit = false; // the server stops while a record is edited, and the edit goes on after
    bool writeTried = false;       // a command that writes given to a database that can only be read
    bool localeForms = false;      // typed forms that mean another value in the desktop setting than in en_US, judged
    bool realHand = true;          // double-clicks, keys twice, input while the program works, close buttons
};

// RS_EXERCISER_SEED (default: a fixed seed per world), RS_EXERCISER_STEPS (default: the CI budget) and
// RS_EXERCISER_KNOWN_FAULTS=1 (take the paths of KnownFaults.h too).
struct RunSettings {
    quint64 seed = 0;
    int steps = 0;
    bool knownFaults = false;
    // The CI budget or more, on the world's own seed: its goals must be met (a run by seed repeats a fault, and
    // may stop short of them).
    bool budget = false;
    static RunSettings fromEnvironment(quint64 defaultSeed, int defaultSteps);
    // False for a path of KnownFaults.h unless the run takes those too.
    bool takes(const QString& path) const;
};

// What the world offers the run beyond the program's own state.
struct WorldHooks {
    // A new connection that may read everything of the data database (for the checks).
    std::function<db::Connection()> probe;
    // The server stops and starts again (a world with a server of its own); empty otherwise.
    std::function<bool()> haltServer;
    std::function<bool()> resumeServer;
    QString sqliteFile;   // the data database file, for its integrity check; empty on a server
    // The data database file that another program (the sqlite3 shell) holds now and then; empty where none can
    // (a server, a file that can only be read).
    QString holdableFile;
    QString scratchFolder; // where reports and exports may be written
};

struct RunSummary {
    int steps = 0;
    int savesChecked = 0;
    int messages = 0;
    int windowsDriven = 0;
    int serverStops = 0;
    int holds = 0;         // another program held the data file (BEGIN EXCLUSIVE or BEGIN IMMEDIATE)
    int holdsExclusive = 0;
    int holdsMet = 0;      // holds that a command of the program met (it waited, or was told)
    int waitNotices = 0;   // waits long enough for the notice
    int waitsGivenUp = 0;  // answered with Stop Waiting
    int inUseTold = 0;     // messages that told the database in use by another program
    int savesByKind[4] = {0, 0, 0, 0}; // Reserve Summary, Reserve Detail, Expense Items, association
    int serverStopsInEdit = 0;  // stops while a record was edited
    int editsAfterServerBack = 0; // such an edit typed into or saved once the server was back
    int writesTried = 0;        // steps with a command that writes
    int localeFormsJudged = 0;  // saved texts that mean another value in this setting than in en_US
    int doubleClicks = 0;
    int keysTwice = 0;
    int inputWhileWorking = 0;  // clicks and keys given while a command of the program ran
    int closeBoxes = 0;         // window manager close buttons
    int inputDuringYields = 0;  // the user's input that reached a window while the program yielded inside a command
    QStringList unmet;          // goals of the world not met
    QString failure; // empty when none
};

class Exerciser : public QObject {
public:
    // The answer of the wait notice (ExerciserHolds.cpp): false is Stop Waiting.
    bool answerWait(const QString& what, int waitedMs);
    Exerciser(World world, RunSettings settings, WorldHooks hooks, MainMenu& main,
              testing_support::ServiceScope& services, const DeskSetting& desk, Goals goals);
    ~Exerciser() override;
    RunSummary run();

    // The answer of the message box service (random among the box's buttons).
    int answerMessage(const QString& prompt, int style, const QString& title);

private:
    // ---- steps (ExerciserSteps.cpp) ----
    void step();
    // One command of the active window (drawn again while the one drawn is not offered).
    void command();
    // One command of the window; false when the command drawn is not offered now.
    bool stepMainWindow();
    bool stepAssociations(frmAssociations& window);
    void typeInto(QLineEdit* box);
    // A random field of the window part, toolbar key or menu item among those offered (by key or name).
    bool typeIntoAny(QWidget* within);
    // Whether Estimate Monthly Dues may be given now (KnownFaults.h).
    bool estimateOffered() const;
    bool pressToolbarKey(vb::Toolbar* toolbar, const std::function<bool(const QString&)>& offered, const QString& prefix,
                         const QString& suffix);
    bool chooseMenuItem(const QList<QAction*>& candidates, const std::function<bool(const QString&)>& offered,
                        const QString& prefix, const QString& suffix);
    // A random key of the keyboard list, or that one (Ctrl with a letter).
    bool pressKey(QWidget* window, Qt::Key only = Qt::Key_unknown);
    bool trigger(QAction* action, const QString& what);
    bool click(QWidget* button, const QString& what);
    // Runs a command as an event handler does, catching an end of the program.
    bool runCommand(const QString& what, const std::function<void()>& command);

    // ---- the real hand (ExerciserHand.cpp) ----
    // One gesture of a real hand on the window: a double-click on a button, a key twice, a click or key while a
    // command works, the close button of a window at work. False when none is offered now.
    bool handStep(QWidget* window);
    // The buttons of the window a hand may click now, with the command name each stands for.
    QList<QPair<QWidget*, QString>> clickable(QWidget* window, bool main);
    // Gives the gesture and lets the program take it (its events may be held while it works).
    void giveAndTake(const Gesture& gesture, const QString& what);
    // Starts the command and gives the gesture from another thread while it runs.
    void giveWhileWorking(const Gesture& gesture, int delayMs, const QString& what, const std::function<void()>& command);
    // True inside a yield or pause of the program: the run's own driving of windows waits for its end.
    bool programYields() const;
    // Goals met so far (ExerciserHand.cpp): the steering of the budget and the verdict at the end.
    QStringList unmetGoals() const;
    bool steering() const;
    void serverStop();
    // Another program takes the data file for a while (ExerciserHolds.cpp); the user goes on meanwhile.
    void holdStep();
    void startHold();
    void endHold();
    // Other windows the commands opened (Search, Reports, previews, help): driven or closed.
    void watchWindows();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void driveWindow(QPointer<QWidget> window);
    void driveReports(QPointer<QWidget> window, int commandsLeft);

    // ---- checks (ExerciserChecks.cpp) ----
    void afterStep();
    void beginEdit(std::int16_t tab);
    void endEdit();
    void checkSavedRow(const QVariantMap& before, const QVariantMap& after, bool adding);
    void checkAssociationSave();
    void checkShownAssociation();
    void checkIntegrity();
    QList<QVariantMap> readRows(std::int16_t tab, std::int32_t association, const QString& year);

    // ---- the run ----
    bool allowed(const QString& path) const;
    int pick(int count);
    bool chance(int percent) { return pick(100) < percent; }
    void journal(const QString& line);
    void fail(const QString& what);
    // Kept for the last words of a hang: what the user would see on the screen.
    void noteOpenWindows(const QString& windows);
    void beat();
    QWidget* activeWindow() const;
    void activate(QWidget* window);

    World m_world;
    RunSettings m_settings;
    const DeskSetting& m_desk;
    Goals m_goals;
    RealHand m_hand;
    WorldHooks m_hooks;
    MainMenu& m_main;
    testing_support::ServiceScope& m_services;
    std::mt19937_64 m_rng;
    RunSummary m_summary;
    int m_step = 0;
    int m_failedStep = 0;
    QStringList m_journal;
    int m_messagesThisStep = 0;
    bool m_saveStep = false;     // the step was a Save command
    bool m_writeStep = false;    // the step was a command that writes
    int m_serverDownSteps = 0;   // steps left until the stopped server starts again
    bool m_stoppedInEdit = false; // the server stopped while a record was edited, and that edit is not saved yet
    QString m_nextExportFile;    // what the export's file chooser answers next
    // Another program's hold of the data file: the shell, how long it holds, and the waits it caused.
    struct Hold {
        QProcess* shell = nullptr;
        bool exclusive = true;
        int holdMs = 0;
        QElapsedTimer since;
        int lastWaitedMs = -1;    // the wait under way, -1 when none
        int giveUpAtMs = 0;       // Stop Waiting once the wait is this long; 0: waits on
        bool givenUp = false;     // every further wait of the action fails at once (as the notice does)
        bool met = false;
    } m_hold;
    bool m_gaveUpThisStep = false;
    bool m_inUseToldThisStep = false;
    // What the user typed this step, by field name (the whole text, whatever the field kept of it).
    QMap<QString, QString> m_typedThisStep;
    // What the user typed into a record being entered while its rows could not be read (the server away): the
    // edit's model begins with it once they can.
    QMap<QString, QString> m_typedBeforeEdit;
    QString m_steeredDate;          // the fiscal year's date the budget's steering typed last
    int m_steeredSavesRefused = 0;  // the steering's saves of this edit not yet checked
    QTimer m_watch;
    // The other windows met and still open, with the watch's ticks since they were last driven.
    struct SeenWindow {
        QPointer<QWidget> window;
        int ticks = 0;
    };
    QList<SeenWindow> m_seenAlive;
    db::Connection m_probe;

    // The edit under way on a main-window tab: the rows before, what the fields showed at its start and
    // what the user typed (the whole text, whatever the field kept of it).
    struct Edit {
        bool active = false;
        std::int16_t tab = 0;
        std::int16_t mode = 0;
        std::int32_t association = 0;
        QString year;
        QString key;                 // the key of the row modified
        QList<QVariantMap> rowsBefore;
        QMap<QString, QString> shownAtStart;
        QMap<QString, QString> shownBeforeStep;
        QMap<QString, QString> typed;
        QMap<QString, QString> afterTyping; // what the field showed once the typing step was over
        bool toldAtStart = false;            // a message was answered as the edit began
    } m_edit;
    // The association window's edit: the name typed last.
    struct AssociationEdit {
        bool active = false;
        QString typedName;
        bool typed = false;
    } m_associationEdit;
};

} // namespace exerciser
