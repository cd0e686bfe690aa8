// Saving a working connection with the locations it implies, the dialect globals, and the fiscal year's first day.
#include "DataFixture.h"

#include "core/modOpenControlDBCredentials.h"
#include "support/DbScratch.h"

using namespace data_test;

namespace {

// Runs each routine against global state: a test fills globals such as gstrConnectionString, calls
// the routine, then reads back the globals, labels, stored settings and recorded messages. The
// inputs outlive a call, so the looped tests set them again for each case. Where the program would
// end, the tests catch vb::ProgramEnded and check the report that was shown before it. The
// fixture's openControl() runs ahead of each test.
class DataRoutines : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        openControl();
    }
};

} // namespace

TEST_F(DataRoutines, SavingAConnectionDerivesTheLocationsFromIt)
{
    struct Case {
        const char* what;
        QString connection;
        // What the save has to leave behind: the two directory globals, then the texts of label(0)
        // and label(1).
        QString dataDir, networkDir, kind, shown;
    };
    const QString local = dir.path() + QStringLiteral("/Data/ReserveDB.mdb");
    // A marker put into gstrDataDir before each save. A case that expects it back shows that the
    // save left the local directory alone and set only the network one.
    const QString before = QStringLiteral("before");
    const QString network = QStringLiteral("Using Network Database");
    // A file path is cut after its last slash, so //srv/share/ReserveDB.mdb gives //srv/share/,
    // while the label shows the full path. In the last case the password itself contains
    // Server=evil, so a plain text search for that key would find evil; the location has to be S1.
    const Case cases[] = {
        {"local file", jetString(local), dir.path() + QStringLiteral("/Data/"), QString(),
         QStringLiteral("Using Local Database"), local},
        {"file on a share", jetString(QStringLiteral("//srv/share/ReserveDB.mdb")), before,
         QStringLiteral("//srv/share/"), network, QStringLiteral("//srv/share/ReserveDB.mdb")},
        {"a name that is no path", jetString(QStringLiteral("reserve")), before, QStringLiteral("reserve"), network,
         QStringLiteral("reserve")},
        {"server", ConnectionStringFor(ProviderMySQL, QStringLiteral("reserve"), QStringLiteral("pw"),
                                       QStringLiteral("db1"), QStringLiteral("rs"), QStringLiteral("{MySQL}")),
         before, QStringLiteral("db1"), network, QStringLiteral("db1")},
        {"a password that spells a server", QStringLiteral("UID=sa;PWD=aServer=evil;DRIVER={SQL Server};SERVER=S1;"
                                                           "DATABASE=reserve;"),
         before, QStringLiteral("S1"), network, QStringLiteral("S1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gstrConnectionString = c.connection;
        gstrDataDir = before;
        // Cleared so that a location left by the previous case cannot satisfy this one.
        gstrNetworkDir.clear();
        // The provider stays the file one even for the server cases, so their locations have to
        // come from the connection string.
        glngProviderID = ProviderJet40;
        SaveINIValues();
        EXPECT_EQ(gstrDataDir, c.dataDir);
        EXPECT_EQ(gstrNetworkDir, c.networkDir);
        EXPECT_EQ(label(0), c.kind);
        EXPECT_EQ(label(1), c.shown);
        EXPECT_EQ(setting("ADIR"), c.dataDir);
        EXPECT_EQ(setting("DDIR"), programDir);
        if (!c.networkDir.isEmpty()) EXPECT_EQ(setting("NDIR"), c.networkDir);
        // The settings row keeps a server's password elsewhere.
        EXPECT_EQ(storedConnection(), StripConnectionPasswords(c.connection));
    }
    // An empty location is never written, so the earlier one stays in the store.
    gstrNetworkDir.clear();
    WriteRegistryKeys(gstrExeName, QStringLiteral("Directories"));
    // S1 comes from the last case of the loop, so a case added after it changes this value.
    EXPECT_EQ(setting("NDIR"), QStringLiteral("S1"));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(DataRoutines, TheDialectGlobalsFollowTheConnectionAndAnUnknownProviderIsFatal)
{
    // The driver name is in lower case and still has to select the MySQL dialect.
    gstrConnectionString = QStringLiteral("DRIVER={mysql};SERVER=h;DATABASE=d");
    SetSQLGlobals();
    EXPECT_EQ(gintSQLDialect, SQLDialectMySQL);
    EXPECT_EQ(gvarSQLWildcard.toString(), QStringLiteral("%"));
    // CleanSQL works by the dialect just set: the brackets go and True becomes -1.
    EXPECT_EQ(CleanSQL(QStringLiteral("SELECT [a] FROM T WHERE b = True")), QStringLiteral("SELECT a FROM T WHERE b = -1"));

    // The string carries a password so that the report can be checked for leaking it.
    gstrConnectionString = QStringLiteral("Provider=msdaora.1;Password=secret;Data Source=ORCL");
    EXPECT_THROW(SetSQLGlobals(), vb::ProgramEnded);
    // Still the value from the first half of the test, so the failing call must not clear or half
    // set the globals.
    EXPECT_EQ(gintSQLDialect, SQLDialectMySQL) << "nothing changes";
    ASSERT_FALSE(services.messages.shown.isEmpty());
    const QString report = services.messages.shown[0].prompt;
    EXPECT_TRUE(report.startsWith(QStringLiteral("Unexpected Error in SetSQLGlobals\r\n"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("secret")));
}

TEST_F(DataRoutines, TheFiscalYearStartsInTheStoredMonth)
{
    gstrConnectionString = jetString(programDir + QStringLiteral("ReserveDB.mdb"));
    // GetFYStartDate takes no connection and reads through gcnData, so that must be open first.
    gcnData = db::Connection(gstrConnectionString);
    SetSQLGlobals();
    struct Case {
        int startMonth;
        QDate date;
        const char* first;
    };
    // With start month 7, 15 March 2011 lies before July, so its year began on 07/01/2010. 1 July
    // 2011 is itself a first day and gives 07/01/2011, while the day before still belongs to the
    // earlier year.
    const Case cases[] = {
        {7, QDate(2011, 3, 15), "07/01/2010"}, {7, QDate(2011, 7, 1), "07/01/2011"},
        {7, QDate(2011, 6, 30), "07/01/2010"}, {1, QDate(2011, 3, 15), "01/01/2011"},
        {12, QDate(2011, 12, 31), "12/01/2011"},
        // A month the calendar does not have counts as January.
        {13, QDate(2011, 3, 15), "01/01/2011"}, {0, QDate(2011, 3, 15), "01/01/2011"},
    };
    for (const Case& c : cases) {
        // The month changes in the table between calls, so a value remembered from an earlier call
        // would fail the next case that has another month.
        gcnData.Execute(QStringLiteral("UPDATE INIFile SET FYStartMonth = ?"), {c.startMonth});
        EXPECT_EQ(GetFYStartDate(c.date), QString::fromLatin1(c.first)) << c.startMonth << " " << c.date.toString().toStdString();
    }

    // An older database without the column keeps the calendar year.
    testing_support::SqliteScratch older;
    db::Connection cn = older.open();
    cn.Execute(QStringLiteral("CREATE TABLE INIFile (ProgramName TEXT(255), Version TEXT(255))"));
    cn.Execute(QStringLiteral("INSERT INTO INIFile (ProgramName, Version) VALUES ('ReserveStudy', '1.00.0000')"));
    // Kept because gcnData is replaced next and the last part needs the first database again.
    const db::Connection shipped = gcnData;
    gcnData = cn;
    EXPECT_EQ(GetFYStartDate(QDate(2011, 6, 30)), QStringLiteral("01/01/2011"));
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A program row that is missing is no configuration the program can go on with.
    gcnData = shipped;
    // The column is still there and only the row is gone, which sets this fatal case apart from
    // the missing column above.
    gcnData.Execute(QStringLiteral("DELETE FROM INIFile"));
    EXPECT_THROW(GetFYStartDate(QDate(2011, 6, 30)), vb::ProgramEnded);
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown[0].prompt.startsWith(QStringLiteral("Unexpected Error in GetFYStartDate")));
}
