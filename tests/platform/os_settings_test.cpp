/*
 * Tests the per-user settings calls and the registry calls against files in a temporary folder.
 * The fixture points the store at that folder before each test, so what one test saves is not
 * there for the next. The first test saves, reads and deletes settings by application, section and
 * key; the second stores a registry value, makes its file read-only and reads the value back
 * through a newly opened key.
 */
#include "platform/os/Registry.h"
#include "platform/os/UserSettings.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here returns before the store is pointed at an invalid path, and the
        // test body does not run.
        ASSERT_TRUE(folder.isValid());
        os::SetConfigFolder(folder.path());
    }
    // Runs before the fixture's members are destroyed, so the store lets go of the folder while it
    // still exists.
    void TearDown() override { os::SetConfigFolder({}); }
    QTemporaryDir folder;
};

TEST_F(SettingsStoreTest, PerUserSettingsByApplicationSectionAndKey)
{
    EXPECT_EQ(os::GetSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("ADIR"),
                             QStringLiteral("none")),
              QStringLiteral("none"));
    ASSERT_TRUE(os::SaveSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("ADIR"),
                                QStringLiteral("/srv/Shared Data/")));
    ASSERT_TRUE(os::SaveSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("DDIR"),
                                QStringLiteral("/home/a/Data/")));
    // The old store ignored letter case in its names; the value keeps its case.
    EXPECT_EQ(os::GetSetting(QStringLiteral("reservestudy"), QStringLiteral("DIRECTORIES"), QStringLiteral("adir")),
              QStringLiteral("/srv/Shared Data/"));
    // With no default given, a missing setting must read as empty; a null QString equals an empty
    // one here.
    EXPECT_EQ(os::GetSetting(QStringLiteral("Other"), QStringLiteral("Directories"), QStringLiteral("ADIR")), QString());

    os::DeleteSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("ADIR"));
    EXPECT_EQ(os::GetSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("ADIR")), QString());
    EXPECT_EQ(os::GetSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("DDIR")),
              QStringLiteral("/home/a/Data/"));
    // Without a key the whole section goes: DDIR, which outlived the deletion of ADIR, is now gone
    // too.
    os::DeleteSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"));
    EXPECT_EQ(os::GetSetting(QStringLiteral("ReserveStudy"), QStringLiteral("Directories"), QStringLiteral("DDIR")), QString());
}

TEST_F(SettingsStoreTest, ReadingNeedsNoWriteAccess)
{
    os::RegistryKey key;
    ASSERT_EQ(os::RegCreateKey(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Orvix"), key), os::ERROR_SUCCESS);
    // The explicit length keeps the terminating zero, so two bytes are stored and two must come
    // back.
    ASSERT_EQ(os::RegSetValue(key, QStringLiteral("v"), os::REG_SZ, QByteArray("1\0", 2)), os::ERROR_SUCCESS);
    const QString hive = folder.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.ini"));
    // Must follow the write above, which needs the file writable.
    ASSERT_TRUE(QFile::setPermissions(hive, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    os::RegistryKey readKey;
    ASSERT_EQ(os::RegOpenKey(os::HKEY_LOCAL_MACHINE, QStringLiteral("software\\orvix"), readKey), os::ERROR_SUCCESS);
    os::RegType type = os::REG_NONE;
    QByteArray data;
    EXPECT_EQ(os::RegQueryValue(readKey, QStringLiteral("V"), type, data, 1024), os::ERROR_SUCCESS);
    EXPECT_EQ(data, QByteArray("1\0", 2));
    // Writing is refused where the file is read-only (a superuser may write anything).
    if (::geteuid() != 0)
        EXPECT_EQ(os::RegSetValue(readKey, QStringLiteral("v"), os::REG_SZ, QByteArray("2\0", 2)), os::ERROR_ACCESS_DENIED);
}

} // namespace
