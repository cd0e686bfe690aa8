// Recordsets are optimistic on both back ends: an update or delete of a row that another copy of the program
// (a process of its own) changed or deleted since it was read changes nothing and is refused with the
// "row cannot be located" error, while the recordset's own changes, one after another, never are.
#include "support/DbScratch.h"
#include "support/OtherCopy.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <memory>

using db::Connection;
using db::Recordset;
using testing_support::errorOf;
using testing_support::RunOtherCopy;

namespace {

enum class Back { SQLite, MariaDB };

struct Case {
    Back back;
    bool keyed; // the table has a primary key (else SQLite finds rows by rowid, MariaDB by all their values)
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.back == Back::SQLite ? "SQLite" : "MariaDB") + (info.param.keyed ? "Keyed" : "Keyless");
}

class Optimistic : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (GetParam().back == Back::SQLite) {
            sqlite = std::make_unique<testing_support::SqliteScratch>();
            cs = sqlite->connectionString();
        } else {
            maria = std::make_unique<testing_support::MariaDbScratch>();
            ASSERT_TRUE(maria->ok());
            cs = maria->connectionString();
        }
        cn = Connection(cs);
        // The kinds of a component row, with a Null among them.
        cn.Execute(QStringLiteral("CREATE TABLE [2011ReserveStudy] (ID LONG, Component TEXT(255), EstReplacementCost CURRENCY, "
                                  "Rate SINGLE, AccountNumber DOUBLE, LastUpdate DATETIME, Note TEXT(50)") +
                   (GetParam().keyed ? QStringLiteral(", CONSTRAINT PrimaryKey PRIMARY KEY (ID))") : QStringLiteral(")")));
        const QString insert = QStringLiteral("INSERT INTO [2011ReserveStudy] (ID, Component, EstReplacementCost, Rate, "
                                              "AccountNumber, LastUpdate, Note) VALUES (?, ?, ?, ?, ?, ?, ?)");
        cn.Execute(insert, {1, QStringLiteral("Roof"), 12345.67, 0.03f, 1010.5, QDateTime(QDate(2011, 12, 31), QTime(0, 0)), QVariant()});
        cn.Execute(insert, {2, QStringLiteral("Pool"), 800.5, 0.1f, 2020.0, QDateTime(QDate(2012, 3, 5), QTime(14, 30)), QStringLiteral("deep end")});
    }
    void TearDown() override
    {
        if (!cn.isNothing()) cn.Close();
    }

    Recordset roof() { return cn.OpenRecordset(QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE ID = 1")); }
    // The other copy, in a process of its own, changes or deletes the roof.
    void otherCopy(const QStringList& args)
    {
        QString error;
        ASSERT_EQ(RunOtherCopy(cs, QStringList{args[0], QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE ID = 1")} + args.mid(1), &error), 0)
            << error.toStdString();
    }
    QVariant stored(const char* column)
    {
        return Connection(cs).ExecuteScalar(QStringLiteral("SELECT %1 FROM [2011ReserveStudy] WHERE ID = 1").arg(QLatin1String(column)));
    }

    std::unique_ptr<testing_support::SqliteScratch> sqlite;
    std::unique_ptr<testing_support::MariaDbScratch> maria;
    QString cs;
    Connection cn;
};

INSTANTIATE_TEST_SUITE_P(Db, Optimistic,
                         ::testing::Values(Case{Back::SQLite, false}, Case{Back::SQLite, true}, Case{Back::MariaDB, false},
                                           Case{Back::MariaDB, true}),
                         caseName);

TEST_P(Optimistic, AChangeOfAnotherColumnByAnotherCopyRefusesTheUpdateAndKeepsTheirValue)
{
    Recordset mine = roof();
    otherCopy({QStringLiteral("update"), QStringLiteral("EstReplacementCost"), QStringLiteral("15000")});
    // This copy changes only the description.
    mine.setValue(QStringLiteral("Component"), QStringLiteral("Roof and gutters"));
    QString text;
    EXPECT_EQ(errorOf([&] { mine.Update(); }, &text), db::errUpdateConflict);
    EXPECT_TRUE(text.contains(QLatin1String("cannot be located"))) << text.toStdString();
    EXPECT_EQ(stored("EstReplacementCost").toDouble(), 15000.0);
    EXPECT_EQ(stored("Component").toString(), QStringLiteral("Roof"));
    // The edit is still pending: it can be cancelled, or stored once the row is read again.
    EXPECT_EQ(mine.editMode(), db::EditMode::InProgress);
    mine.CancelUpdate();
    mine.Requery();
    EXPECT_EQ(mine.currency(QStringLiteral("EstReplacementCost")).toDouble(), 15000.0);
    mine.setValue(QStringLiteral("Component"), QStringLiteral("Roof and gutters"));
    EXPECT_EQ(errorOf([&] { mine.Update(); }), 0);
    EXPECT_EQ(stored("Component").toString(), QStringLiteral("Roof and gutters"));
}

TEST_P(Optimistic, ARowChangedOrDeletedByAnotherCopyIsNeitherDeletedNorUpdated)
{
    {
        // After a change of its own, the row's condition holds what the recordset stored and what it read:
        // another copy's change of a column since is still found.
        Recordset mine = roof();
        mine.setValue(QStringLiteral("Note"), QStringLiteral("first"));
        ASSERT_EQ(errorOf([&] { mine.Update(); }), 0);
        otherCopy({QStringLiteral("update"), QStringLiteral("AccountNumber"), QStringLiteral("4040")});
        mine.setValue(QStringLiteral("Note"), QStringLiteral("second"));
        EXPECT_EQ(errorOf([&] { mine.Update(); }), db::errUpdateConflict);
        EXPECT_EQ(stored("Note").toString(), QStringLiteral("first"));
        EXPECT_EQ(stored("AccountNumber").toDouble(), 4040.0);
        mine.CancelUpdate();
        cn.Execute(QStringLiteral("UPDATE [2011ReserveStudy] SET Note = NULL, AccountNumber = 1010.5 WHERE ID = 1"));
    }
    {
        Recordset mine = roof();
        // A change of letter case alone is a change too.
        otherCopy({QStringLiteral("update"), QStringLiteral("Component"), QStringLiteral("ROOF")});
        EXPECT_EQ(errorOf([&] { mine.Delete(); }), db::errUpdateConflict);
        EXPECT_EQ(stored("Component").toString(), QStringLiteral("ROOF"));
    }
    {
        Recordset mine = roof();
        otherCopy({QStringLiteral("delete")});
        mine.setValue(QStringLiteral("Note"), QStringLiteral("gone?"));
        EXPECT_EQ(errorOf([&] { mine.Update(); }), db::errUpdateConflict);
        EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy]")).toInt(), 1);
    }
}

// Each kind of column holding values whose shortest texts are other numbers (a Single of 6 digits or a Double
// of 15 reads back as a neighbour of what the table holds), money to four places, a time of day, accents and
// a Null: a row read with them is found again by them, so its change is stored and not refused.
TEST_P(Optimistic, EveryKindOfValueAsReadFindsItsRowAgain)
{
    struct Values {
        float rate;
        double number;
        double money;
        QDateTime when;
        QVariant text;
    };
    const Values rows[] = {
        {0.03f * 9.0f, 1.0 / 7.0, 1234.5678, QDateTime(QDate(2011, 6, 30), QTime(23, 59, 58)), QStringLiteral("Façade rénovée")},
        {0.1f * 3.0f, 2.0 / 3.0, -0.0001, QDateTime(QDate(1999, 1, 1), QTime(0, 0)), QStringLiteral("Überdachung – Süd")},
        {123.456789f, 1e-7 / 3.0, 99999999.9999, QDateTime(QDate(2040, 2, 29), QTime(12, 0, 1)), QVariant()},
    };
    const QString insert = QStringLiteral("INSERT INTO [2011ReserveStudy] (ID, Component, EstReplacementCost, Rate, "
                                          "AccountNumber, LastUpdate, Note) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 3; ++i)
        cn.Execute(insert, {10 + i, rows[i].text, rows[i].money, rows[i].rate, rows[i].number, rows[i].when, rows[i].text});
    Recordset rs = cn.OpenRecordset(QStringLiteral("SELECT * FROM [2011ReserveStudy] WHERE ID >= 10 ORDER BY ID"));
    for (int i = 0; i < 3; ++i, rs.MoveNext()) {
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.value(QStringLiteral("Rate")).toFloat(), rows[i].rate) << "row " << i;
        EXPECT_EQ(rs.value(QStringLiteral("AccountNumber")).toDouble(), rows[i].number) << "row " << i;
        rs.setValue(QStringLiteral("Note"), QStringLiteral("checked"));
        EXPECT_EQ(errorOf([&] { rs.Update(); }), 0) << "row " << i;
    }
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE Note = 'checked'")).toInt(), 3);
}

TEST_P(Optimistic, TheRecordsetsOwnChangesOneAfterAnotherAreNeverRefused)
{
    Recordset mine = roof();
    // Each kind of column changed, Null and back, then the row changed again, then deleted: every condition
    // compares what the table holds after the recordset's own writes.
    mine.setValue(QStringLiteral("Note"), QStringLiteral("new"));
    mine.setValue(QStringLiteral("Rate"), 0.035f);
    mine.Update();
    mine.setValue(QStringLiteral("EstReplacementCost"), 12999.99);
    mine.setValue(QStringLiteral("LastUpdate"), QDateTime(QDate(2012, 1, 2), QTime(0, 0)));
    mine.setValue(QStringLiteral("Note"), QVariant());
    mine.Update();
    mine.setValue(QStringLiteral("AccountNumber"), 1010.25);
    mine.Update();
    EXPECT_EQ(stored("EstReplacementCost").toDouble(), 12999.99);
    EXPECT_FLOAT_EQ(stored("Rate").toFloat(), 0.035f);
    EXPECT_EQ(errorOf([&] { mine.Delete(); }), 0);
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [2011ReserveStudy]")).toInt(), 1);

    // A row the recordset added is found again by what it stored.
    Recordset all = cn.OpenRecordset(QStringLiteral("SELECT * FROM [2011ReserveStudy]"));
    all.AddNew();
    all.setValue(QStringLiteral("ID"), 3);
    all.setValue(QStringLiteral("Component"), QStringLiteral("Fence"));
    all.setValue(QStringLiteral("Rate"), 0.07f);
    all.Update();
    all.setValue(QStringLiteral("EstReplacementCost"), 450.25);
    EXPECT_EQ(errorOf([&] { all.Update(); }), 0);
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT EstReplacementCost FROM [2011ReserveStudy] WHERE ID = 3")).toDouble(), 450.25);
}

} // namespace
