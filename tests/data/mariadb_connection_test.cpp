// A data database on the test MariaDB server chosen through the Configure Database window becomes the stored
// connection, and the next start opens it directly.
#include "DataFixture.h"
#include "DataSeed.h"

#include "support/DbScratch.h"
#include "support/SampleReserveSummary.h"

#include <QCheckBox>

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

// An account that may only connect over TLS, chosen in the window with the certificate check on and the test
// authority's file: it opens, the check is stored with the connection (and shown again), and the next start
// opens it directly. Without the authority's file the check refuses the test server.
TEST_F(DataTest, ATlsOnlyAccountWithTheCertificateCheckIsChosenInTheWindow)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    const testing_support::MariaDbServer& server = scratch.server();
    ASSERT_FALSE(server.tlsUser.isEmpty()) << "the fixture's server has no TLS account";
    {
        db::Connection seed = scratch.open();
        loadDataSeed(seed);
        testing_support::AddSampleReserveSummary(seed);
        seed.Close();
    }
    const QString address = server.host + u':' + QString::number(server.port);
    setSupported({ProviderJet40, ProviderMySQL});

    bool shownAgain = false;
    WindowScript window;
    const auto fill = [&](frmDatabase& w, const QString& authority) {
        choose(w, QStringLiteral("MySQL / MariaDB Server"));
        EXPECT_TRUE(w.chkVerifyServer->isVisible());
        EXPECT_FALSE(w.txtAuthority->isEnabled());
        type(w.txtServer, address);
        type(w.txtDataSource, scratch.database());
        type(w.txtLoginID, server.tlsUser);
        type(w.txtPassword, server.tlsPassword);
        w.chkVerifyServer->setChecked(true);
        EXPECT_TRUE(w.txtAuthority->isEnabled());
        type(w.txtAuthority, authority);
        click(w.cmdBuildConnection);
    };
    // First the system's authorities, which do not know the test authority: refused, the window stays.
    window.add([&](frmDatabase& w) {
        fill(w, QString());
        EXPECT_TRUE(w.isVisible());
        type(w.txtPassword, server.tlsPassword);
        type(w.txtAuthority, server.tlsAuthority);
        click(w.cmdBuildConnection);
    });
    openControl();
    services.messages.script({vb::vbOK});
    EXPECT_EQ(rtnOpenNetworkDatabase(), 0);
    ASSERT_EQ(services.messages.shown.size(), 1) << prompts().join(u'\n').toStdString();
    EXPECT_TRUE(services.messages.shown[0].prompt.contains(QLatin1String("certificate"))) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(gcnData.backEnd(), db::BackEnd::MariaDB);
    EXPECT_FALSE(gcnData.ExecuteScalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                                      "WHERE VARIABLE_NAME = 'SSL_CIPHER'"))
                     .toString()
                     .isEmpty());
    const QString stored = storedConnection();
    EXPECT_TRUE(stored.contains(QStringLiteral(";SSLVERIFY=1;SSLCA=") + server.tlsAuthority)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(server.tlsPassword));

    // The window shows the stored check; the next start needs no window at all.
    window.add([&](frmDatabase& w) {
        shownAgain = w.chkVerifyServer->isChecked() && w.txtAuthority->text() == server.tlsAuthority;
        w.close();
    });
    ShowConfigureDatabase();
    EXPECT_TRUE(shownAgain);
    resetState();
    services.messages.shown.clear();
    openControl();
    EXPECT_EQ(rtnOpenNetworkDatabase(), 0);
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(gcnData.backEnd(), db::BackEnd::MariaDB);
    CloseDataConnection();
}
