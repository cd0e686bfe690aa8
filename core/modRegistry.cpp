// The registry routines of the system, on the platform's registry store.
#include "core/core.h"

#include <QtEndian>

namespace {

constexpr int kReadBuffer = 1024;
constexpr int kQueryBuffer = 256;

// Counterpart of the toLocal8Bit in SetRegValue: a character the local encoding lacks does not
// survive being written and read back.
QString codePageText(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }

} // namespace

// True means the value was read, not that it has text: a type outside the three handled below
// gives true with an empty value.
bool ReadRegistryValue(os::Hive hive, const QString& keyPath, const QString& valueName, QString& value)
{
    value.clear();
    os::RegistryKey key;
    if (os::RegOpenKey(hive, keyPath, key) != os::ERROR_SUCCESS) return false;
    os::RegType type = os::REG_NONE;
    QByteArray data;
    if (os::RegQueryValue(key, valueName, type, data, kReadBuffer) != os::ERROR_SUCCESS) {
        os::RegCloseKey(key);
        return false;
    }
    // The terminating zero of a text is not part of the value.
    if (data.endsWith('\0')) data.chop(1);
    switch (type) {
    case os::REG_SZ: value = codePageText(data); break;
    case os::REG_EXPAND_SZ: value = os::ExpandEnvironmentStrings(codePageText(data)); break;
    case os::REG_DWORD: {
        // Most significant byte first; a zero top byte was dropped with the "terminating zero" above.
        value = QStringLiteral("&h");
        // Runs from the last stored byte to the first, two digits each: 78 56 34 12 gives
        // &h12345678, while 01 00 00 00 has lost its last byte and gives &h000001.
        for (auto i = data.size() - 1; i >= 0; --i)
            value += QStringLiteral("%1").arg(static_cast<unsigned char>(data[i]), 2, 16, QLatin1Char('0')).toUpper();
        break;
    }
    default: value.clear(); break;
    }
    os::RegCloseKey(key);
    return true;
}

// `value` is also an output: a failure replaces it with an empty string, so a caller that needs
// the original must keep a copy.
bool WriteRegistryValue(os::Hive hive, const QString& keyPath, const QString& valueName, QVariant& value,
                        os::RegType type)
{
    os::RegistryKey key;
    bool done = os::RegCreateKey(hive, keyPath, key) == os::ERROR_SUCCESS &&
                SetRegValue(key, valueName, type, value) == os::ERROR_SUCCESS;
    if (!done) value = QString();
    // Closes the key after a failed write too; when the key could not be created there is nothing
    // to close.
    if (key.open) os::RegCloseKey(key);
    return done;
}

// The caller opens and closes the key. A failed query is told only by the text <Error>, which a
// caller must compare for.
QString QueryRegValue(const os::RegistryKey& key, const QString& valueName)
{
    os::RegType type = os::REG_NONE;
    QByteArray data;
    if (os::RegQueryValue(key, valueName, type, data, kQueryBuffer) != os::ERROR_SUCCESS)
        return QStringLiteral("<Error>");
    if (!data.isEmpty()) data.chop(1);
    return codePageText(data);
}

long SetRegValue(const os::RegistryKey& key, const QString& valueName, os::RegType type, const QVariant& value)
{
    switch (type) {
    case os::REG_SZ: {
        QByteArray bytes = value.toString().toLocal8Bit();
        bytes.append('\0');
        return os::RegSetValue(key, valueName, os::REG_SZ, bytes);
    }
    case os::REG_DWORD: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok) return os::ERROR_INVALID_PARAMETER;
        QByteArray bytes(4, '\0');
        // Keeps the low 32 bits, lowest byte first, as ReadRegistryValue expects: -1 is stored as
        // FF FF FF FF.
        qToLittleEndian(static_cast<quint32>(number), bytes.data());
        return os::RegSetValue(key, valueName, os::REG_DWORD, bytes);
    }
    default: return os::RegSetValue(key, valueName, type, value.toByteArray());
    }
}
