// Passwords of stored connections: kept out of the stored connection string, in the owner's credentials file.
#include "core/modOpenControlDBCredentials.h"
#include "platform/os/Registry.h"
#include "platform/vb/VBError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ConnectionPasswords, OnlyNonEmptyPasswordValuesAreRemoved)
{
    // Only the value goes; the key, its equals sign and the order of the parts stay, so a password
    // can be put back later in the same place. A quoted value is removed as a whole although it
    // holds a semicolon: "p;w" leaves nothing behind. The last row has no closing semicolon, so
    // the value there runs to the end of the text.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        // A local file without a password stays exactly as it was built.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/x/ReserveDB.mdb;Mode=ReadWrite",
         "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/x/ReserveDB.mdb;Mode=ReadWrite"},
        {"UID=sa;PWD=;DRIVER={SQL Server};SERVER=s1;DATABASE=rs;", "UID=sa;PWD=;DRIVER={SQL Server};SERVER=s1;DATABASE=rs;"},
        {"UID=sa;PWD=pw;DRIVER={SQL Server};SERVER=s1;DATABASE=rs;", "UID=sa;PWD=;DRIVER={SQL Server};SERVER=s1;DATABASE=rs;"},
        {"Provider=MSDAORA.1;Password=tiger;User ID=scott;Data Source=ORCL;Persist Security Info=True",
         "Provider=MSDAORA.1;Password=;User ID=scott;Data Source=ORCL;Persist Security Info=True"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a.mdb;JET OLEDB:Database Password=\"p;w\";Mode=ReadWrite",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a.mdb;JET OLEDB:Database Password=;Mode=ReadWrite"},
        {"DRIVER={MySQL ODBC Driver};SERVER=h;DATABASE=d;UID=u;PWD=last", "DRIVER={MySQL ODBC Driver};SERVER=h;DATABASE=d;UID=u;PWD="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripConnectionPasswords(QLatin1String(c.given)), QLatin1String(c.stored)) << c.given;
}

// The configuration folder is moved into a temporary folder of the test's own, so no test sees a
// password kept by another.
class CredentialsFile : public ::testing::Test {
protected:
    void SetUp() override { os::SetConfigFolder(dir.path() + QStringLiteral("/config")); }
    void TearDown() override { os::SetConfigFolder(QString()); }
    QTemporaryDir dir;
};

TEST_F(CredentialsFile, KeepsEachConnectionsPasswordUnderItsIdentityForTheOwnerOnly)
{
    // One template serves both forms: filled with a password it is the string to save, filled with
    // an empty string it is the stored string to merge into. The braces in "{a;b}" keep the
    // semicolon inside the value.
    const QString server = QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=db1;DATABASE=reserves;UID=rs;PWD=%1;OPTION=165932");
    const QString oracle = QStringLiteral("Provider=MSDAORA.1;Password=%1;User ID=scott;Data Source=ORCL;Persist Security Info=True");
    SaveConnectionPassword(5, server.arg(QStringLiteral("{a;b}")));
    SaveConnectionPassword(4, oracle.arg(QStringLiteral("tiger")));

    const QFileInfo file(ConnectionCredentialsFile());
    ASSERT_TRUE(file.exists());
    // Qt also reports the rights of the current user, who owns the file here, so those two bits
    // are masked out. What remains must be read and write for the owner and nothing for group or
    // others.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The merged string must equal the one that was saved, braces included, with the password back
    // in its old place.
    EXPECT_EQ(MergeConnectionPassword(5, server.arg(QString())), server.arg(QStringLiteral("{a;b}")));
    EXPECT_EQ(MergeConnectionPassword(4, oracle.arg(QString())), oracle.arg(QStringLiteral("tiger")));
    // Another provider, server, database or login has nothing kept.
    EXPECT_EQ(MergeConnectionPassword(3, server.arg(QString())), server.arg(QString()));
    // Only the login changes here, which is enough to make it another connection.
    const QString otherLogin = QString(server).replace(QLatin1String("UID=rs"), QLatin1String("UID=admin"));
    EXPECT_EQ(MergeConnectionPassword(5, otherLogin.arg(QString())), otherLogin.arg(QString()));

    // Saving the connection again without a password forgets the kept one; the other stays.
    SaveConnectionPassword(5, server.arg(QString()));
    EXPECT_EQ(MergeConnectionPassword(5, server.arg(QString())), server.arg(QString()));
    EXPECT_EQ(MergeConnectionPassword(4, oracle.arg(QString())), oracle.arg(QStringLiteral("tiger")));
}

TEST_F(CredentialsFile, ConnectionsWithoutPasswordsWriteNoFile)
{
    // The file is made only when there is a password to keep, so a plain local database leaves
    // nothing on disk.
    SaveConnectionPassword(2, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                                             "Data Source=/x/ReserveDB.mdb;Mode=ReadWrite"));
    EXPECT_FALSE(QFileInfo::exists(ConnectionCredentialsFile()));
}

TEST_F(CredentialsFile, AnUnwritableFileIsAnError)
{
    // No folder can be made under /proc, even by root, so the write fails whatever rights the test
    // runs with.
    os::SetConfigFolder(QStringLiteral("/proc/no-such-folder"));
    try {
        SaveConnectionPassword(5, QStringLiteral("DRIVER={MySQL ODBC Driver};SERVER=h;DATABASE=d;UID=u;PWD=p"));
        ADD_FAILURE() << "no error";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), 75);
        // An error text can end up in a message or a log, so it must not carry the password.
        EXPECT_FALSE(e.description().contains(QLatin1String("PWD=p")));
    }
}

} // namespace
