// Opening the data database at start-up: the default database of a fresh program folder, and the loop that
// asks through the Configure Database window until a database opens or the user ends the program.
#include "DataFixture.h"

using namespace data_test;

namespace {

const QString kNotAvailable =
    QStringLiteral("Network Database is not available\r\nPlease supply the database connection information");
const QString kNotSelected = QStringLiteral(
    "You have not selected a database location\r\nRespond 'OK' to try again or 'CANCEL' to exit program");
const QString kTryAgain = QStringLiteral("Respond 'OK' to try again, or 'CANCEL' to exit program");

class StartUp : public DataTest {
protected:
    // Start-up's part: the control database with the settings, then the data database.
    void start()
    {
        openControl();
        EXPECT_EQ(rtnOpenNetworkDatabase(), 0);
    }
    WindowScript window;
};

} // namespace

TEST_F(StartUp, FirstStartOfAFreshProgramFolderOpensTheShippedDatabaseWithoutAQuestion)
{
    start();
    const QString file = programDir + QStringLiteral("ReserveDB.mdb");
    EXPECT_TRUE(services.messages.shown.isEmpty()) << prompts().join(u'\n').toStdString();
    EXPECT_EQ(window.shown, 0);
    EXPECT_EQ(gstrConnectionString, jetString(file));
    EXPECT_EQ(glngProviderID, ProviderJet40);
    EXPECT_EQ(gintSQLDialect, SQLDialectJet);
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_TRUE(grsReserveParameters.isOpen());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.00.0000"));
    // The shipped database lies in the program folder, so no status check is due.
    EXPECT_EQ(gstrDataDir, programDir);
    EXPECT_TRUE(SameFolder(gstrDataDir, gstrAppDir));
    EXPECT_EQ(label(0), QStringLiteral("Using Local Database"));
    EXPECT_EQ(label(1), file.toUpper());
    EXPECT_EQ(setting("ADIR"), programDir);
    EXPECT_EQ(setting("DDIR"), programDir);
    EXPECT_EQ(setting("NDIR"), QString());
    EXPECT_EQ(storedConnection(), jetString(file));
    EXPECT_EQ(gINI.ProviderIndex, ProviderJet40);
}

TEST_F(StartUp, AStoredConnectionThatNoLongerOpensAsksForAnother)
{
    start();
    const QString moved = dir.path() + QStringLiteral("/moved/ReserveDB.mdb");
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/moved")));
    ASSERT_TRUE(QFile::rename(programDir + QStringLiteral("ReserveDB.mdb"), moved));
    resetState();
    services.messages.shown.clear();

    window.add([&](frmDatabase& w) {
        // One supported provider: the list is hidden and the file fields are offered at once.
        EXPECT_FALSE(w.cboDataProvider->isVisible());
        EXPECT_TRUE(w.cmdBrowse->isVisible());
        type(w.txtDataSource, moved);
        click(w.cmdBuildConnection);
    });
    services.messages.script({vb::vbOK});
    start();

    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(QStringLiteral("\r\n") + kTryAgain));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbOKCancel | vb::vbExclamation);
    EXPECT_EQ(services.messages.shown[1].prompt, kNotAvailable);
    EXPECT_EQ(services.messages.shown[1].style, vb::vbCritical);
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(gstrConnectionString, jetString(moved));
    EXPECT_TRUE(gcnData.isOpen());
    EXPECT_EQ(gstrDataDir, dir.path() + QStringLiteral("/moved/"));
    EXPECT_EQ(storedConnection(), jetString(moved));
    EXPECT_EQ(setting("ADIR"), gstrDataDir);
}

TEST_F(StartUp, CancelAtTheOpeningErrorEndsTheProgram)
{
    start();
    ASSERT_TRUE(QFile::remove(programDir + QStringLiteral("ReserveDB.mdb")));
    resetState();
    services.messages.shown.clear();
    services.messages.script({vb::vbCancel});
    openControl();
    EXPECT_THROW(rtnOpenNetworkDatabase(), vb::ProgramEnded);
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_TRUE(services.messages.shown[0].prompt.endsWith(kTryAgain));
    EXPECT_EQ(services.messages.shown[1].prompt, QStringLiteral("Program terminated by user"));
    EXPECT_EQ(window.shown, 0);
}

TEST_F(StartUp, SeveralProvidersAskAtOnceAndClosingTheWindowAsksWhetherToGoOn)
{
    setSupported({ProviderJet40, ProviderMySQL});
    window.add([](frmDatabase& w) { click(w.cmdReturn); });
    window.add([](frmDatabase& w) { w.close(); });
    services.messages.script({vb::vbOK, vb::vbCancel});
    openControl();
    EXPECT_TRUE(gstrConnectionString.isEmpty()) << "two providers: no default database";
    EXPECT_THROW(rtnOpenNetworkDatabase(), vb::ProgramEnded);

    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(prompts(), (QStringList{kNotSelected, kNotSelected, QStringLiteral("Program terminated by user")}));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbOKCancel | vb::vbQuestion);
    EXPECT_TRUE(storedConnection().isEmpty());
}

TEST_F(StartUp, TheDefaultDatabaseNeedsOneSupportedLocalProviderAndTheShippedFile)
{
    struct Case {
        const char* what;
        QList<int> supported;
        bool removeFile;
    };
    const Case cases[] = {
        {"two providers", {ProviderJet40, ProviderSQLServer}, false},
        {"one server provider", {ProviderMySQL}, false},
        {"no shipped file", {ProviderJet40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        setSupported(c.supported);
        const QString file = programDir + QStringLiteral("ReserveDB.mdb");
        if (c.removeFile) QFile::rename(file, file + QStringLiteral(".away"));
        openControl();
        EXPECT_TRUE(gstrConnectionString.isEmpty());
        EXPECT_EQ(glngProviderID, -1);
        EXPECT_TRUE(gcnData.isNothing());
        EXPECT_TRUE(storedConnection().isEmpty());
        if (c.removeFile) QFile::rename(file + QStringLiteral(".away"), file);
    }
}
