// Saving groups of the settings record and reading them back, in both forms of the settings table; the
// passwords of server connections kept out of the control database.
#include "ControlDatabaseFixture.h"
#include "core/modOpenControlDBCredentials.h"
#include "core/modOpenControlDBKeys.h"
#include "support/DbScratch.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace control_db_test {
namespace {

// Every member different from what the shipped row and the INIFile fixture hold.
INIRecord changedRecord()
{
    INIRecord r;
    r.Version = QStringLiteral("2.05.0001");
    r.ProviderIndex = 2;
    r.dbConnect = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                                 "Data Source=/srv/rs/ReserveDB.mdb;Mode=ReadWrite");
    r.Opt0 = true;
    r.Opt3 = false;
    // The texts carry characters that storing could damage: separators here, then double quotes,
    // an apostrophe, letters outside ASCII, and blanks at both ends that a trim would remove.
    r.Website = QStringLiteral("https://example.org/a;b,c");
    r.WebName = QStringLiteral("Link \"One\"");
    r.TechSupportEmail = QStringLiteral("help@example.org");
    r.MDACVersion = QStringLiteral("2.8");
    r.Interval = -5;
    r.LastDate = QDateTime(QDate(2012, 12, 15), QTime(21, 5, 30));
    r.UOpt1 = r.UOpt2 = r.UOpt3 = true;
    r.UField0 = QStringLiteral("alpha");
    r.UField1 = QStringLiteral("\u00dcn\u00efcode ' quote");
    r.UField2 = QStringLiteral(" spaced ");
    r.UField3 = QStringLiteral("delta");
    r.ProductWebPage = QStringLiteral("https://example.org/product");
    r.WebSite2 = QStringLiteral("https://updates.example.org/");
    r.WebName2 = QStringLiteral("Two");
    return r;
}

// Replaces the INI table by an INIFile table with one typed column per key and a single row.
// Columns named in without are left out. Call it before openControl, which then finds the INIFile
// form and loads from it.
void makePlainINIFile(db::Connection cn, const QStringList& without = {})
{
    using db::ColumnType;
    db::TableDef table{QStringLiteral("INIFile"), {}, {}};
    INIRecord plain;  // start values, except what the shipped row has
    plain.Version = QStringLiteral("1.00.0000");
    plain.Interval = 30;
    plain.Opt3 = true;
    for (const ini_keys::Key& key : ini_keys::Keys) {
        if (without.contains(QLatin1String(key.name)))
            continue;
        // A key type not named here becomes a Text column.
        const ColumnType type = key.type == ini_keys::Boolean   ? ColumnType::Boolean
                                : key.type == ini_keys::Integer ? ColumnType::Integer16
                                : key.type == ini_keys::Date    ? ColumnType::DateTime
                                                                : ColumnType::Text;
        db::ColumnDef column;
        column.name = QLatin1String(key.name);
        column.type = type;
        table.columns.append(column);
    }
    db::Catalog catalog = cn.catalog();
    // With INI gone only the INIFile form is left to find; SaveGroup asserts that gblnINIFileMode
    // follows.
    catalog.DropTable(QStringLiteral("INI"));
    catalog.CreateTable(table);
    db::Recordset rs = cn.OpenRecordset(QStringLiteral("INIFile"));
    rs.AddNew();
    for (const ini_keys::Key& key : ini_keys::Keys) {
        // Must skip the same keys as the loop that built the columns, or a value would be set for
        // a column the table does not have.
        if (!without.contains(QLatin1String(key.name)))
            rs.setValue(QLatin1String(key.name), ini_keys::memberValue(plain, key));
    }
    rs.Update();
    rs.Close();
}

// One call of rtnSaveINIData and its expected effect. The numbers in written are compared with the
// position of each entry in ini_keys::Keys; an empty list means the call must change nothing.
struct SaveCase {
    const char* name;
    std::int16_t group;
    std::int16_t item;
    QList<int> written;  // positions the group stores
};

// The test framework finds this by its parameter type, so it has to stay in the namespace of
// SaveCase; a failure then shows the case's name and not a dump of the struct's bytes.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the groups that use item, the position is a base plus the item: option 3 is 8 + 3 = 11, user
// option 1 is 21 + 1 = 22, user field 3 is 25 + 3 = 28. Items outside a group's range, such as
// user field 4, store nothing. The names become part of test names, so they must be unique and
// free of blanks and punctuation.
const SaveCase SaveCases[] = {
    {"Connection", INISaveConnection, 0, {6, 7}},
    {"Option0", INISaveOption, 0, {8}},
    {"Option3", INISaveOption, 3, {11}},
    {"Option1WritesNothing", INISaveOption, 1, {}},
    {"UpdateCheck", INISaveUpdateCheck, 0, {17, 18}},
    {"WebLinks", INISaveWebLinks, 0, {13, 14, 15}},
    {"Group32WritesNothing", 32, 0, {}},
    {"UserOption1", INISaveUserOption, 1, {22}},
    {"UserOption2", INISaveUserOption, 2, {23}},
    {"UserOption3", INISaveUserOption, 3, {24}},
    {"UserOption0WritesNothing", INISaveUserOption, 0, {}},
    {"UserField0", INISaveUserField, 0, {25}},
    {"UserField1", INISaveUserField, 1, {26}},
    {"UserField2", INISaveUserField, 2, {27}},
    {"UserField3", INISaveUserField, 3, {28}},
    {"UserField4WritesNothing", INISaveUserField, 4, {}},
};

// Runs each of the 16 cases on both table forms, 32 tests in all; the bool is true for INIFile.
class SaveGroup : public ControlDatabaseTest,
                  public ::testing::WithParamInterface<std::tuple<bool, SaveCase>> {};

// Only the group's members change in the row; the others read back as they were stored.
TEST_P(SaveGroup, ReadsBackWhatItWroteAndNothingElse)
{
    const auto& [iniFileForm, c] = GetParam();
    if (iniFileForm)
        makePlainINIFile(openFile(cfgFile()));
    openControl();
    ASSERT_EQ(gblnINIFileMode, iniFileForm);
    // Copied before gINI is overwritten: it supplies the expected values for the members outside
    // the saved group.
    const INIRecord original = gINI;
    const INIRecord changed = changedRecord();

    // The whole record is changed, not just the group's members, so a save that stored too much
    // would show up in the comparison.
    gINI = changed;
    EXPECT_EQ(rtnSaveINIData(c.group, c.item), 0);
    // The record must come from the file again; without the reset and reopening, the loop would
    // only compare gINI with what was just assigned to it.
    resetState();
    gblnINIFileMode = iniFileForm;
    openControl();

    for (const ini_keys::Key& key : ini_keys::Keys) {
        // For Option3 only position 11 is expected from changed, and the other positions from
        // original.
        const INIRecord& expected = c.written.contains(key.position) ? changed : original;
        EXPECT_EQ(ini_keys::memberValue(gINI, key), ini_keys::memberValue(expected, key)) << key.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, SaveGroup, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(SaveCases)),
                         [](const auto& info) {
                             // Gives names such as INIFile_Option3 and INI_Option3; the prefix
                             // keeps the two forms of a case apart, as test names may not repeat.
                             return std::string(std::get<0>(info.param) ? "INIFile_" : "INI_") +
                                    std::get<1>(info.param).name;
                         });

using SaveSettings = ControlDatabaseTest;

TEST_F(SaveSettings, INIStoresTheRunTimeTextsScrambled)
{
    openControl();
    gINI.Opt3 = false;
    rtnSaveINIData(INISaveOption, 3);
    gINI.Interval = -5;
    gINI.LastDate = QDateTime(QDate(2012, 12, 15), QTime(21, 5, 30));
    rtnSaveINIData(INISaveUpdateCheck, 0);
    closeControl();

    EXPECT_EQ(storedINI(11), ScrambleText(QStringLiteral("0"), 0, 1));
    // Guards the check before it: if ScrambleText returned its input, a plain "0" in the table
    // would pass there.
    EXPECT_NE(storedINI(11), QStringLiteral("0"));
    EXPECT_EQ(ScrambleText(storedINI(17), 1, 1), QStringLiteral("-5"));
    // Dates are stored as month/day/year with a twelve-hour clock, so 21:05:30 becomes 9:05:30 PM.
    EXPECT_EQ(ScrambleText(storedINI(18), 1, 1), QStringLiteral("12/15/2012 9:05:30 PM"));
}

TEST_F(SaveSettings, INIFileWithoutTheUserFieldsAcceptsTheirGroup)
{
    makePlainINIFile(openFile(cfgFile()), {"UField0", "UField1", "UField2", "UField3"});
    openControl();
    gINI.UField2 = QStringLiteral("nowhere to go");
    // A group whose columns are absent counts as saved: the result is 0 and no message appears,
    // although the text is stored nowhere.
    EXPECT_EQ(rtnSaveINIData(INISaveUserField, 2), 0);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(SaveSettings, EmptySettingsTableEndsTheProgram)
{
    openControl();
    // Removes the row while the database is open, so the save finds no row to change. That ends
    // the program by way of an exception, after a message that names the procedure.
    gdbControl.Execute(QStringLiteral("DELETE FROM INI"));
    EXPECT_THROW(rtnSaveINIData(INISaveOption, 3), vb::ProgramEnded);
    ASSERT_FALSE(services.messages.shown.isEmpty());
    EXPECT_TRUE(services.messages.shown.last().prompt.contains(QLatin1String("modOpenControlDB:rtnSaveINIData")));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no bytes, so the -wal and -journal files may be absent
    // when the contents are joined.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SaveSettings, ServerPasswordGoesToTheOwnersCredentialsFileNotToTheControlDatabase)
{
    // In ODBC syntax braces let a value hold a semicolon, and }} stands for one closing brace, so
    // the password is s3cr;et}x. Splitting the text at every semicolon would cut it after s3cr and
    // leave the rest in the database.
    const QString connection = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;"
                                              "PWD={s3cr;et}}x};OPTION=165932");
    openControl();
    gINI.ProviderIndex = 5;
    gINI.dbConnect = connection;
    EXPECT_EQ(rtnSaveINIData(INISaveConnection, 0), 0);
    closeControl();

    // Only the password's value is taken out: PWD= stays in its place, and OPTION behind it is
    // kept.
    EXPECT_EQ(ScrambleText(storedINI(7), 1, 1),
              QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;PWD=;OPTION=165932"));
    QByteArray database = fileBytes(cfgFile()) + fileBytes(cfgFile() + QStringLiteral("-wal")) +
                          fileBytes(cfgFile() + QStringLiteral("-journal"));
    EXPECT_FALSE(database.contains("s3cr"));
    // Texts in INI are scrambled, so a search for the plain password alone could miss one that was
    // stored there.
    EXPECT_FALSE(database.contains(ScrambleText(QStringLiteral("s3cr"), 0, 1).toUtf8()));

    const QFileInfo credentials(ConnectionCredentialsFile());
    ASSERT_TRUE(credentials.exists());
    // Qt reports the current user's rights besides the owner's. With those masked out, equality
    // means that the owner may read and write, and that group and others have no rights.
    EXPECT_EQ(credentials.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(fileBytes(credentials.filePath()).contains("s3cr;et"));

    // The next start has the whole connection again.
    resetState();
    openControl();
    // The password from the credentials file is back in its place, braces and doubled brace
    // included.
    EXPECT_EQ(gstrConnectionString, connection);
    EXPECT_EQ(glngProviderID, 5);
    EXPECT_EQ(gstrDataDir, QStringLiteral("reserves"));

    // A connection that has no password any more leaves none behind.
    gINI.dbConnect = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;PWD=;OPTION=165932");
    rtnSaveINIData(INISaveConnection, 0);
    EXPECT_FALSE(fileBytes(credentials.filePath()).contains("s3cr"));
}

// A save of what the row and the credentials file already hold writes neither (no write of the database, no
// new file), while a changed value is stored as before.
TEST_F(SaveSettings, ASaveOfWhatIsStoredWritesNothing)
{
    openControl();
    gINI.ProviderIndex = 5;
    gINI.dbConnect = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;PWD=pw1;OPTION=3");
    ASSERT_EQ(rtnSaveINIData(INISaveConnection, 0), 0);
    // The database header's change counter counts the write transactions of the file.
    const auto changeCounter = [&] { return fileBytes(cfgFile()).mid(24, 4); };
    // Taken after the first save, which had something to write, so a later difference can only
    // come from the saves that follow.
    const QByteArray counter = changeCounter();
    // The credentials file is written as a new file that replaces the old one: a write makes a new inode.
    const auto inode = [] {
        struct stat st {};
        return ::stat(ConnectionCredentialsFile().toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    // Zero is what inode gives for a missing file; without this check, two missing files would
    // compare as an unchanged one.
    ASSERT_NE(written, ino_t(0));

    ASSERT_EQ(rtnSaveINIData(INISaveConnection, 0), 0);
    EXPECT_EQ(changeCounter(), counter);
    EXPECT_EQ(inode(), written);

    // Differs from the stored connection in the server only, and the password stays pw1, so it is
    // the database row that has to change.
    const QString other = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db2;DATABASE=reserves;UID=rs;PWD=pw1;OPTION=3");
    gINI.dbConnect = other;
    ASSERT_EQ(rtnSaveINIData(INISaveConnection, 0), 0);
    EXPECT_NE(changeCounter(), counter);
    resetState();
    openControl();
    EXPECT_EQ(gstrConnectionString, other);
}

// A settings file that can only be read: nothing is stored and nothing ends. The first failure of a run is told,
// naming the file; the start's further saves are only logged; a change the user makes himself is told again.
TEST_F(SaveSettings, ASettingsFileThatCanOnlyBeReadIsToldOnceARunAndAgainForTheUsersOwnChange)
{
    testing_support::UnwritableFile unwritable(cfgFile());
    ASSERT_TRUE(unwritable.ok());
    openControl();
    const QString option = storedINI(11), lastDate = storedINI(18);
    // Makes the next failure show a message. It is used up by that failure, so the second failing
    // save below adds none.
    TellNextSettingsSaveFailure();
    gINI.Opt3 = !gINI.Opt3;
    EXPECT_EQ(rtnSaveINIData(INISaveOption, 3), 1);
    gINI.LastDate = QDateTime(QDate(2012, 12, 15), QTime(0, 0));
    EXPECT_EQ(rtnSaveINIData(INISaveUpdateCheck, 0), 1);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown.last().prompt,
              QStringLiteral("The settings file '") + cfgFile() +
                  QStringLiteral("' can only be read, so the setting was not saved and stays as it was.\r\n"
                                 "Change the setting again once the settings file may be written."));

    TellNextSettingsSaveFailure();
    EXPECT_EQ(rtnSaveINIData(INISaveOption, 3), 1);
    EXPECT_EQ(services.messages.shown.size(), 2);
    closeControl();
    // Compares the stored texts and not gINI, which still holds the changed values after the
    // failed saves.
    EXPECT_EQ(storedINI(11), option);
    EXPECT_EQ(storedINI(18), lastDate);
}

} // namespace
} // namespace control_db_test
