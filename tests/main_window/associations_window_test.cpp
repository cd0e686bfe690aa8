// The association maintenance window on the fixture's data database: opening it from the main window, adding,
// renaming and deleting associations with the rows in the database afterwards (on SQLite and on the MariaDB
// test server), its search by name, the picture path, leaving it, and its record mode apart from the main
// window's.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/SearchScreen.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/shell.h"
#include "support/DbScratch.h"

#include "platform/forms/Control.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

using namespace main_window_test;

namespace {

// The whole prompt for an association without studies, and the end of the longer prompt for one
// that has them.
const QString DeleteQuestion = QStringLiteral("Are you sure you want to delete this record?");

// Adds the association window to the main window fixture. Each test reaches it through open and
// works it with press and typeName; the checks then read the window, the record mode globals and
// the database.
class AssociationsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        gvarSQLWildcard = QStringLiteral("%"); // as every opening of the data database sets it
        // The base SetUp has just opened the control database; the rules have to be in it before a
        // test opens the window.
        RunSeedScript(controlDb, QStringLiteral("resources/control/41_FormFieldsDisabledAssociations.sql"));
        // Cedar Ridge has a component besides its Reserve Summary.
        exec(QStringLiteral("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, Component, ID) VALUES (?, ?, ?, ?)"),
             {40000, 10, QStringLiteral("Siding"), 9});
    }

    // No fixture member owns these windows, so one that a test leaves open, or that a failed
    // assertion leaves behind, is deleted here, before the base closes the connections.
    void TearDown() override
    {
        for (vb::Form* form : vb::Form::loadedForms())
            if (qobject_cast<frmAssociations*>(form) || qobject_cast<SearchScreen*>(form)) delete form;
        MainWindowTest::TearDown();
    }

    // Opens the window the way the user does, from the main window's Associations command.
    frmAssociations& open()
    {
        // A test that has loaded the main window itself keeps it; otherwise it is loaded and shown
        // first.
        if (!window) loadAndShow();
        window->mnuAssociations->trigger();
        for (vb::Form* form : vb::Form::loadedForms())
            if (auto* w = qobject_cast<frmAssociations*>(form)) return *w;
        ADD_FAILURE() << "no association window";
        // A reference has to be returned, so a window that did not open ends the test by an
        // exception.
        throw std::runtime_error("no association window");
    }

    // A user can't click a disabled button, so one that is missing or disabled fails the test
    // here. The assertion leaves only this helper, and the test goes on with its next line.
    void press(frmAssociations& w, const char* key)
    {
        QAction* button = w.Toolbar1->button(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        button->trigger();
    }

    // Reads the association window's own status bar; the fixture's statusText reads the main
    // window's.
    QString status(frmAssociations& w) const { return w.StatusBar1->panel(1)->text(); }

    QVariant rows(const QString& table, std::int32_t id)
    {
        // A table name can't be a bound parameter, so it is put into the text, in brackets for
        // names such as 2011ReserveStudy; the key is bound.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM [") + table + QStringLiteral("] WHERE AssociationID = ?"), {id});
    }

    // Replaces the name by an edit at the cursor, as typing does, rather than by setText; the
    // tests rely on it to mark the changes as pending.
    void typeName(frmAssociations& w, const QString& name)
    {
        w.txtAssociationName->clear();
        w.txtAssociationName->insert(name);
    }
};

// Checks the shipped rules against the real window, so a control renamed on one side only is
// noticed.
TEST_F(AssociationsTest, EveryShippedFieldRuleNamesAControlOfTheWindow)
{
    frmAssociations& w = open();
    QFile file(SourcePath(QStringLiteral("resources/control/41_FormFieldsDisabledAssociations.sql")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first capture is the control's name, the second the number after it, which must be the
    // window's record mode slot.
    static const QRegularExpression row(QStringLiteral("VALUES\\s*\\(\\s*'frmAssociations'\\s*,\\s*'([^']+)'\\s*,\\s*(\\d+)"));
    int rules = 0;
    for (const QString& statement : SeedStatements(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch match = row.match(statement);
        // A statement of any other shape fails at once, so no rule can slip past the checks below.
        ASSERT_TRUE(match.hasMatch()) << statement.toStdString();
        ++rules;
        if (match.captured(1) != QStringLiteral("<FORM>")) { // the window's own row names no control
            EXPECT_FALSE(w.control(match.captured(1)).isNull()) << match.captured(1).toStdString();
        }
        EXPECT_EQ(match.captured(2).toInt(), AssociationsSlot);
    }
    // The total includes the window's own row. Without it, a script that yields no statements
    // would pass, as the loop would check nothing.
    EXPECT_EQ(rules, 5);
}

// Cedar Ridge has the highest key but the first name, so seeing it first proves the order by name.
TEST_F(AssociationsTest, OpeningHidesTheMainWindowAndShowsTheFirstAssociationByName)
{
    frmAssociations& w = open();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reserve Study - Association Maintenance Screen"));
    EXPECT_EQ(w.txtAssociationID->text(), QStringLiteral("40000"));
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Cedar Ridge"));
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeBrowse);
    // The three associations inserted by the fixture and Sample Data from the seed rows.
    EXPECT_EQ(glngRecordCount[AssociationsSlot], 4);
    EXPECT_TRUE(w.txtAssociationName->isReadOnly());
    EXPECT_TRUE(w.txtAssociationPicture->isVisible());
    EXPECT_FALSE(w.txtUnits->isVisible());
    EXPECT_FALSE(w.cmdBrowse->isEnabled());
    QStringList keys;
    // Actions without a key are left out; the rest are compared in their order on the toolbar.
    for (QAction* button : w.Toolbar1->actions())
        if (!vb::Toolbar::key(button).isEmpty()) keys << vb::Toolbar::key(button);
    EXPECT_EQ(keys, (QStringList{"new", "modify", "save", "cancel", "delete", "print", "movefirst", "moveprior",
                                 "movenext", "movelast", "search", "findnext", "return"}));
    EXPECT_FALSE(w.Toolbar1->button(QStringLiteral("save"))->isEnabled());

    press(w, "movelast");
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Sample Data"));
    EXPECT_EQ(status(w), QStringLiteral("Record 4 of 4"));
}

// Follows one new association from the typing through the save to the main window's selector, with
// a refused save and a cancel in between.
TEST_F(AssociationsTest, AddingStoresANewKeyAndTheSelectorShowsItOnReturn)
{
    frmAssociations& w = open();
    press(w, "new");
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeAdd);
    EXPECT_TRUE(w.txtAssociationName->text().isEmpty());
    EXPECT_FALSE(w.txtAssociationName->isReadOnly());
    EXPECT_TRUE(w.txtAssociationID->isReadOnly());
    typeName(w, QStringLiteral("Birch Hollow"));
    EXPECT_TRUE(gblnChangesPending);
    press(w, "save");

    // The new key is one above the highest, 40000 + 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = 40001")).toString(),
              QStringLiteral("Birch Hollow"));
    // After the save the list starts again at its first association, in browse mode.
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Birch Hollow"));
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeBrowse);
    // Birch Hollow sorts before Cedar Ridge, so the first of the now five records is also the new
    // one.
    EXPECT_EQ(status(w), QStringLiteral("Record 1 of 5"));
    EXPECT_FALSE(gblnChangesPending);

    // A name is required.
    press(w, "new");
    // Typing and then clearing leaves an empty name after an edit, and press needs the Save button
    // enabled to get as far as the check.
    typeName(w, QStringLiteral("x"));
    w.txtAssociationName->clear();
    press(w, "save");
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeAdd);
    // Cancel asks before it drops the typing, then shows the association shown before New.
    services.messages.shown.clear();
    // The answer has to be lined up before the button is pressed, since the question is asked and
    // answered within that call.
    services.messages.script({vb::vbYes});
    press(w, "cancel");
    ASSERT_EQ(services.messages.shown.size(), 1);
    services.messages.shown.clear();
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Birch Hollow"));

    press(w, "return");
    // A deferred deletion waits for an event loop, and the test body runs none, so it is delivered
    // by hand before the check that the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmAssociations")));
    EXPECT_TRUE(window->isVisible());
    // findText gives -1 for a missing name, so 0 or more means the selector was filled again.
    EXPECT_GE(window->cboAssociations->findText(QStringLiteral("Birch Hollow")), 0);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// The picture file is really created, because a save refuses a path that is no readable local
// file.
TEST_F(AssociationsTest, RenamingAndChoosingAPictureStoreTheShownRow)
{
    const QString picture = folder.path() + QStringLiteral("/harbor.jpg");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF");
    file.close();

    frmAssociations& w = open();
    // Two steps by name: Cedar Ridge, Empty Commons, Harbor Point.
    press(w, "movenext");
    press(w, "movenext");
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    press(w, "modify");
    EXPECT_TRUE(w.cmdBrowse->isEnabled());
    typeName(w, QStringLiteral("Harbor Point East"));
    // The dialog is first cancelled, then accepted, so the first round shows that a cancel leaves
    // the empty path alone.
    for (bool accept : {false, true}) {
        // Set before the click, because the dialog holds the click until it is closed; the timer
        // fires in the dialog's own loop. An assertion that fails in here leaves only the lambda.
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select an Association Picture File"));
            if (!accept) return dialog->reject();
            dialog->selectFile(picture);
            // accept is protected in QFileDialog but public in QDialog, hence the cast to the
            // base.
            static_cast<QDialog*>(dialog)->accept();
        });
        w.cmdBrowse->click();
        // A cancelled dialog keeps the path there was (none yet).
        EXPECT_EQ(w.txtAssociationPicture->text(), accept ? picture : QString());
    }
    press(w, "save");
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = 7")).toString(),
              QStringLiteral("Harbor Point East"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationPicture FROM Associations WHERE AssociationID = 7")).toString(),
              picture);
    // Still four rows: the save changed the shown row and added none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Associations")).toInt(), 4);

    // Cancelling the dialog keeps a stored path too.
    press(w, "movenext");
    press(w, "movenext");
    ASSERT_EQ(w.txtAssociationID->text(), QStringLiteral("7"));
    press(w, "modify");
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    w.cmdBrowse->click();
    EXPECT_EQ(w.txtAssociationPicture->text(), picture);
}

// Tries a relative name, a missing file, a folder and a network path in turn. Each refusal leaves
// the window in modify mode, so the next path can be set without pressing Modify again.
TEST_F(AssociationsTest, APicturePathThatIsNoReadableLocalFileIsRefused)
{
    frmAssociations& w = open();
    press(w, "modify");
    for (const QString& path : {QStringLiteral("harbor.jpg"), folder.path() + QStringLiteral("/missing.jpg"),
                                folder.path(), QStringLiteral("//server/share/harbor.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        services.messages.shown.clear();
        w.txtAssociationPicture->setText(path);
        press(w, "save");
        ASSERT_EQ(services.messages.shown.size(), 1);
        // The message ends with the refused path, which also shows that it belongs to this round.
        EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(path));
        EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeModify);
        // Cedar Ridge, the first record, is the one being edited; its stored path stays NULL
        // through all rounds.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT AssociationPicture FROM Associations WHERE AssociationID = 40000")).isNull());
    }
}

// The delete is first answered No, which must change nothing, and then Yes, on the same record.
TEST_F(AssociationsTest, DeletingAnAssociationWithoutStudiesAsksAndRemovesItsRowOnly)
{
    frmAssociations& w = open();
    press(w, "movenext");
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Empty Commons"));

    services.messages.script({vb::vbNo});
    press(w, "delete");
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt, DeleteQuestion);
    EXPECT_EQ(rows(QStringLiteral("Associations"), 9).toInt(), 1);
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Empty Commons"));

    services.messages.script({vb::vbYes});
    press(w, "delete");
    EXPECT_EQ(rows(QStringLiteral("Associations"), 9).toInt(), 0);
    // The next association is shown, and the count follows the list.
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    // Cedar Ridge, Harbor Point and Sample Data remain; the record after the deleted one moves up
    // to second place.
    EXPECT_EQ(status(w), QStringLiteral("Record 2 of 3"));
    // Two presses, two log entries: the attempt answered No is logged as well.
    EXPECT_EQ(logText().count(QStringLiteral("deleting Empty Commons (9)")), 2);
    // The three fiscal years of a neighbour show that the delete was limited to the one key.
    EXPECT_EQ(rows(QStringLiteral("ReserveParameters"), 7).toInt(), 3);
}

// Cedar Ridge has the highest key, the case in which taking the highest remaining key plus one
// would give the deleted key out again.
TEST_F(AssociationsTest, DeletingAnAssociationWithStudiesRemovesAllItsRowsAndItsKeyIsNeverGivenAgain)
{
    frmAssociations& w = open();
    ASSERT_EQ(w.txtAssociationID->text(), QStringLiteral("40000"));
    services.messages.script({vb::vbYes});
    press(w, "delete");
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QStringLiteral("studies")));
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(DeleteQuestion));
    // One row in each table: the association, its 2011 summary and the Siding component added in
    // SetUp.
    for (const QString& table : {QStringLiteral("Associations"), QStringLiteral("ReserveParameters"),
                                 QStringLiteral("2011ReserveStudy")})
        EXPECT_EQ(rows(table, 40000).toInt(), 0) << table.toStdString();
    // Roof and Paint of Harbor Point, in the same table, are untouched.
    EXPECT_EQ(rows(QStringLiteral("2011ReserveStudy"), 7).toInt(), 2);

    press(w, "new");
    typeName(w, QStringLiteral("Cedar Ridge II"));
    press(w, "save");
    // The highest key left is 9, yet the new one is 40001 and not 10 or 40000, so the program
    // remembers keys that are gone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationID FROM Associations WHERE AssociationName = 'Cedar Ridge II'")).toInt(),
              40001);
    // Nothing is stored under the new key, so the new association starts without any studies.
    EXPECT_EQ(rows(QStringLiteral("ReserveParameters"), 40001).toInt(), 0);
}

// Deleting the association the main window shows: back there the first listed association is current (and
// stored as the last pick) with its own records, an edit of it saves, and with none left the tabs are empty.
TEST_F(AssociationsTest, DeletingTheShownAssociationShowsTheFirstListedOneOnReturn)
{
    ASSERT_EQ(loadAndShow().txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    ASSERT_EQ(glngAssociationID, 7);
    frmAssociations& w = open();
    // At most four steps, one for each association, so a missing key ends in the failed assertion
    // below instead of an endless loop.
    for (int i = 0; i < 4 && w.txtAssociationID->text() != QStringLiteral("7"); ++i) press(w, "movenext");
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    services.messages.script({vb::vbYes});
    press(w, "delete");
    ASSERT_EQ(rows(QStringLiteral("Associations"), 7).toInt(), 0);
    press(w, "return");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The main window moves to key 0, Sample Data, although Cedar Ridge comes first by name in the
    // association window; the two lists are ordered differently.
    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastAssociationID FROM INIFile")).toInt(), 0);
    EXPECT_EQ(window->cboAssociations->currentText(), QStringLiteral("Sample Data"));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);
    // The date of Sample Data's only summary, which can't be mistaken for Harbor Point's
    // 12/31/2011.
    EXPECT_EQ(window->txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(glngRecordCount[0], 1);

    // The record on show is the one an edit changes.
    pressToolbarKey(QStringLiteral("modify"));
    window->txtUnits->setText(QStringLiteral("55"));
    window->txtInflationDues->setText(QStringLiteral("3.00%")); // not below the inflation rate
    // The texts were set in code and not typed, so the toolbar is refreshed by hand for Save to be
    // pressed.
    RefreshToolbar(*window, true, 0);
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(services.desktop.ends, 0);
    // Was 41 in the fixture's row for key 0; the edit reached that row and not one of the deleted
    // association.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Units FROM ReserveParameters WHERE AssociationID = 0")).toInt(), 55);

    // Another copy deletes every association: the next activation shows the empty state.
    exec(QStringLiteral("DELETE FROM Associations"));
    exec(QStringLiteral("DELETE FROM ReserveParameters"));
    // Called directly in place of a real activation, so that the window notices rows deleted
    // behind its back.
    ActivateMainMenu();
    EXPECT_EQ(window->cboAssociations->count(), 0);
    EXPECT_TRUE(window->txtFYEndingDate->text().isEmpty());
    EXPECT_EQ(gintRecordMode[0], RecordModeEmpty);
    EXPECT_EQ(services.desktop.ends, 0);
}

// The association window's own field rules are loaded while it is open: back in the main window, the fields
// of an association without a Reserve Summary are emptied by the main window's rules, so nothing of the
// deleted association stays on show to be estimated or added to.
TEST_F(AssociationsTest, DeletingTheShownAssociationForOneWithoutStudiesLeavesNothingOfItOnShow)
{
    // Takes the summary and the component from key 0, so the association the main window falls
    // back to has nothing to show. The new name for key 7 sorts after Sample Data, which lets
    // movelast reach it.
    exec(QStringLiteral("DELETE FROM ReserveParameters WHERE AssociationID = 0"));
    exec(QStringLiteral("DELETE FROM [2011ReserveStudy] WHERE AssociationID = 0"));
    exec(QStringLiteral("UPDATE Associations SET AssociationName = 'Windward Point' WHERE AssociationID = 7"));
    // Shows that the field was filled before the delete; otherwise the check for empty boxes would
    // prove nothing.
    ASSERT_EQ(loadAndShow().txtReserveBalance->text(), QStringLiteral("($1,250.00)"));
    frmAssociations& w = open();
    press(w, "movelast");
    ASSERT_EQ(w.txtAssociationID->text(), QStringLiteral("7"));
    services.messages.script({vb::vbYes});
    press(w, "delete");
    press(w, "return");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(window->cboAssociations->currentText(), QStringLiteral("Sample Data"));
    EXPECT_EQ(gintRecordMode[0], RecordModeEmpty);
    for (QLineEdit* box : {window->txtFYEndingDate, window->txtReserveBalance, window->txtInflationRate, window->txtUnits,
                           window->txtMonthlyDues})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << ": " << box->text().toStdString();

    // Runs the dues calculation on the emptied window: it must not report an unexpected error, end
    // the program or store a component under key 0.
    window->SSTab1->setCurrentIndex(3);
    window->cmdCalculateDues_Click();
    for (const auto& shown : services.messages.shown)
        EXPECT_FALSE(shown.prompt.startsWith(QStringLiteral("Unexpected Error"))) << shown.prompt.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_EQ(rows(QStringLiteral("2011ReserveStudy"), 0).toInt(), 0);
}

// Each case searches through the real search window and compares the record shown afterwards. For
// "F", Cedar Ridge and Empty Commons sort below the text, so Harbor Point is the first name that
// fits.
TEST_F(AssociationsTest, TheSearchFindsTheFirstNameNotLessThanTheText)
{
    // The only name with an apostrophe; it sorts between Harbor Point and Sample Data, so Sample
    // Data stays last.
    exec(QStringLiteral("INSERT INTO Associations (AssociationID, AssociationName) VALUES (12, 'O''Hara Commons')"));
    struct Case {
        const char* text;
        const char* found; // nullptr: a miss, the association shown before stays
    };
    const Case cases[] = {
        {"Harbor Point", "Harbor Point"}, // exact
        {"h", "Harbor Point"},            // a prefix, any letter case
        {"F", "Harbor Point"},            // not less than the text
        {"O'Hara", "O'Hara Commons"},     // an apostrophe
        {"*Commons", "Empty Commons"},    // a wildcard matches from the start of the name
        {"zzz", nullptr},
    };
    frmAssociations& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts on Sample Data, the last record. A hit therefore has to be looked for
        // from the start of the list, and a miss is seen by Sample Data staying.
        press(w, "movelast");
        services.messages.shown.clear();
        QStringList offered;
        // The search window holds the press below until it closes, so the timer fills it in and
        // clicks from within.
        QTimer::singleShot(0, [&] {
            SearchScreen* screen = SearchScreenForm();
            // isVisibleTo ignores whether the screen itself is on show yet and tells only whether
            // the option was hidden.
            for (int i = 0; i < 3; ++i)
                if (screen->cmdOption[i]->isVisibleTo(screen)) offered << screen->SearchLabel[i]->text();
            screen->SearchText->setText(QString::fromUtf8(c.text));
            screen->cmdOption[0]->click();
        });
        press(w, "search");
        EXPECT_EQ(offered, QStringList{QStringLiteral("Search for Association Name")});
        EXPECT_EQ(w.txtAssociationName->text(), QString::fromUtf8(c.found ? c.found : "Sample Data"));
        // A hit is silent; only the miss "zzz" shows a message, and just one.
        EXPECT_EQ(services.messages.shown.size(), c.found ? 0 : 1);
        EXPECT_EQ(status(w), QStringLiteral("Viewing matching search records"));
        // The apostrophe has to be doubled in the criteria, or it would end the quoted text after
        // the O.
        if (QString::fromUtf8(c.text) == QStringLiteral("O'Hara"))
            EXPECT_EQ(gstrFindCriteria, QStringLiteral("AssociationName >= 'O''Hara'"));
    }
    // The last case was the miss, so searching on finds nothing either and the record stays.
    press(w, "findnext");
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Sample Data"));
}

// Covers both sides of the switch: the command is closed while a record is edited, and after a
// visit to the other window the main window's fields still follow their own rules.
TEST_F(AssociationsTest, NotOfferedWhileARecordIsEditedAndTheFieldsMatchTheirModeOnReturn)
{
    MainMenu& main = loadAndShow();
    ASSERT_TRUE(main.mnuAssociations->isEnabled());
    pressToolbarKey(QStringLiteral("modify"));
    EXPECT_FALSE(main.mnuAssociations->isEnabled());
    main.txtReserveBalance->setText(QStringLiteral("$77.00"));
    EXPECT_FALSE(main.mnuAssociations->isEnabled());
    // Reached all the same, the command is refused and the typed value stays.
    main.mnuAssociations_Click();
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmAssociations")));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Please SAVE your work, or CANCEL your changes before maintaining the associations."));
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_TRUE(gblnChangesPending);
    EXPECT_EQ(main.txtReserveBalance->text(), QStringLiteral("$77.00"));

    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_TRUE(main.mnuAssociations->isEnabled());
    main.SSTab1->setCurrentIndex(1);
    // This New is cancelled with nothing typed, so no answer is lined up for it.
    pressToolbarKey(QStringLiteral("new"));
    EXPECT_FALSE(main.mnuAssociations->isEnabled());
    pressToolbarKey(QStringLiteral("cancel"));
    EXPECT_TRUE(main.mnuAssociations->isEnabled());

    // Back from the association window, whose own field rules were loaded meanwhile, the tab's fields are
    // locked in the browse colour, and New unlocks them in the edit colour.
    frmAssociations& w = open();
    // Changing modes in the association window puts its own field rules to use before the return.
    press(w, "new");
    press(w, "cancel");
    press(w, "return");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(main.isVisible());
    ASSERT_EQ(gintTabNumber, 1);
    for (QLineEdit* field : {main.txtComponent, main.txtEstReplacementCost}) {
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
        // Lock and colour are checked together, since a field that is locked but has the edit
        // colour would mislead the user.
        EXPECT_EQ(vb::Control::of(field).backColor(), glngColorDisabled) << field->objectName().toStdString();
    }
    pressToolbarKey(QStringLiteral("new"));
    EXPECT_FALSE(main.txtComponent->isReadOnly());
    EXPECT_EQ(vb::Control::of(main.txtComponent).backColor(), glngColorEnabled);
}

// Both ways out of the window have to ask. Two answers of No are lined up, one for the Return
// button and one for the close box.
TEST_F(AssociationsTest, PendingChangesAreAskedForByReturnAndTheCloseBox)
{
    frmAssociations& w = open();
    ASSERT_FALSE(window->isVisible());
    press(w, "modify");
    typeName(w, QStringLiteral("Cedar Ridge West"));
    services.messages.script({vb::vbNo, vb::vbNo});
    press(w, "return");
    w.close();
    // Exactly one question for each attempt, and after both the window, the typed name and the
    // mode are as before.
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[1].prompt.startsWith(QStringLiteral("The changes that you are currently")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w.txtAssociationName->text(), QStringLiteral("Cedar Ridge West"));
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeModify);

    services.messages.script({vb::vbYes});
    // Yes drops the typing: the window closes and the database keeps the old name.
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmAssociations")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = 40000")).toString(),
              QStringLiteral("Cedar Ridge"));
}

// Record mode, position and count are arrays with a slot for each tab or window. The main window's
// slot 0 is noted first and must come through the other window's moves and its New unchanged.
TEST_F(AssociationsTest, TheWindowsKeepTheirRecordModesApart)
{
    MainMenu& main = loadAndShow();
    const std::int32_t summaryPosition = glngRecordPosition[0];
    const std::int32_t summaryCount = glngRecordCount[0];
    // The fiscal years 2009 to 2011 of Harbor Point; it differs from the four associations, so
    // mixed-up counts would show.
    ASSERT_EQ(summaryCount, 3);

    frmAssociations& w = open();
    press(w, "movelast");
    press(w, "new");
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeAdd);
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(glngRecordPosition[0], summaryPosition);
    EXPECT_EQ(glngRecordCount[0], summaryCount);
    press(w, "cancel");
    press(w, "return");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The Reserve Summary counts its own records, and its edit leaves the association window's slot alone.
    EXPECT_EQ(main.StatusBar1->panel(1)->text(), QString());
    EXPECT_EQ(glngRecordCount[0], summaryCount);
    EXPECT_EQ(glngRecordPosition[0], summaryPosition);
    // Set directly in the array, as only the separation of the slots matters here.
    gintRecordMode[0] = RecordModeModify;
    EXPECT_EQ(gintRecordMode[AssociationsSlot], RecordModeBrowse);
    // The count stays in its slot after the window is gone.
    EXPECT_EQ(glngRecordCount[AssociationsSlot], 4);
}

// The same commands on the MariaDB test server.
TEST_F(AssociationsTest, AddModifyAndDeleteOnTheMariaDbServer)
{
    // This local variable hides the fixture's member of the same name. SetUp has already made the
    // file database, so the test fills a server database of its own and points the program at it.
    testing_support::MariaDbScratch server;
    ASSERT_TRUE(server.ok());
    db::Connection cn = server.open();
    RunSeedScript(cn, QStringLiteral("resources/data/01-schema.sql"));
    RunSeedScript(cn, QStringLiteral("resources/data/02-rows.sql"));
    cn.Execute(QStringLiteral("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)"),
               {7, QStringLiteral("Harbor Point")});
    cn.Execute(QStringLiteral("INSERT INTO ReserveParameters (AssociationID, FYEndingDate, InflationRate) VALUES (?, ?, ?)"),
               {7, QDateTime(QDate(2011, 12, 31), QTime(0, 0)), 0.03});
    // The connection string, the dialect and the connection must change together and before open,
    // which loads the main window on them.
    gstrConnectionString = server.connectionString();
    gintSQLDialect = SQLDialectMySQL;
    gcnData = cn;
    // exec, scalar and rows use this member, so from here on the checks read the server's
    // database.
    data = cn;

    frmAssociations& w = open();
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    press(w, "new");
    typeName(w, QStringLiteral("Maple Court"));
    press(w, "save");
    // Harbor Point's 7 is the highest key here, so the new one is 8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = 8")).toString(),
              QStringLiteral("Maple Court"));

    // The save went back to the first record, Harbor Point; Maple Court is next by name.
    press(w, "movenext");
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Maple Court"));
    press(w, "modify");
    typeName(w, QStringLiteral("Maple Court North"));
    press(w, "save");
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationName FROM Associations WHERE AssociationID = 8")).toString(),
              QStringLiteral("Maple Court North"));

    press(w, "movefirst");
    ASSERT_EQ(w.txtAssociationName->text(), QStringLiteral("Harbor Point"));
    services.messages.script({vb::vbYes});
    press(w, "delete");
    EXPECT_EQ(rows(QStringLiteral("Associations"), 7).toInt(), 0);
    // The summary inserted above goes together with its association on this server too.
    EXPECT_EQ(rows(QStringLiteral("ReserveParameters"), 7).toInt(), 0);

    press(w, "new");
    typeName(w, QStringLiteral("Harbor Point II"));
    press(w, "save");
    // One above Maple Court's 8; the deleted 7 is not given out again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AssociationID FROM Associations WHERE AssociationName = 'Harbor Point II'")).toInt(), 9);
}

} // namespace
