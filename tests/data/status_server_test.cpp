// The status check against the MariaDB test server: only this program's row counts and its name is bound,
// a program table without the name column, and a connection the server has dropped.
#include "DataSeed.h"
#include "status_fixture.h"
#include "support/DbScratch.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace data_test;

namespace {

// Each test gets its own scratch MariaDB database, filled from the seed, with gcnData already open
// on it, so the tests call TestDatabaseStatus directly instead of going through
// OpenDataConnection.
class StatusOnServer : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(scratch.ok());
        db::Connection cn = scratch.open();
        loadDataSeed(cn);
        cn.Close();
        gstrConnectionString = scratch.connectionString();
        // The connection string must be set before this call, since the MySQL dialect asserted
        // next is worked out from it.
        SetSQLGlobals();
        ASSERT_EQ(gintSQLDialect, SQLDialectMySQL);
        gcnData = scratch.open();
        // newerNotice has this same version written into its text, so the two must change
        // together.
        gstrVersion = QStringLiteral("1.03.0014");
        gstrMsgTitle = QStringLiteral("Main Menu");
    }
    void TearDown() override
    {
        for (vb::Form* f : vb::Form::loadedForms()) delete f;
        DataTest::TearDown();
    }
    // Works through a connection of its own, so a change reaches the database as if from another
    // copy and the session held by gcnData is left alone.
    void execute(const QString& sql, const QVariantList& params = {}) const
    {
        db::Connection cn = scratch.open();
        cn.Execute(sql, params);
        cn.Close();
    }
    testing_support::MariaDbScratch scratch;
    LogoffScript logoff;
};

} // namespace

TEST_F(StatusOnServer, OnlyThisProgramsRowCountsAndItsNameIsBound)
{
    // With no WHERE, every seeded row becomes newer than 1.03.0014, so reading any of them by
    // mistake would bring up the warning.
    execute(QStringLiteral("UPDATE INIFile SET Version = '2.00.0000'"));
    execute(QStringLiteral("INSERT INTO INIFile (ProgramName, Version, UpdateAppDir) VALUES (?, ?, ?)"),
            {QStringLiteral("Reserve' OR ProgramName <> 'x"), QStringLiteral("1.03.0014"), QStringLiteral("/srv/x/")});
    // Pasted into the SQL text, this name would close its quote and also match the 2.00.0000 rows;
    // bound as a value, it matches only the row inserted above.
    gstrExeName = QStringLiteral("Reserve' OR ProgramName <> 'x");
    TestDatabaseStatus();
    EXPECT_TRUE(logoff.labels.isEmpty());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.03.0014"));
    EXPECT_EQ(gstrUpdateAppDir, QStringLiteral("/srv/x/"));

    // Same table, other name: 2.00.0000 is above 1.03.0014, so the warning appears, and its
    // scripted Logoff click ends the program.
    gstrExeName = QStringLiteral("ReserveStudy");
    logoff.add([](frmLogoff& w) { w.cmdLogoff->click(); });
    EXPECT_THROW(TestDatabaseStatus(), vb::ProgramEnded);
    EXPECT_EQ(logoff.labels, QStringList{warningLabel(newerNotice(QStringLiteral("2.00.0000")))});
    EXPECT_TRUE(gcnData.isNothing());
}

TEST_F(StatusOnServer, AProgramTableWithoutTheNameColumnIsReadWithoutIt)
{
    execute(QStringLiteral("DROP TABLE INIFile"));
    execute(QStringLiteral("CREATE TABLE INIFile (Version TEXT(20), UpdateAppDir TEXT(255))"));
    // 1.03.0009 is older than the running version, so no warning is due; the globals checked below
    // show that the row was still read.
    execute(QStringLiteral("INSERT INTO INIFile (Version, UpdateAppDir) VALUES ('1.03.0009', '/srv/y/')"));
    TestDatabaseStatus();
    EXPECT_TRUE(logoff.labels.isEmpty());
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.03.0009"));
    EXPECT_EQ(gstrUpdateAppDir, QStringLiteral("/srv/y/"));
}

TEST_F(StatusOnServer, AConnectionTheServerDroppedIsOpenedAgainAndChecked)
{
    execute(QStringLiteral("UPDATE INIFile SET Version = '1.03.0014'"));
    const QVariant id = gcnData.ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(id.isValid());
    {
        const testing_support::MariaDbServer& s = scratch.server();
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), QStringLiteral("killer"));
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        QSqlQuery kill(admin);
        ASSERT_TRUE(kill.exec(QStringLiteral("KILL %1").arg(id.toLongLong()))) << kill.lastError().text().toStdString();
        admin.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery still using a connection when it is removed, hence the
    // block above.
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
    // The database is there: the connection is opened again and the check goes on, ending nothing.
    EXPECT_NO_THROW(TestDatabaseStatus());
    EXPECT_TRUE(services.messages.shown.isEmpty()) << services.messages.shown.value(0).prompt.toStdString();
    EXPECT_TRUE(logoff.labels.isEmpty());
    EXPECT_TRUE(gcnData.isOpen());
    // A different id proves a new server session, not the killed one.
    EXPECT_NE(gcnData.ExecuteScalar(QStringLiteral("SELECT CONNECTION_ID()")), id);
}
