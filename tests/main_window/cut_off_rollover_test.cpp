// A rollover into a new fiscal year on the MariaDB test server whose session ends in the middle, as a kill of
// the program ends it: after the year's tables were made, while it waits to store the year's Reserve Summary
// row. No table of the year is left under its own name, the typed Reserve Summary is kept, and the next save
// (which opens the connection again) makes the year whole and leaves no working table behind.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"

#include "platform/db/Catalog.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <thread>

using namespace main_window_test;

namespace {

// A session of its own on the test server; the Qt connection lives in the thread that opens it.
class ServerSession {
public:
    ServerSession(const testing_support::MariaDbScratch& scratch, const QString& name) : m_name(name)
    {
        const testing_support::MariaDbServer& s = scratch.server();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(scratch.database());
        opened = db.open();
        if (!opened) error = db.lastError().text();
    }
    ~ServerSession()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (q.exec(sql)) return true;
        error = q.lastError().text();
        return false;
    }
    QStringList tables(const QString& like)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME LIKE ? ORDER BY TABLE_NAME"));
        q.addBindValue(like);
        QStringList out;
        if (q.exec())
            while (q.next()) out << q.value(0).toString();
        return out;
    }
    bool opened = false;
    QString error;

private:
    QString m_name;
};

class CutOffServerRollover : public MainWindowTest {
protected:
    void SetUp() override
    {
        onMariaDb = true;
        MainWindowTest::SetUp();
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        RefreshToolbar(*window, true, gintTabNumber);
    }
};

} // namespace

TEST_F(CutOffServerRollover, LeavesNoTableOfTheYearAndTheNextSaveMakesItWhole)
{
    MainMenu& w = loadAndShow();
    pressToolbarKey(QStringLiteral("new"));
    type(w.txtFYEndingDate, QStringLiteral("12/31/2012"));
    type(w.txtInflationRate, QStringLiteral("3.00%"));
    type(w.txtInflationDues, QStringLiteral("3.50%"));
    type(w.txtInterestRate, QStringLiteral("1.00%"));
    type(w.txtTaxRate, QStringLiteral("20.00%"));
    type(w.txtReserveBalance, QStringLiteral("$10,000.00"));
    type(w.txtUnits, QStringLiteral("40"));
    type(w.txtAnnualProvision, QStringLiteral("$5,000.00"));
    const qlonglong session = gcnData.ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();

    // Another session holds the Reserve Summary rows, so the rollover waits at its row once its tables are made.
    ServerSession holder(*server, QStringLiteral("holder"));
    ASSERT_TRUE(holder.opened) << holder.error.toStdString();
    ASSERT_TRUE(holder.exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(holder.exec(QStringLiteral("SELECT * FROM ReserveParameters FOR UPDATE"))) << holder.error.toStdString();
    // The killer waits for the year's tables and then ends the program's session.
    std::atomic<bool> killed = false;
    std::atomic<bool> giveUp = false; // the save came back without the kill
    QStringList madeBeforeTheKill;
    std::thread killer([&] {
        ServerSession admin(*server, QStringLiteral("killer"));
        if (!admin.opened) return;
        for (QDeadlineTimer deadline(120000); !deadline.hasExpired() && !giveUp; QThread::msleep(20)) {
            const QStringList made = admin.tables(QStringLiteral("2012%"));
            if (made.size() < 3) continue;
            madeBeforeTheKill = made;
            killed = admin.exec(QStringLiteral("KILL %1").arg(session));
            return;
        }
    });

    pressToolbarKey(QStringLiteral("save"));
    giveUp = true;
    killer.join();
    ASSERT_TRUE(holder.exec(QStringLiteral("ROLLBACK")));
    ASSERT_TRUE(killed) << "the rollover never made its tables: "
                        << (services.messages.shown.isEmpty() ? std::string() : services.messages.shown.last().prompt.toStdString());

    // The tables the rollover had made were working tables; none of the year has its own name.
    for (const QString& made : madeBeforeTheKill)
        EXPECT_TRUE(made.contains(QStringLiteral("_rollover_"))) << made.toStdString();
    EXPECT_TRUE(holder.tables(QStringLiteral("2012ReserveStudy")).isEmpty());
    EXPECT_TRUE(holder.tables(QStringLiteral("2012ExpenseItems")).isEmpty());
    EXPECT_TRUE(holder.tables(QStringLiteral("2012IncomeItems")).isEmpty());
    ASSERT_FALSE(services.messages.shown.isEmpty());
    const QString said = services.messages.shown.last().prompt;
    EXPECT_TRUE(said.startsWith(QStringLiteral("The connection to the database server was lost"))) << said.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
    EXPECT_EQ(gintRecordMode[0], RecordModeAdd);
    EXPECT_EQ(w.txtInflationDues->text(), QStringLiteral("3.50%"));

    // The next save opens the connection again: the working tables are gone and the year is whole.
    services.messages.shown.clear();
    pressToolbarKey(QStringLiteral("save"));
    EXPECT_EQ(gintRecordMode[0], RecordModeBrowse);
    EXPECT_EQ(holder.tables(QStringLiteral("2012%")),
              (QStringList{QStringLiteral("2012ExpenseItems"), QStringLiteral("2012IncomeItems"),
                           QStringLiteral("2012ReserveStudy")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [2012ReserveStudy] WHERE AssociationID = 7")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 7")).toInt(), 4);
    EXPECT_TRUE(logText().contains(QStringLiteral("What an interrupted rollover left: dropped 2012"))) << logText().toStdString();
}
