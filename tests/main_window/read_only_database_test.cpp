// The main window on a database it may only read, made so for real: an SQLite file that the process cannot
// write, and a MariaDB account that may only select. Picking another association works (the pick is not
// stored), no command that writes is offered, and a save asked for anyway is refused with the message of a
// database that can only be read, the edit kept; nothing ends the program.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/shell.h"
#include "support/DbScratch.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace main_window_test;

namespace {

enum class World { UnwritableFile, SelectOnlyAccount };

class ReadOnlyDatabase : public MainWindowTest, public ::testing::WithParamInterface<World> {
protected:
    void SetUp() override
    {
        onMariaDb = GetParam() == World::SelectOnlyAccount;
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        if (onMariaDb) {
            gstrConnectionString = server->readOnlyConnectionString();
        } else {
            data.Close();
            unwritable = std::make_unique<testing_support::UnwritableFile>(gstrDataDir);
            ASSERT_TRUE(unwritable->ok());
            data = db::Connection(gstrConnectionString);
        }
        gcnData = db::Connection(gstrConnectionString);
        ASSERT_TRUE(gcnData.IsReadOnly());
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        unwritable.reset();
    }
    QString lastMessage() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.last().prompt;
    }
    // The writing commands the window offers on the tab shown.
    QStringList writingOffered() const
    {
        QStringList offered;
        for (const char* key : {"new", "modify", "save", "delete", "print"})
            if (QAction* b = window->Toolbar1->button(QString::fromLatin1(key)); b && b->isEnabled())
                offered << QString::fromLatin1(key);
        for (QAction* item : {window->mnuNew, window->mnuModify, window->mnuSave, window->mnuDelete, window->mnuPrint})
            if (item->isEnabled()) offered << item->objectName();
        if (window->cmdCalculateDues->isEnabled()) offered << QStringLiteral("cmdCalculateDues");
        return offered;
    }

    std::unique_ptr<testing_support::UnwritableFile> unwritable;
};

INSTANTIATE_TEST_SUITE_P(Worlds, ReadOnlyDatabase, ::testing::Values(World::UnwritableFile, World::SelectOnlyAccount),
                         [](const auto& info) {
                             return info.param == World::UnwritableFile ? "UnwritableFile" : "SelectOnlyAccount";
                         });

TEST_P(ReadOnlyDatabase, PickingAnotherAssociationShowsItWithoutStoringThePick)
{
    MainMenu& w = loadAndShow();
    ASSERT_EQ(glngAssociationID, 7);
    pickAssociation(0);
    expectNothingEnded();
    EXPECT_EQ(glngAssociationID, 0);
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("06/30/2011"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastAssociationID FROM INIFile")).toInt(), 7);
    EXPECT_TRUE(logText().contains(QStringLiteral("LastAssociationID not stored: "))) << logText().toStdString();
    pickAssociation(7);
    expectNothingEnded();
    EXPECT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
}

TEST_P(ReadOnlyDatabase, NoWritingCommandIsOfferedAndASaveAskedForAnywayKeepsTheEdit)
{
    MainMenu& w = loadAndShow();
    for (int tab : {0, 1, 2, 3}) {
        w.SSTab1->setCurrentIndex(tab);
        EXPECT_EQ(writingOffered(), QStringList()) << tab;
    }
    w.SSTab1->setCurrentIndex(0);
    // The commands are not offered; a save reached all the same writes nothing and ends nothing.
    gintRecordMode[0] = RecordModeModify;
    w.txtUnits->setText(QStringLiteral("55"));
    w.txtInflationDues->setText(QStringLiteral("5.00%")); // not below the inflation rate
    w.mnuSave_Click();
    expectNothingEnded();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("The database can only be read, so your changes were not saved.")))
        << lastMessage().toStdString();
    EXPECT_EQ(w.txtUnits->text(), QStringLiteral("55"));
    EXPECT_EQ(gintRecordMode[0], RecordModeModify);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE Units = 55")).toInt(), 0);
    const QString dues = w.txtEstMoDues->text();
    w.cmdCalculateDues_Click();
    expectNothingEnded();
    EXPECT_EQ(w.txtEstMoDues->text(), dues);
}

TEST_P(ReadOnlyDatabase, AStudyYearWithoutItsTablesShowsEmptyTabsAndMakesNothing)
{
    // Harbor Point's 2009 has a Reserve Summary but neither a component nor an expense table.
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("movefirst"));
    ASSERT_EQ(w.txtFYEndingDate->text(), QStringLiteral("12/31/2009"));
    const qsizetype before = services.messages.shown.size();
    for (int tab : {2, 1, 2, 0, 2}) {
        w.SSTab1->setCurrentIndex(tab);
        expectNothingEnded();
        ASSERT_EQ(gintTabNumber, tab);
        if (tab == 0) continue;
        EXPECT_EQ(gintRecordMode[tab], RecordModeEmpty) << tab;
        EXPECT_EQ(glngRecordCount[tab], 0) << tab;
    }
    EXPECT_TRUE(w.txtExpenseItem->text().isEmpty());
    EXPECT_EQ(w.txtExpenseYear->text(), QStringLiteral("2009"));
    // Nothing could be made, and the user is not told so again at every showing.
    EXPECT_LE(services.messages.shown.size() - before, 1);
    EXPECT_FALSE(reopenData().catalog().hasTable(QStringLiteral("2009ExpenseItems")));
    // The window stays usable: the next year shows its rows.
    w.SSTab1->setCurrentIndex(0);
    pressToolbarKey(QStringLiteral("movelast"));
    w.SSTab1->setCurrentIndex(2);
    expectNothingEnded();
    EXPECT_EQ(glngRecordCount[2], 2);
    EXPECT_EQ(w.txtExpenseItem->text(), QStringLiteral("Insurance"));
}
} // namespace
