// Opening the control database and reading the settings row in both of its forms.
#include "ControlDatabaseFixture.h"

namespace control_db_test {
namespace {

using OpenControl = ControlDatabaseTest;

// Builds a definition from a name and a type only; whatever else ColumnDef holds keeps its
// default.
db::ColumnDef column(const char* name, db::ColumnType type)
{
    db::ColumnDef def;
    def.name = QLatin1String(name);
    def.type = type;
    return def;
}

// Replaces INI by an INIFile table of plain typed values; `without` names columns to leave out.
void makeINIFile(db::Connection cn, const QStringList& without = {})
{
    using db::ColumnType;
    // This list sets the column order of the new table. The columns are read by name, so leaving
    // some out does not shift the meaning of the others.
    const QList<db::ColumnDef> all{
        column("Version", ColumnType::Text),       column("ProviderIndex", ColumnType::Integer16),
        column("dbConnect", ColumnType::Text),     column("Opt0", ColumnType::Boolean),
        column("Opt3", ColumnType::Boolean),       column("Website", ColumnType::Text),
        column("WebName", ColumnType::Text),       column("TechSupportEmail", ColumnType::Text),
        column("MDACVersion", ColumnType::Text),   column("Interval", ColumnType::Integer16),
        column("LastDate", ColumnType::DateTime),  column("UOpt1", ColumnType::Boolean),
        column("UOpt2", ColumnType::Boolean),      column("UOpt3", ColumnType::Boolean),
        column("UField0", ColumnType::Text),       column("UField1", ColumnType::Text),
        column("UField2", ColumnType::Text),       column("UField3", ColumnType::Text),
        column("ProductWebPage", ColumnType::Text), column("WebSite2", ColumnType::Text),
        column("WebName2", ColumnType::Text),
    };
    // The values differ from those of the shipped row (Interval 14 against 30, Opt0 and Opt3
    // swapped), so a test can tell which table was read.
    const QMap<QString, QVariant> row{
        {"Version", "3.01.0002"}, {"ProviderIndex", 2},
        {"dbConnect", "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/srv/a.mdb;Mode=ReadWrite"},
        {"Opt0", true}, {"Opt3", false}, {"Website", "https://one.example/"}, {"WebName", "One"},
        {"TechSupportEmail", "help@one.example"}, {"MDACVersion", "2.8"}, {"Interval", 14},
        {"LastDate", QDateTime(QDate(2012, 11, 30), QTime(0, 0))}, {"UOpt1", true}, {"UOpt2", false},
        {"UOpt3", true}, {"UField0", "f0"}, {"UField1", "f1"}, {"UField2", "f2"}, {"UField3", "f3"},
        {"ProductWebPage", "https://one.example/p"}, {"WebSite2", "https://two.example/"}, {"WebName2", "Two"},
    };
    db::TableDef table{QStringLiteral("INIFile"), {}, {}};
    for (const db::ColumnDef& column : all) {
        // A name in `without` is matched exactly, including letter case; a misspelt one would
        // leave the column in the table and the test would check the wrong case.
        if (!without.contains(column.name))
            table.columns.append(column);
    }
    db::Catalog catalog = cn.catalog();
    // INI has to go, since INIFile is read only when INI is missing.
    catalog.DropTable(QStringLiteral("INI"));
    catalog.CreateTable(table);
    db::Recordset rs = cn.OpenRecordset(QStringLiteral("INIFile"));
    rs.AddNew();
    // Loops over the table's own columns rather than over the row, so no value is set for a column
    // that was left out.
    for (const db::ColumnDef& column : table.columns)
        rs.setValue(column.name, row.value(column.name));
    // The row started by AddNew is stored by Update; closing the recordset without it would leave
    // INIFile empty.
    rs.Update();
    rs.Close();
}

TEST_F(OpenControl, ShippedSettingsRowReadsAsTheInstallationExpects)
{
    openControl();
    EXPECT_FALSE(gblnINIFileMode);
    EXPECT_EQ(gstrControlDBFile, cfgFile());
    EXPECT_EQ(gstrMsgTitle, QStringLiteral("Reserve Study - Initialization"));
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.00.0000"));
    EXPECT_EQ(gINI.Interval, 30);
    EXPECT_TRUE(gINI.Opt3);
    EXPECT_FALSE(gINI.Opt0);
    EXPECT_EQ(gINI.MDACVersion, QString());
    EXPECT_EQ(gstrWebSite1, QStringLiteral("https://www.orvix-software.example/"));
    EXPECT_EQ(gstrWebName1, QStringLiteral("Orvix"));
    EXPECT_EQ(gstrTechSupportEmail, QStringLiteral("support@orvix-software.example"));
    // Web link 2 ships empty in the row, so the installation's defaults apply.
    EXPECT_FALSE(gstrWebSite2.isEmpty());
    // The default is compared with what the installation file itself holds, so the test does not
    // repeat its text. The check before it rules out a match of two empty strings.
    EXPECT_EQ(gstrWebSite2, installation(QStringLiteral("WebLink2/Address")));
    EXPECT_EQ(gstrWebName2, installation(QStringLiteral("WebLink2/Caption")));
    // No stored connection: nothing chosen here (no ReserveDB.mdb in this program folder).
    EXPECT_EQ(glngProviderID, -1);
    EXPECT_EQ(gstrConnectionString, QString());
    EXPECT_EQ(gstrDataDir, QString());
    // Midnight on 30 December 1899 is day zero of OLE Automation dates. It is a valid QDateTime,
    // so a test for an invalid or null date would not match it.
    EXPECT_EQ(gINI.LastDate, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// Runs three openings in order: both files present, only the .mdb, then neither. Each step removes
// the file that won before, and resetState clears what the earlier opening left in the globals.
TEST_F(OpenControl, CfgFileIsPreferredToMdbFile)
{
    // A .mdb beside it that reads differently.
    ASSERT_TRUE(QFile::copy(cfgFile(), mdbFile()));
    // Position 3 is the version text. Changing it only in the copy makes gstrDBVersion show which
    // file was read, besides the path in gstrControlDBFile.
    setStoredINI(3, QStringLiteral("9.99.0009"), mdbFile());

    openControl();
    EXPECT_EQ(gstrControlDBFile, cfgFile());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("1.00.0000"));

    resetState();
    ASSERT_TRUE(QFile::remove(cfgFile()));
    openControl();
    EXPECT_EQ(gstrControlDBFile, mdbFile());
    EXPECT_EQ(gstrDBVersion, QStringLiteral("9.99.0009"));

    resetState();
    ASSERT_TRUE(QFile::remove(mdbFile()));
    expectFatalOpen();
}

TEST_F(OpenControl, MissingInstallationPasswordEndsTheProgram)
{
    // Both database files are left as they were, so the failure can come only from the missing
    // installation file.
    ASSERT_TRUE(QFile::remove(iniFile()));
    expectFatalOpen();
}

TEST_F(OpenControl, INIFileIsReadByNameWhenINIIsMissing)
{
    makeINIFile(openFile(cfgFile()));
    openControl();
    EXPECT_TRUE(gblnINIFileMode);
    EXPECT_EQ(gstrDBVersion, QStringLiteral("3.01.0002"));
    EXPECT_EQ(gINI.Interval, 14);
    EXPECT_TRUE(gINI.Opt0);
    EXPECT_FALSE(gINI.Opt3);
    EXPECT_TRUE(gINI.UOpt3);
    EXPECT_EQ(gINI.LastDate, QDateTime(QDate(2012, 11, 30), QTime(0, 0)));
    EXPECT_EQ(gINI.UField3, QStringLiteral("f3"));
    EXPECT_EQ(gstrWebSite2, QStringLiteral("https://two.example/"));
    EXPECT_EQ(gstrWebName2, QStringLiteral("Two"));
    // The stored provider counts here because dbConnect is not empty; with an empty connection
    // text it stays -1, as the shipped row shows.
    EXPECT_EQ(glngProviderID, 2);
    // Taken from the "Data Source=" part of dbConnect, up to the semicolon before "Mode".
    EXPECT_EQ(gstrDataDir, QStringLiteral("/srv/a.mdb"));
}

TEST_F(OpenControl, INIFileWithoutTheOptionalColumnsLeavesThoseMembersAlone)
{
    makeINIFile(openFile(cfgFile()), {"UOpt1", "UOpt2", "UOpt3", "UField0", "UField1", "UField2", "UField3",
                                      "ProductWebPage", "WebSite2", "WebName2"});
    // Set before opening, to values that differ from the defaults. If opening cleared the whole of
    // gINI first, or wrote defaults for absent columns, UOpt2 would turn false and UField1 empty.
    gINI.UOpt2 = true;
    gINI.UField1 = QStringLiteral("kept");
    openControl();
    EXPECT_TRUE(gblnINIFileMode);
    EXPECT_EQ(gINI.Interval, 14);
    EXPECT_TRUE(gINI.UOpt2);
    EXPECT_FALSE(gINI.UOpt1);
    EXPECT_EQ(gINI.UField1, QStringLiteral("kept"));
    EXPECT_EQ(gINI.WebName2, QString());
    // A missing WebSite2 column ends like an empty one: the member stays empty and the
    // installation's address is used.
    EXPECT_EQ(gstrWebSite2, installation(QStringLiteral("WebLink2/Address")));
}

TEST_F(OpenControl, INIFileWithoutARequiredColumnOrNoSettingsTableEndsTheProgram)
{
    makeINIFile(openFile(cfgFile()), {"Interval"});
    expectFatalOpen();

    resetState();
    // makeINIFile has already dropped INI from this file, so dropping INIFile leaves no settings
    // table at all.
    openFile(cfgFile()).catalog().DropTable(QStringLiteral("INIFile"));
    expectFatalOpen();
}

TEST_F(OpenControl, SecondOpeningKeepsTheValuesOfKeysThatAreNowNull)
{
    // There is no resetState between the two openings: the second must find the values of the
    // first still in gINI and the globals.
    openControl();
    ASSERT_EQ(gstrWebSite1, QStringLiteral("https://www.orvix-software.example/"));
    // Null means "not read", so the member keeps its earlier value. The changed WebName shows that
    // the second opening did read the row again.
    setStoredINI(13, QVariant());                  // Website Null
    setStoredINI(17, QVariant());                  // Interval Null
    setStoredINI(15, QString());                   // TechSupportEmail empty: read only when not empty
    setStoredINI(14, QStringLiteral("Renamed"));   // WebName changed
    openControl();
    EXPECT_EQ(gINI.Website, QStringLiteral("https://www.orvix-software.example/"));
    EXPECT_EQ(gstrWebSite1, QStringLiteral("https://www.orvix-software.example/"));
    EXPECT_EQ(gINI.Interval, 30);
    EXPECT_EQ(gstrTechSupportEmail, QStringLiteral("support@orvix-software.example"));
    EXPECT_EQ(gstrWebName1, QStringLiteral("Renamed"));
    // Opening again while the control database is already open must leave both handles open.
    EXPECT_TRUE(gcnControl.isOpen());
    EXPECT_TRUE(gdbControl.isOpen());
}

TEST_F(OpenControl, EmptyStoredTextsOfAlwaysReadKeys)
{
    // A number or flag that is empty cannot be converted.
    for (int position : {17, 8, 22}) {
        // Each position gets a new copy of the shipped file, or the empty text stored in the pass
        // before could cause the fatal end by itself. The old file is removed first because
        // QFile::copy does not overwrite.
        resetState();
        ASSERT_TRUE(QFile::remove(cfgFile()));
        ASSERT_TRUE(QFile::copy(ShippedProgramDir + QStringLiteral("ReserveStudy.CFG"), cfgFile()));
        setStoredINI(position, QString());
        SCOPED_TRACE(position);
        expectFatalOpen();
    }
    // A text gives an empty member; an empty WebSite2 brings both defaults whatever WebName2 holds.
    resetState();
    ASSERT_TRUE(QFile::remove(cfgFile()));
    ASSERT_TRUE(QFile::copy(ShippedProgramDir + QStringLiteral("ReserveStudy.CFG"), cfgFile()));
    setStoredINI(3, QString());
    setStoredINI(33, QStringLiteral("Mine"));
    // A value that must disappear: an empty text is stored over it, where a Null would have left
    // "before" in place.
    gINI.Version = QStringLiteral("before");
    openControl();
    EXPECT_EQ(gstrDBVersion, QString());
    // The member keeps what the row holds, while the global beside it takes the default. Address
    // and caption are replaced as a pair, so "Mine" is never shown with the installation's
    // address.
    EXPECT_EQ(gINI.WebName2, QStringLiteral("Mine"));
    EXPECT_EQ(gstrWebName2, installation(QStringLiteral("WebLink2/Caption")));
}

TEST_F(OpenControl, FlagsReadFromNumbersAndWords)
{
    // A number is true when it is not zero, so both -1 and 2 give true. The words True and false
    // are accepted too, and the blanks in " 0 " do not matter.
    const struct {
        const char* stored;
        bool flag;
    } cases[] = {{"-1", true}, {"0", false}, {"2", true}, {"True", true}, {"false", false}, {" 0 ", false}};
    for (const auto& c : cases) {
        setStoredINI(8, QLatin1String(c.stored));
        openControl();
        EXPECT_EQ(gINI.Opt0, c.flag) << c.stored;
    }
    // A text that is no truth value cannot be converted.
    setStoredINI(8, QStringLiteral("yes"));
    // This comes last because the opening ends in the fatal path, after which the state is no
    // longer fit for further checks.
    expectFatalOpen();
}

// One row of the settings and what opening must make of it. The pointers refer to string literals,
// which live as long as the program, so copying the struct is enough.
struct StoredConnection {
    const char* dbConnect;
    const char* providerIndex;
    int providerID;
    const char* dataDir;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredConnection. Without it a case would be printed as the raw bytes of the struct.
void PrintTo(const StoredConnection& c, std::ostream* os)
{
    *os << '"' << c.dbConnect << '"';
}

// TEST_P needs both a test fixture and the parameter interface. The fixture is already a test
// class, so only WithParamInterface is added; TestWithParam would bring in a second Test base.
class DataLocation : public ControlDatabaseTest, public ::testing::WithParamInterface<StoredConnection> {};

TEST_P(DataLocation, ComesFromDataSourceThenDatabase)
{
    const StoredConnection& c = GetParam();
    // Positions 6 and 7 hold the provider and the connection text. Both are written before
    // opening, as the row is read only then.
    setStoredINI(6, QLatin1String(c.providerIndex));
    setStoredINI(7, QLatin1String(c.dbConnect));
    openControl();
    // The connection text is kept exactly as stored, quotes and braces included; only the location
    // taken from it is unquoted.
    EXPECT_EQ(gstrConnectionString, QLatin1String(c.dbConnect));
    EXPECT_EQ(glngProviderID, c.providerID);
    EXPECT_EQ(gstrDataDir, QLatin1String(c.dataDir));
}

// When both keys are present, the database key wins: "Data Source=/a/x.mdb;database=other" gives
// "other". Its letter case does not matter. Inside quotes or braces a semicolon does not end the
// value and a doubled closing mark stands for one, so {re}}s;1} gives re}s;1.
INSTANTIATE_TEST_SUITE_P(
    Connections, DataLocation,
    ::testing::Values(
        StoredConnection{"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/srv/rs/ReserveDB.mdb;"
                         "Mode=ReadWrite",
                         "2", 2, "/srv/rs/ReserveDB.mdb"},
        StoredConnection{"DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;PWD=;OPTION=165932", "5", 5,
                         "reserves"},
        StoredConnection{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a/x.mdb;database=other", "2", 2, "other"},
        // A location that needed quoting is the location itself.
        StoredConnection{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/d/a;b \"\"x\"\" .mdb\";Mode=ReadWrite", "2", 2,
                         "/d/a;b \"x\" .mdb"},
        StoredConnection{"DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE={re}}s;1};UID=rs;PWD=;OPTION=165932", "5", 5,
                         "re}s;1"},
        // No stored connection: the stored provider is not used.
        StoredConnection{"", "5", -1, ""}));

} // namespace
} // namespace control_db_test
