// A statement on a file that another program holds (the sqlite3 shell inside BEGIN EXCLUSIVE): it waits, says
// so through the statement wait handler once a second has passed, and fails as "in use" when the handler gives
// up or succeeds once the other program lets go. The desktop notice takes the giving up from its own button.
#include "support/DbScratch.h"
#include "support/OtherCopy.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/forms/WaitNotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using testing_support::errorOf;
using testing_support::SqliteScratch;

namespace {

class LockWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        cn = scratch.open();
        cn.Execute(QStringLiteral("CREATE TABLE Items (ID LONG, Name TEXT(50))"));
        cn.Execute(QStringLiteral("INSERT INTO Items (ID, Name) VALUES (1, 'first')"));
        holder = std::make_unique<testing_support::HeldDatabaseFile>(scratch.file());
        ASSERT_TRUE(holder->held());
    }
    void letGo() { holder->letGo(); }
    void TearDown() override
    {
        db::SetStatementWaitHandler(nullptr);
        holder.reset();
        cn.Close();
    }
    SqliteScratch scratch;
    db::Connection cn;
    std::unique_ptr<testing_support::HeldDatabaseFile> holder;
    QStringList waitedFor;
    int lastWaitedMs = 0;
};

TEST_F(LockWait, AStatementThatIsGivenUpFailsAsInUse)
{
    db::SetStatementWaitHandler([this](const QString& file, int waitedMs) {
        waitedFor << file;
        lastWaitedMs = waitedMs;
        return waitedFor.size() < 5;
    });
    // A table the connection does not know of is no table that is missing: its schema could not be read again.
    for (const auto& statement : {QStringLiteral("SELECT Name FROM Items"),
                                  QStringLiteral("UPDATE Items SET Name = 'second' WHERE ID = 1"),
                                  QStringLiteral("SELECT COUNT(*) FROM [2012ExpenseItems] WHERE AssociationID = 7")}) {
        waitedFor.clear();
        QString text;
        EXPECT_EQ(errorOf([&] { cn.Execute(statement); }, &text), db::errTableInUse) << text.toStdString();
        ASSERT_EQ(waitedFor.size(), 5) << statement.toStdString();
        EXPECT_EQ(waitedFor.first(), scratch.file());
        // Only a wait longer than a moment is shown.
        EXPECT_GE(lastWaitedMs, 1000);
    }
    // The connection is as usable as before once the other program has gone.
    letGo();
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT Name FROM Items WHERE ID = 1")).toString(), QStringLiteral("first"));
}

// A wait that nobody gives up ends with the connection's time-out, and fails as a given-up one does. The first
// case's other program lets go a second after the time ran out, while this program is still at the failure:
// SQLite names the table it could not look up missing, and it is not.
TEST_F(LockWait, AStatementWhoseWaitRunsOutItsTimeFailsAsInUse)
{
    db::SetStatementWaitHandler([this](const QString& file, int) {
        waitedFor << file;
        return true;
    });
    cn.setConnectionTimeout(2);
    const struct {
        QString statement;
        bool lettingGoAfterTheTime;
    } cases[] = {{QStringLiteral("SELECT COUNT(*) FROM [2012ExpenseItems] WHERE AssociationID = 7"), true},
                 {QStringLiteral("SELECT Name FROM Items"), false},
                 {QStringLiteral("UPDATE Items SET Name = 'second' WHERE ID = 1"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        if (!holder) holder = std::make_unique<testing_support::HeldDatabaseFile>(scratch.file());
        ASSERT_TRUE(holder->held());
        if (c.lettingGoAfterTheTime) holder->letGoAfter(3000);
        waitedFor.clear();
        QElapsedTimer waited;
        waited.start();
        QString text;
        EXPECT_EQ(errorOf([&] { cn.Execute(c.statement); }, &text), db::errTableInUse) << text.toStdString();
        EXPECT_GE(waited.elapsed(), 2000);
        EXPECT_FALSE(waitedFor.isEmpty());
        if (c.lettingGoAfterTheTime) holder.reset();
    }
    letGo();
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT Name FROM Items WHERE ID = 1")).toString(), QStringLiteral("first"));
}

TEST_F(LockWait, AStatementGoesOnOnceTheOtherProgramLetsGo)
{
    db::SetStatementWaitHandler([this](const QString& file, int) {
        waitedFor << file;
        if (waitedFor.size() == 2) letGo();
        return true;
    });
    EXPECT_EQ(cn.Execute(QStringLiteral("UPDATE Items SET Name = 'second' WHERE ID = 1")), 1);
    EXPECT_GE(waitedFor.size(), 2);
    EXPECT_EQ(cn.ExecuteScalar(QStringLiteral("SELECT Name FROM Items WHERE ID = 1")).toString(), QStringLiteral("second"));
}

// An opening of a connection of its own waits the same way, and gives up as "in use by another program".
TEST_F(LockWait, AnOpeningThatIsGivenUpFailsAsFileInUse)
{
    db::SetStatementWaitHandler([this](const QString& file, int) {
        waitedFor << file;
        return waitedFor.size() < 3;
    });
    db::Connection other = db::Connection::New();
    EXPECT_EQ(errorOf([&] { other.Open(scratch.connectionString()); }), db::errFileInUse);
    EXPECT_EQ(waitedFor.size(), 3);
    EXPECT_FALSE(other.isOpen());
}

// The desktop notice: shown at the first call with what is waited for and the seconds, its Stop Waiting button
// gives up the wait, and it goes once the program is back at its event loop.
TEST(WaitNotice, ShowsTheWaitAndItsButtonGivesUp)
{
    vb::setWaitService(nullptr);
    ASSERT_TRUE(vb::KeepWaiting(QStringLiteral("The database /data/ReserveDB.mdb is in use by another program."), 2300));
    QWidget* notice = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmWaiting") && w->isVisible()) notice = w;
    ASSERT_NE(notice, nullptr);
    auto* text = notice->findChild<QLabel*>(QStringLiteral("lblWaiting"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("/data/ReserveDB.mdb is in use by another program.")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("Waiting 3 s...")));

    auto* stop = notice->findChild<QPushButton*>(QStringLiteral("cmdStopWaiting"));
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_FALSE(vb::KeepWaiting(QStringLiteral("The database is in use."), 2400));
    EXPECT_FALSE(notice->isVisible());
    // Back at the event loop the next wait is waited for again.
    QElapsedTimer idle;
    idle.start();
    bool again = false;
    while (!again && idle.elapsed() < 30000) {
        QApplication::processEvents();
        again = vb::KeepWaiting(QStringLiteral("The database is in use."), 1100);
    }
    EXPECT_TRUE(again);
    // It goes once nothing waits any more.
    for (idle.restart(); notice->isVisible() && idle.elapsed() < 30000;) QApplication::processEvents();
    EXPECT_FALSE(notice->isVisible());
}

} // namespace
