// Filling a keyed drop-down list from the data database with constant SQL and bound values.
#include "FieldFormFixture.h"
#include "support/OtherCopy.h"
#include "support/TestServices.h"

#include "data/data.h"
#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ComboFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString file = folder.path() + "/ReserveDB.mdb";
        db::Connection::CreateDatabase(file);
        gstrConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
        gintSQLDialect = DetectSQLDialect(gstrConnectionString);
        db::Connection data(gstrConnectionString);
        data.Execute("CREATE TABLE Units (ID INTEGER2, UnitName TEXT(255))");
        const QList<QVariantList> units = {{0, "per Day"}, {1, "  per Week  "}, {2, QVariant()}, {3, ""},
                                           {4, "O'Brien's Year"}};
        for (const QVariantList& row : units) data.Execute("INSERT INTO Units (ID, UnitName) VALUES (?, ?)", row);
        data.Execute("CREATE TABLE Codes (Code TEXT(10), CodeName TEXT(255))");
        for (const QVariantList& row : QList<QVariantList>{{"7", "Seven"}, {"x", "Ex"}, {"9", "Nine"}})
            data.Execute("INSERT INTO Codes (Code, CodeName) VALUES (?, ?)", row);
        data.Close();
    }
    void TearDown() override
    {
        db::SetStatementWaitHandler(nullptr);
        gstrConnectionString.clear();
    }

    // The list's entries as "text=item data".
    static QStringList entries(const vb::Control& list)
    {
        QStringList result;
        for (int i = 0; i < list.listCount(); ++i) result << QStringLiteral("%1=%2").arg(list.list(i)).arg(list.itemData(i));
        return result;
    }

    testing_support::ServiceScope services;
    QTemporaryDir folder;
    vb::Form owner{QStringLiteral("frmLists")};
    QComboBox* combo = new QComboBox(&owner);
    vb::Control list = owner.addControl(combo, QStringLiteral("cboUnits"));
};

} // namespace

TEST_F(ComboFill, FillsTrimmedTextsWithTheirKeysAfterTheFirstEntry)
{
    combo->addItem("stale");
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units WHERE ID >= ? ORDER BY ID", "ID", "UnitName",
                               "<All Units>", {0}),
              QVariant(0));
    EXPECT_EQ(entries(list), (QStringList{"<All Units>=-1", "per Day=0", "per Week=1", "O'Brien's Year=4"}));
    EXPECT_FALSE(services.desktop.busy);
    EXPECT_GE(services.pauses.yields, 1);

    // A value with a quote is bound, not spliced into the text.
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units WHERE UnitName = ?", "ID", "UnitName",
                               "Any unit", {"O'Brien's Year"}),
              QVariant(0));
    EXPECT_EQ(entries(list), (QStringList{"Any unit=0", "O'Brien's Year=4"}));

    // Without a key field the entries carry no key; a key that is no number leaves its entry without one.
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT Code, CodeName FROM Codes", "Code", "CodeName"), QVariant(0));
    EXPECT_EQ(entries(list), (QStringList{"Seven=7", "Ex=0", "Nine=9"}));
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT UnitName FROM Units WHERE ID = ?", QVariant(), "UnitName", {}, {4}),
              QVariant(0));
    EXPECT_EQ(entries(list), QStringList{"O'Brien's Year=0"});
}

TEST_F(ComboFill, NoRowsOrNoDatabaseFailWithWhatWasAdded)
{
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units WHERE ID > ?", "ID", "UnitName", "<None>", {99}),
              QVariant(-1));
    EXPECT_EQ(entries(list), QStringList{"<None>=-1"});

    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM NoSuchTable", "ID", "UnitName"), QVariant(-1));

    gstrConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.path() + "/missing.mdb";
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units", "ID", "UnitName"), QVariant(-1));
    EXPECT_FALSE(services.desktop.busy);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << "nothing is reported to the user";
}

// Another program (the sqlite3 shell inside BEGIN EXCLUSIVE) holds the file: from before the list's own
// connection opens (which fails as the file in use), or from between that opening and the read of the rows (the
// statement fails as the table in use). Either wait given up is told as every read that meets it is, and the
// list gets no rows (held after the opening: its first entry alone).
TEST_F(ComboFill, ADatabaseHeldByAnotherProgramIsToldOnceTheWaitIsGivenUp)
{
    const QString inUse = QStringLiteral("The database is in use by another program, so the records could not be read."
                                         "\r\nTry again in a moment.");
    const QString file = folder.path() + "/ReserveDB.mdb";
    ShowDatabaseWaits();
    std::unique_ptr<testing_support::HeldDatabaseFile> holder;
    for (const bool afterOpening : {false, true}) {
        SCOPED_TRACE(afterOpening ? "held after the opening" : "held before the opening");
        // Each fill is an action of its own, begun from the event loop.
        QCoreApplication::processEvents();
        services.messages.shown.clear();
        services.waits.waits.clear();
        services.waits.giveUpAt = 2;
        // The first entry is added once the connection is open, before the rows are read.
        const QMetaObject::Connection firstEntry = QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&] {
            if (afterOpening && !holder) holder = std::make_unique<testing_support::HeldDatabaseFile>(file);
        });
        if (!afterOpening) holder = std::make_unique<testing_support::HeldDatabaseFile>(file);
        EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units", "ID", "UnitName", "<All Units>"), QVariant(-1));
        QObject::disconnect(firstEntry);
        ASSERT_TRUE(holder && holder->held());
        EXPECT_EQ(services.waits.waits.size(), 2);
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(services.messages.shown.first().prompt, inUse);
        if (afterOpening) {
            EXPECT_EQ(entries(list), QStringList{"<All Units>=-1"});
        }
        EXPECT_FALSE(services.desktop.busy);
        holder.reset();
    }
    // Once the other program has gone the list fills again.
    EXPECT_EQ(LoadComboFromSQL(list, "SELECT ID, UnitName FROM Units WHERE ID < ?", "ID", "UnitName", {}, {2}), QVariant(0));
    EXPECT_EQ(entries(list), (QStringList{"per Day=0", "per Week=1"}));
}
