// The main window as built: its fields and captions, the shipped field rules naming its controls, the toolbar,
// the menus, the end of the program, the timer and the engine's view of its fields.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/shell.h"

#include "platform/forms/StatusBar.h"

#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>

using namespace main_window_test;

namespace {

using WindowTest = MainWindowTest;

TEST_F(WindowTest, MembersOthersRelyOn)
{
    MainMenu* w = &load();
    // Asking for the form again must give the loaded window, not build a second one.
    EXPECT_EQ(MainMenuForm(), w); // loaded once
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Reserve Study - Main Menu"));
    // A control array element looked up by name and index is the same object as the member.
    EXPECT_EQ(w->control(QStringLiteral("lblDatabase"), 1).object(), w->lblDatabase[1]);
    // The alignment also carries vertical flags, so only the right-align bit is compared.
    EXPECT_EQ(w->lblDatabase[0]->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(w->mnuDatabaseOption[1]->isChecked());
    EXPECT_EQ(w->mnuDatabaseOption[1]->text(), QStringLiteral("Use Network Database"));
    EXPECT_EQ(w->mnuUpdateCheck->shortcut(), QKeySequence(Qt::Key_F12));
    // Automatic update checks are off in the fixture's settings.
    EXPECT_EQ(w->mnuAutoUpdate->text(), QStringLiteral("&Enable Automatic Updates"));
    EXPECT_EQ(w->StatusBar1->panelCount(), 5);
    EXPECT_EQ(w->size(), QSize(642, 484));
    EXPECT_EQ(gstrErrorLogFile, gstrAppDir + QStringLiteral("ReserveStudyError.log"));
    EXPECT_FALSE(services.desktop.busy);

    // Unloading by code asks nothing and does not end the program.
    window.release();
    w->unload();
    // No event loop runs here to carry out the deferred delete, so it is sent by hand before the
    // form is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("MainMenu")));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(services.desktop.ends, 0);
}

// Builds a map from each labelled widget to its caption, then walks the window's controls and
// looks every text box and combo box up in it. A new field without a buddy label fails here by
// name.
TEST_F(WindowTest, EveryFieldHasItsCaptionAsBuddy)
{
    MainMenu& w = load();
    QHash<QWidget*, QString> captions;
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->buddy()) captions.insert(label->buddy(), label->text());

    int fields = 0;
    for (const vb::Control& c : w.controls()) {
        if (c.kind() != vb::ControlKind::TextBox && c.kind() != vb::ControlKind::ComboBox) continue;
        // Counted before the unit lists are skipped, so they are part of the minimum of 40 below.
        ++fields;
        // The unit lists sit behind their amount's caption and "per".
        if (c.name().startsWith(QLatin1String("cboUnits"))) continue;
        EXPECT_TRUE(captions.contains(c.widget())) << c.name().toStdString();
        // Assistive technology finds a text box by that caption (a combo box's name is its current text).
        if (c.kind() != vb::ControlKind::TextBox) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.widget());
        ASSERT_NE(accessible, nullptr) << c.name().toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), captions.value(c.widget())) << c.name().toStdString();
    }
    // Without a minimum, an empty control list would pass the loop unseen.
    EXPECT_GE(fields, 40);
    EXPECT_EQ(captions.value(w.txtAnnualProvision), QStringLiteral("Current Annual Provision Contribution:"));
    EXPECT_EQ(captions.value(w.txtEstReplacementCost), QStringLiteral("Estimated Replacement Cost (today's $):"));
    EXPECT_EQ(captions.value(w.cboAssociations), QStringLiteral("Select Association Name:"));
    // The loop passes over the progress bar, as it is neither a text box nor a combo box.
    EXPECT_EQ(captions.value(w.ProgressBar1), QStringLiteral("Progress:"));
}

TEST_F(WindowTest, TheWindowHasAFixedSizeWithoutAMaximiseButton)
{
    MainMenu& w = loadAndShow();
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.size(), w.minimumSize());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// Reads the control names out of the seed script itself, so renaming a control without its rule,
// or the reverse, fails here.
TEST_F(WindowTest, EveryShippedFieldRuleNamesAControlOfTheWindow)
{
    MainMenu& w = load();
    QFile file(SourcePath(QStringLiteral("resources/control/40_FormFieldsDisabled.sql")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Captures the second value of a row for this window: VALUES ('MainMenu', 'txtUnits' gives
    // txtUnits. Blanks round the bracket and the comma are allowed.
    static const QRegularExpression row(QStringLiteral("VALUES\\s*\\(\\s*'MainMenu'\\s*,\\s*'([^']+)'"));
    int rules = 0;
    for (const QString& statement : SeedStatements(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch match = row.match(statement);
        // Statements that are not rows of this window are passed over and not counted.
        if (!match.hasMatch()) continue;
        ++rules;
        if (match.captured(1) == QStringLiteral("<FORM>")) continue; // the window's own row
        EXPECT_FALSE(w.control(match.captured(1)).isNull()) << match.captured(1).toStdString();
    }
    // Guards against a pattern or a script layout that matches nothing, which would leave the loop
    // with nothing to check.
    EXPECT_GT(rules, 30);
}

TEST_F(WindowTest, ToolbarHoldsTheRecordKeysAndTheCalculator)
{
    MainMenu& w = load();
    QStringList keys;
    // Separators are left out of the list; the rest is compared in order, so moving a key fails
    // too.
    for (QAction* button : w.Toolbar1->buttons())
        if (vb::Toolbar::style(button) != vb::Toolbar::tbrSeparator) keys << vb::Toolbar::key(button);
    EXPECT_EQ(keys, (QStringList{"new", "modify", "save", "cancel", "delete", "print", "movefirst", "moveprior",
                                 "movenext", "movelast", "search", "findnext", "exit", "calc"}));
    QList<QAction*> buttons = w.Toolbar1->buttons();
    // Keeps the index of the last but one button valid. That button must be a separator, which
    // sets the calculator apart from the record keys.
    ASSERT_GE(buttons.size(), 2);
    EXPECT_EQ(vb::Toolbar::style(buttons[buttons.size() - 2]), vb::Toolbar::tbrSeparator);
    QAction* calc = w.Toolbar1->button(QStringLiteral("calc"));
    EXPECT_EQ(calc->toolTip(), QStringLiteral("Calculator"));
    EXPECT_EQ(vb::Toolbar::image(calc), 14);
    // The image number on the button is only of use if the list holds a picture under it.
    EXPECT_FALSE(w.ImageList1->image(14).isNull());

    // The Reserve Summary has no search keys.
    EXPECT_FALSE(w.Toolbar1->button(QStringLiteral("search"))->isVisible());
    EXPECT_TRUE(w.Toolbar1->button(QStringLiteral("movefirst"))->isVisible());
}

TEST_F(WindowTest, MenusOfAnOrdinaryRun)
{
    MainMenu& w = load();
    EXPECT_FALSE(w.mnuUtilities->isVisible());
    EXPECT_TRUE(w.mnuAssociations->isVisible());
    EXPECT_TRUE(w.mnuDelete->isVisible());
    EXPECT_FALSE(w.mnuReleaseContents->isVisible());
    EXPECT_FALSE(w.mnuDocument->isVisible());
    EXPECT_TRUE(w.mnuDatabaseOption[1]->isChecked());
    // The database options stay hidden, yet the second one still carries the check mark.
    for (QAction* option : w.mnuDatabaseOption) EXPECT_FALSE(option->isVisible());
    EXPECT_EQ(w.mnuNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(w.mnuExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(w.mnuAbout->shortcut(), QKeySequence(Qt::Key_F2));
    // The window is not on screen, so isVisible would be false for any child; isVisibleTo asks
    // whether it would appear with the window.
    EXPECT_TRUE(w.cboAssociations->isVisibleTo(&w));
}

TEST_F(WindowTest, DocumentsInTheProgramFolderShowTheirMenuItems)
{
    for (const char* name : {"RELEASE.PDF", "ReserveStudy.PDF"}) {
        // The files are made before the window is loaded and stay empty: their presence is enough
        // for the menu items.
        QFile file(gstrAppDir + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainMenu& w = load();
    EXPECT_TRUE(w.mnuReleaseContents->isVisible());
    EXPECT_TRUE(w.mnuDocument->isVisible());
}

TEST_F(WindowTest, ExitEndsAtOnceWithoutPendingChanges)
{
    MainMenu& w = loadAndShow();
    // The end of the program reaches a test as an exception, so the test process itself goes on.
    EXPECT_THROW(w.mnuExit_Click(), vb::ProgramEnded);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(WindowTest, ExitWithPendingChangesAsksAndNoKeepsTheEdit)
{
    MainMenu& w = loadAndShow();
    gintRecordMode[0] = RecordModeModify;
    // Marks changes as pending, which is what makes the close box ask.
    RefreshToolbar(w, true, 0);
    w.txtUnits->setText(QStringLiteral("1,250"));
    services.messages.script({vb::vbNo});
    w.close(); // the close box
    // One question only, and after No the window, the mode and the typed text are all as before.
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("1,250"));

    // The same edit is still pending, so the exit key asks again; Yes lets the program end.
    services.messages.script({vb::vbYes});
    EXPECT_THROW(pressToolbarKey(QStringLiteral("exit")), vb::ProgramEnded);
}

TEST_F(WindowTest, TheTimerSwitchesItselfOffForADatabaseInTheProgramFolder)
{
    MainMenu& w = load();
    ASSERT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 65535);
    // The tick is called directly, as the interval of 65535 ms would mean a wait of over a minute.
    w.Timer1_Timer();
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(WindowTest, TheStatusCheckOfASharedDatabaseWaitsWhileChangesArePending)
{
    MainMenu& w = loadAndShow();
    QTemporaryDir elsewhere;
    // Only the data folder is moved, so it no longer matches the program folder and the database
    // counts as shared. The closing slash is needed where file names are joined straight on.
    gstrDataDir = elsewhere.path() + QLatin1Char('/');
    gintRecordMode[0] = RecordModeModify;
    RefreshToolbar(w, true, 0);
    w.Timer1_Timer();
    // The tick found the database elsewhere (the timer stays on) and left the check for later.
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_FALSE(logText().contains(QStringLiteral("Testing Database Status")));
}

TEST_F(WindowTest, EveryActivationShowsTheLoadingText)
{
    MainMenu& w = loadAndShow();
    // Loading has already written the text at least once, so the test compares counts instead of
    // looking for the text.
    const int before = logText().count(QStringLiteral("Loading Main Menu Screen"));
    EXPECT_GE(before, 1);
    ActivateMainMenu();
    EXPECT_EQ(logText().count(QStringLiteral("Loading Main Menu Screen")), before + 1);
    // The default status text follows it.
    EXPECT_EQ(statusText(), QString());
    EXPECT_EQ(&w, MainMenuForm());
}

// Goes through the engine's interface in both directions: texts are read as the window formats
// them, and writes must land in the matching box.
TEST_F(WindowTest, TheEngineReadsAndWritesTheDuesFields)
{
    MainMenu& w = load();
    EngineWindow& fields = engineWindow();
    EXPECT_EQ(fields.fieldText(MainWindowField::FYEndingDate), QStringLiteral("12/31/2011"));
    EXPECT_EQ(fields.fieldText(MainWindowField::Units), QStringLiteral("1,200"));
    EXPECT_EQ(fields.fieldText(MainWindowField::MonthlyDues), QStringLiteral("$185.50"));
    EXPECT_EQ(fields.associationID(), 7);
    const std::pair<MainWindowField, QLineEdit*> written[] = {
        {MainWindowField::MinReserveBalance, w.txtMinReserveBalance}, {MainWindowField::BeginningBalance, w.txtBeginningBalance},
        {MainWindowField::AvgExpenses, w.txtAvgExpenses},             {MainWindowField::ReserveBalanceLow, w.txtReserveBalanceLow},
        {MainWindowField::ReserveBalanceHigh, w.txtReserveBalanceHigh}, {MainWindowField::EstMoDues, w.txtEstMoDues}};
    for (const auto& [field, box] : written) {
        // Each box is checked right after its own write, so two fields swapped in the mapping show
        // up even though all get the same text.
        fields.setFieldText(field, QStringLiteral("$1.00"));
        EXPECT_EQ(box->text(), QStringLiteral("$1.00")) << box->objectName().toStdString();
    }
    // A progress bar ignores a value outside its range, so the range is set before the 7 is sent.
    w.ProgressBar1->setMaximum(30);
    fields.setDuesProgress(7);
    EXPECT_EQ(w.ProgressBar1->value(), 7);

    db::Recordset components = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM [2011ReserveStudy]"));
    fields.replaceReserveStudy(components);
    // The recordset handed over by the engine must become the one the rest of the program reads.
    EXPECT_TRUE(grsReserveStudy == components);
}

TEST_F(WindowTest, ClosingTheWindowRemovesItFromTheEngine)
{
    load();
    window.reset();
    // Once the window is destroyed the engine gets an error instead of a reference to an object
    // that is gone.
    EXPECT_THROW(engineWindow(), vb::VBError);
}

} // namespace
