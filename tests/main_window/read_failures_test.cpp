// Browsing while the database cannot be read for a reason outside the program: a MariaDB server of the test's own
// that is stopped and started again, a sqlite3 shell that holds the file inside BEGIN EXCLUSIVE, a table page
// that reads as nonsense. The user is told, nothing ends, the window shows what it showed, and the next action
// once the cause has gone works (a lost connection is opened again before it).
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/shell.h"
#include "support/OtherCopy.h"

#include "platform/db/BusyWait.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

using namespace main_window_test;

namespace {

const QString kServerLost = QStringLiteral("The connection to the database server was lost, so the records could not be "
                                           "read.\r\nTry again once the server is available (the connection is opened "
                                           "again then).");
const QString kInUse = QStringLiteral("The database is in use by another program, so the records could not be read."
                                      "\r\nTry again in a moment.");

class ReadFailureTest : public MainWindowTest {
protected:
    QString lastMessage() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt;
    }
    QStringList prompts() const
    {
        QStringList all;
        for (const auto& shown : services.messages.shown) all << shown.prompt;
        return all;
    }
};

// The shared server is never stopped under other tests.
using ServerAway = OnOwnMariaDbServer<ReadFailureTest>;

TEST_F(ServerAway, MovingAndPickingAnAssociationTellTheLostServerAndWorkOnceItIsBack)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));

    ASSERT_TRUE(own->halt());
    pressToolbarKey(QStringLiteral("movenext"));
    EXPECT_EQ(prompts(), QStringList{kServerLost});
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);

    // The back-end status check waits for its next turn while the server is away: a passing outage ends nothing.
    services.messages.shown.clear();
    EXPECT_NO_THROW(TestDatabaseStatus());
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();

    // A delete is refused with its own message, and nothing more.
    services.messages.shown.clear();
    services.messages.script({vb::vbYes});
    pressToolbarKey(QStringLiteral("delete"));
    ASSERT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost, so the record "
                                                        "was not deleted.")))
        << lastMessage().toStdString();
    EXPECT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));

    // Another association, picked on the Reserve Summary: the one shown stays, in the list too.
    w.SSTab1->setCurrentIndex(0);
    services.messages.shown.clear();
    pickAssociation(0);
    EXPECT_EQ(prompts(), QStringList{kServerLost});
    EXPECT_EQ(glngAssociationID, 7);
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Harbor Point"));
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));

    // The association window does not open on a list it cannot read, and says why.
    services.messages.shown.clear();
    w.mnuAssociations->trigger();
    EXPECT_EQ(prompts(), QStringList{kServerLost});

    ASSERT_TRUE(own->resume());
    services.messages.shown.clear();
    pickAssociation(0);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
    EXPECT_EQ(services.desktop.ends, 0);
}

// A server that restarted between two actions dropped the connection without a word: the first save after it is
// stored, in the main window and in the association window, and a save while it is away keeps the edit until it
// is back.
TEST_F(ServerAway, TheFirstSaveAfterTheServerRestartedIsStored)
{
    // An association window an earlier test left open belongs to a database that is gone.
    UnloadAllForms();
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    pressToolbarKey(QStringLiteral("modify"));
    w.txtEstReplacementCost->setText(QStringLiteral("$27,500.00"));
    RefreshToolbar(w, true, gintTabNumber);
    ASSERT_TRUE(own->halt());
    ASSERT_TRUE(own->resume());
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(gintRecordMode[1], RecordModeBrowse);
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT EstReplacementCost FROM [2011ReserveStudy] WHERE ID = 1")).toDouble(),
              27500.0);

    w.SSTab1->setCurrentIndex(0);
    frmAssociations* associations = openAssociations(w);
    ASSERT_NE(associations, nullptr);
    associations->mnuModify->trigger();
    const QString shown = associations->txtAssociationName->text();
    associations->txtAssociationName->setText(QStringLiteral("Renamed Here"));
    RefreshToolbar(*associations, true, AssociationsSlot);
    ASSERT_TRUE(own->halt());
    associations->mnuSave_Click();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The connection to the database server was lost"))) << lastMessage().toStdString();
    EXPECT_EQ(RecordModeOf(AssociationsSlot), RecordModeModify);
    EXPECT_EQ(associations->txtAssociationName->text(), QStringLiteral("Renamed Here"));

    ASSERT_TRUE(own->resume());
    services.messages.shown.clear();
    associations->mnuSave_Click();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(RecordModeOf(AssociationsSlot), RecordModeBrowse);
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationName = ?"),
                                         {QStringLiteral("Renamed Here")}).toInt(),
              1);
    EXPECT_EQ(reopenData().ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM Associations WHERE AssociationName = ?"),
                                         {shown}).toInt(),
              0);
    EXPECT_EQ(services.desktop.ends, 0);
}

// The sqlite3 shell holds the file inside BEGIN EXCLUSIVE for as long as the test likes.
class HeldFile : public ReadFailureTest {
protected:
    void hold()
    {
        ShowDatabaseWaits();
        holder = std::make_unique<testing_support::HeldDatabaseFile>(gstrAppDir + QStringLiteral("ReserveDB.mdb"));
        ASSERT_TRUE(holder->held());
    }
    void TearDown() override
    {
        holder.reset();
        db::SetStatementWaitHandler(nullptr);
        MainWindowTest::TearDown();
    }
    std::unique_ptr<testing_support::HeldDatabaseFile> holder;
};

TEST_F(HeldFile, AWaitThatIsGivenUpIsToldOnceAndTheWindowStaysAsItWas)
{
    MainMenu& w = loadAndShow();
    w.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w.txtComponent->text(), QStringLiteral("Roof"));
    hold();
    services.waits.giveUpAt = 3;
    pressToolbarKey(QStringLiteral("movenext"));
    ASSERT_GE(services.waits.waits.size(), 3);
    EXPECT_TRUE(services.waits.waits.first().contains(gstrAppDir + QStringLiteral("ReserveDB.mdb")))
        << services.waits.waits.first().toStdString();
    EXPECT_TRUE(services.waits.waits.first().contains(QStringLiteral("in use by another program")));
    EXPECT_EQ(prompts(), QStringList{kInUse});
    EXPECT_EQ(services.desktop.ends, 0);

    // Another association: the one shown stays.
    w.SSTab1->setCurrentIndex(0);
    services.messages.shown.clear();
    services.waits.waits.clear();
    pickAssociation(0);
    EXPECT_EQ(prompts(), QStringList{kInUse});
    EXPECT_EQ(glngAssociationID, 7);
    EXPECT_EQ(w.cboAssociations->currentText(), QStringLiteral("Harbor Point"));
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(HeldFile, AWaitEndsWithTheReadOnceTheOtherProgramLetsGo)
{
    MainMenu& w = loadAndShow();
    hold();
    // The other program lets go while this one waits: the read goes on as if nothing had happened.
    services.waits.onWait = [this](int call) {
        if (call == 2) holder->letGo();
    };
    pickAssociation(0);
    EXPECT_GE(services.waits.waits.size(), 2);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
}

// One table page zeroed: reading that table fails as a damaged file, which is told, and nothing ends.
TEST_F(ReadFailureTest, ADamagedTablePageIsToldAsADamagedFile)
{
    const int page = scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '2011ReserveStudy'")).toInt();
    const int pageSize = scalar(QStringLiteral("PRAGMA page_size")).toInt();
    ASSERT_GT(page, 1);
    MainMenu& w = loadAndShow();
    {
        QFile file(gstrAppDir + QStringLiteral("ReserveDB.mdb"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
        ASSERT_EQ(file.write(QByteArray(pageSize, '\0')), pageSize);
        // A new file change counter: the connection reads the file again instead of its cached pages.
        ASSERT_TRUE(file.seek(24));
        ASSERT_EQ(file.write(QByteArray::fromHex("7fffff01")), 4);
    }
    w.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The database file is damaged, so the records could not be read.\r\n"
                                                    "Restore the database from a backup copy, or choose another one in "
                                                    "Configure Database.")});
    EXPECT_EQ(services.desktop.ends, 0);
}

} // namespace
