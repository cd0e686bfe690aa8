// A data database on the test MariaDB server chosen through the Configure Database window becomes the stored
// connection, and the next start opens it directly.
#include "DataFixture.h"
#include "DataSeed.h"

#include "support/DbScratch.h"
#include "support/SampleReserveSummary.h"

using namespace data_test;

TEST_F(DataTest, AServerDatabaseChosenInTheWindowIsOpenedDirectlyAtTheNextStart)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    {
        db::Connection seed = scratch.open();
        loadDataSeed(seed);
        testing_support::AddSampleReserveSummary(seed);
        seed.Close();
    }
    const testing_support::MariaDbServer& server = scratch.server();
    const QString address = server.host + u':' + QString::number(server.port);
    setSupported({ProviderJet40, ProviderMySQL});

    WindowScript window;
    window.add([&](frmDatabase& w) {
        choose(w, QStringLiteral("MySQL / MariaDB Server"));
        type(w.txtServer, address);
        type(w.txtDataSource, scratch.database());
        type(w.txtLoginID, server.user);
        type(w.txtPassword, server.password);
        click(w.cmdBuildConnection);
    });
    openControl();
    EXPECT_EQ(rtnOpenNetworkDatabase(), 0);

    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(gcnData.backEnd(), db::BackEnd::MariaDB);
    EXPECT_EQ(gintSQLDialect, SQLDialectMySQL);
    EXPECT_EQ(glngProviderID, ProviderMySQL);
    EXPECT_EQ(gstrDataDir, scratch.database());
    EXPECT_EQ(gstrNetworkDir, address);
    EXPECT_EQ(label(0), QStringLiteral("Using Network Database"));
    EXPECT_EQ(label(1), address);
    EXPECT_EQ(setting("NDIR"), address);
    EXPECT_TRUE(grsReserveParameters.isOpen());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.00.0000"));
    const QString stored = storedConnection();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=") + address));
    if (!server.password.isEmpty()) EXPECT_FALSE(stored.contains(server.password));

    resetState();
    services.messages.shown.clear();
    openControl();
    EXPECT_EQ(rtnOpenNetworkDatabase(), 0);
    EXPECT_EQ(window.shown, 1) << "no question at the next start";
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(gcnData.backEnd(), db::BackEnd::MariaDB);
    EXPECT_EQ(gcnData.DatabaseName(), scratch.database());
    EXPECT_EQ(label(0), QStringLiteral("Using Network Database"));
    // The shared routines' SQL reaches the server in its dialect.
    gcnData.Execute(QStringLiteral("UPDATE INIFile SET FYStartMonth = 7"));
    EXPECT_EQ(GetFYStartDate(QDate(2011, 3, 15)), QStringLiteral("07/01/2010"));
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    CloseDataConnection();
}
