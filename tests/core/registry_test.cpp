/*
 * Checks the functions that read and write registry values, against a registry kept as files in a
 * folder. The fixture points the os layer at a fresh temporary folder before a test and away from
 * it afterwards, so no stored key passes from one test to the next. Tests store raw typed bytes
 * through storeRaw and get text back through read, or write with WriteRegistryValue and inspect
 * the bytes with the os calls, which lets reading and writing be checked apart.
 */
#include "core/core.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        os::SetConfigFolder(folder.path());
    }
    // Runs before the member folder is destroyed, so the process-wide setting no longer names the
    // directory when it is deleted.
    void TearDown() override { os::SetConfigFolder({}); }

    // Stores raw bytes, as another program might have.
    void storeRaw(const QString& path, const QString& name, os::RegType type, const QByteArray& bytes)
    {
        os::RegistryKey key;
        // A failing ASSERT leaves only this helper, not the calling test: the failure is recorded
        // and the test carries on.
        ASSERT_EQ(os::RegCreateKey(os::HKEY_LOCAL_MACHINE, path, key), os::ERROR_SUCCESS);
        ASSERT_EQ(os::RegSetValue(key, name, type, bytes), os::ERROR_SUCCESS);
    }
    QString read(const QString& path, const QString& name, bool* found = nullptr)
    {
        // No test stores this text, so a failed read that merely left its output alone would
        // return it and miss the empty text the tests expect.
        QString value = QStringLiteral("untouched");
        const bool ok = ReadRegistryValue(os::HKEY_LOCAL_MACHINE, path, name, value);
        if (found) *found = ok;
        return value;
    }

    QTemporaryDir folder;
};

TEST_F(RegistryTest, MissingKeyOrValueReadsFalseAndEmpty)
{
    bool found = true;
    EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Nobody"), QStringLiteral("Key Press Time"), &found), QString());
    EXPECT_FALSE(found);
    // Now the key exists but holds another value, so the second read fails on the value name,
    // where the first failed on the key.
    storeRaw(QStringLiteral("SOFTWARE\\Somebody"), QStringLiteral("Other"), os::REG_SZ, QByteArray("x\0", 2));
    EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Somebody"), QStringLiteral("Key Press Time"), &found), QString());
    EXPECT_FALSE(found);
    // Reading made no file and no key.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("HKEY_CLASSES_ROOT.ini"))));
}

TEST_F(RegistryTest, WriteCreatesTheWholePathAndKeysIgnoreCaseAndSeparators)
{
    QVariant value = QStringLiteral("1");
    ASSERT_TRUE(WriteRegistryValue(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Orvix\\ReserveStudy\\1.00.0000"),
                                   QStringLiteral("Key Press Time"), value, os::REG_SZ));
    EXPECT_EQ(value, QVariant(QStringLiteral("1")));
    bool found = false;
    EXPECT_EQ(read(QStringLiteral("software\\ORVIX\\reservestudy\\1.00.0000\\"), QStringLiteral("key press time"), &found),
              QStringLiteral("1"));
    EXPECT_TRUE(found);
    // One file per hive.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.ini"))));
    QString other;
    EXPECT_FALSE(ReadRegistryValue(os::HKEY_CLASSES_ROOT, QStringLiteral("SOFTWARE\\Orvix\\ReserveStudy\\1.00.0000"),
                                   QStringLiteral("Key Press Time"), other));
}

TEST_F(RegistryTest, ValueFormsByType)
{
    // Set before the reads, because %SystemRoot% is replaced from the environment; a name not
    // found there must come back unexpanded, percent signs included.
    qputenv("SystemRoot", "/usr/share/system-root");
    const struct {
        os::RegType type;
        // Data with zero bytes needs its length given: a QByteArray made from a bare literal stops
        // at the first zero, which would cut 02 01 00 00 to two bytes.
        QByteArray stored;
        // Numbers read as &h and at least six hexadecimal digits: bytes 02 01 00 00 are 0x102 and
        // give &h000102, while 0x12345678 keeps its eight digits.
        const char* text;
    } cases[] = {
        {os::REG_SZ, QByteArray("Orvix\0", 6), "Orvix"},               // terminating zero dropped
        {os::REG_SZ, QByteArray("Orvix"), "Orvix"},                    // none stored: whole text
        {os::REG_SZ, QByteArray(), ""},                                // zero bytes
        {os::REG_EXPAND_SZ, QByteArray("%SystemRoot%\\system32\0", 22), "/usr/share/system-root\\system32"},
        {os::REG_EXPAND_SZ, QByteArray("%NoSuchVariable%\0", 17), "%NoSuchVariable%"},
        {os::REG_DWORD, QByteArray("\x02\x01\x00\x00", 4), "&h000102"}, // 258
        {os::REG_DWORD, QByteArray("\xFF\x00\x00\x00", 4), "&h0000FF"}, // 255
        {os::REG_DWORD, QByteArray("\x00\x00\x00\x00", 4), "&h000000"}, // 0
        {os::REG_DWORD, QByteArray("\x78\x56\x34\x12", 4), "&h12345678"},
        {os::REG_BINARY, QByteArray("\x01\x02", 2), ""},               // other types: empty, but found
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("v%1").arg(n++);
        storeRaw(QStringLiteral("SOFTWARE\\Forms"), name, c.type, c.stored);
        bool found = false;
        EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Forms"), name, &found).toStdString(), c.text) << name.toStdString();
        EXPECT_TRUE(found) << name.toStdString();
    }
}

TEST_F(RegistryTest, NumbersAreStoredAsFourBytesLeastSignificantFirst)
{
    QVariant value = 258;
    ASSERT_TRUE(WriteRegistryValue(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Orvix"), QStringLiteral("n"), value,
                                   os::REG_DWORD));
    os::RegistryKey key;
    ASSERT_EQ(os::RegOpenKey(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Orvix"), key), os::ERROR_SUCCESS);
    os::RegType type = os::REG_NONE;
    QByteArray data;
    // Reads the stored bytes without the text formatting of ReadRegistryValue, so the byte order
    // shows: 258 is 1 * 256 + 2, hence 02 01 00 00.
    ASSERT_EQ(os::RegQueryValue(key, QStringLiteral("n"), type, data, 16), os::ERROR_SUCCESS);
    EXPECT_EQ(type, os::REG_DWORD);
    EXPECT_EQ(data, QByteArray("\x02\x01\x00\x00", 4));
    EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Orvix"), QStringLiteral("n")), QStringLiteral("&h000102"));
}

TEST_F(RegistryTest, TooLongValuesCountAsMissing)
{
    // The limit is 1024 bytes with the terminating zero counted: 1023 letters and the zero just
    // fit, while 1024 letters make 1025 bytes and read as not found.
    storeRaw(QStringLiteral("SOFTWARE\\Long"), QStringLiteral("fits"), os::REG_SZ, QByteArray(1023, 'a') + '\0');
    storeRaw(QStringLiteral("SOFTWARE\\Long"), QStringLiteral("long"), os::REG_SZ, QByteArray(1024, 'a') + '\0');
    bool found = false;
    EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Long"), QStringLiteral("fits"), &found).size(), 1023);
    EXPECT_TRUE(found);
    EXPECT_EQ(read(QStringLiteral("SOFTWARE\\Long"), QStringLiteral("long"), &found), QString());
    EXPECT_FALSE(found);
}

TEST_F(RegistryTest, QueryRegValueOnAnOpenKey)
{
    storeRaw(QStringLiteral("SOFTWARE\\Q"), QStringLiteral("text"), os::REG_SZ, QByteArray("abc\0", 4));
    storeRaw(QStringLiteral("SOFTWARE\\Q"), QStringLiteral("empty"), os::REG_SZ, QByteArray());
    // 257 bytes with the zero: too long for QueryRegValue, though ReadRegistryValue would take it.
    storeRaw(QStringLiteral("SOFTWARE\\Q"), QStringLiteral("long"), os::REG_SZ, QByteArray(256, 'a') + '\0');
    os::RegistryKey key;
    ASSERT_EQ(os::RegOpenKey(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Q"), key), os::ERROR_SUCCESS);
    EXPECT_EQ(QueryRegValue(key, QStringLiteral("text")), QStringLiteral("abc"));
    // There is no success flag here: an empty result means the value exists without text, while
    // <Error> covers both a missing and a too long value.
    EXPECT_EQ(QueryRegValue(key, QStringLiteral("empty")), QString());
    EXPECT_EQ(QueryRegValue(key, QStringLiteral("long")), QStringLiteral("<Error>"));
    EXPECT_EQ(QueryRegValue(key, QStringLiteral("missing")), QStringLiteral("<Error>"));
}

TEST_F(RegistryTest, AFailedWriteEmptiesTheValue)
{
    // The configuration folder is a file: nothing can be written there.
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    os::SetConfigFolder(blocker.fileName());
    QVariant value = QStringLiteral("5");
    EXPECT_FALSE(WriteRegistryValue(os::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Orvix"),
                                    QStringLiteral("Key Press Time"), value, os::REG_SZ));
    // The caller's "5" is gone after the failure, so code that still needs the value must keep its
    // own copy.
    EXPECT_EQ(value, QVariant(QString()));
}

TEST_F(RegistryTest, TheProgramKeyIsPerVendorProgramAndVersion)
{
    gstrVendorKey = QStringLiteral("Orvix");
    gstrExeName = QStringLiteral("ReserveStudy");
    EXPECT_EQ(ProgramRegistryKeyPath(), QStringLiteral("SOFTWARE\\Orvix\\ReserveStudy\\1.00.0000"));
}

} // namespace
