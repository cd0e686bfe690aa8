/*
 * Keeps a registry-like store in INI files, one per hive, under ConfigFolder(). A RegistryKey
 * holds no file handle, only the hive, the normalised path and an open flag; each query or set
 * builds its own QSettings from them. Paths and value names are lower-cased on both writing and
 * reading, so lookups ignore case. Callers open or create a key first, since the value functions
 * refuse one that is not open.
 */
#include "platform/os/Registry.h"
#include "platform/os/FileModes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace os {
namespace {

// Empty means the default folder, so SetConfigFolder() with an empty string restores it.
QString g_configFolder;

QString hiveFileName(Hive hive)
{
    switch (hive) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT.ini");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER.ini");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE.ini");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS.ini");
    }
    // A value outside the four hives gives an empty name, which opening and creating a key report
    // as ERROR_INVALID_HANDLE.
    return {};
}

// QSettings groups are case-sensitive and know only "/": registry paths are neither.
QString normalisedPath(const QString& path)
{
    // Empty parts are skipped, so "\Software\\Foo/" becomes "software/foo".
    QStringList parts;
    for (const QString& part : path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts))
        parts << part.toLower();
    return parts.join(QLatin1Char('/'));
}

// The default value of a key has an empty name, which QSettings cannot store as a key.
QString storedValueName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name.toLower();
}

QString hivePath(Hive hive) { return ConfigFolder() + QLatin1Char('/') + hiveFileName(hive); }

// A key exists only through the values or subkeys below it; the empty path is the hive itself and
// always exists. A key just created, with no value set yet, is therefore not found by
// RegOpenKey().
bool keyExists(QSettings& settings, const QString& path)
{
    if (path.isEmpty()) return true;
    settings.beginGroup(path);
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

// Values are kept as "hex(<type>):<bytes in hex>", so every byte sequence survives the text file.
QString encodeValue(RegType type, const QByteArray& data)
{
    // Type 1 with the bytes 41 00 is stored as "hex(1):4100"; empty data leaves nothing after the
    // colon.
    return QStringLiteral("hex(%1):%2").arg(type).arg(QString::fromLatin1(data.toHex()));
}

bool decodeValue(const QString& stored, RegType& type, QByteArray& data)
{
    static const QRegularExpression form(QStringLiteral("^hex\\((\\d+)\\):([0-9a-fA-F]*)$"));
    const auto m = form.match(stored);
    // An entry in any other form, such as one typed into the file by hand, is reported by
    // RegQueryValue() as not found.
    if (!m.hasMatch()) return false;
    type = static_cast<RegType>(m.captured(1).toUInt());
    data = QByteArray::fromHex(m.captured(2).toLatin1());
    return true;
}

// Has a side effect: when the hive file does not exist yet, its folder is made, so RegCreateKey()
// can leave a new folder without a file.
bool canWrite(Hive hive)
{
    const QFileInfo file(hivePath(hive));
    if (file.exists()) return file.isFile() && file.isWritable();
    return MakeFolders(file.absolutePath()) && QFileInfo(file.absolutePath()).isWritable();
}

} // namespace

QString ConfigFolder()
{
    if (!g_configFolder.isEmpty()) return g_configFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::applicationName();
}

void SetConfigFolder(const QString& folder) { g_configFolder = folder; }

long RegOpenKey(Hive hive, const QString& path, RegistryKey& key)
{
    // Reset first, so a failed call leaves the caller with a closed key rather than its earlier
    // one.
    key = RegistryKey{};
    if (hiveFileName(hive).isEmpty()) return ERROR_INVALID_HANDLE;
    QSettings settings(hivePath(hive), QSettings::IniFormat);
    const QString stored = normalisedPath(path);
    if (!keyExists(settings, stored)) return ERROR_FILE_NOT_FOUND;
    key = RegistryKey{hive, stored, true};
    return ERROR_SUCCESS;
}

long RegCreateKey(Hive hive, const QString& path, RegistryKey& key)
{
    key = RegistryKey{};
    if (hiveFileName(hive).isEmpty()) return ERROR_INVALID_HANDLE;
    if (!canWrite(hive)) return ERROR_ACCESS_DENIED;
    // A key comes into being with its first value; the parents exist by the key's path.
    key = RegistryKey{hive, normalisedPath(path), true};
    return ERROR_SUCCESS;
}

long RegCloseKey(RegistryKey& key)
{
    // Only the flag changes, as RegSetValue() has already synced its data; closing a second time
    // gives ERROR_INVALID_HANDLE.
    if (!key.open) return ERROR_INVALID_HANDLE;
    key.open = false;
    return ERROR_SUCCESS;
}

long RegQueryValue(const RegistryKey& key, const QString& valueName, RegType& type, QByteArray& data,
                   int bufferSize)
{
    type = REG_NONE;
    data.clear();
    if (!key.open) return ERROR_INVALID_HANDLE;
    QSettings settings(hivePath(key.hive), QSettings::IniFormat);
    // The default value of "software/foo" is looked up as "software/foo/@"; values of the hive
    // itself have no prefix.
    const QString name = (key.path.isEmpty() ? QString() : key.path + QLatin1Char('/')) + storedValueName(valueName);
    const QVariant stored = settings.value(name);
    if (!stored.isValid()) return ERROR_FILE_NOT_FOUND;
    RegType storedType = REG_NONE;
    QByteArray bytes;
    if (!decodeValue(stored.toString(), storedType, bytes)) return ERROR_FILE_NOT_FOUND;
    // Five stored bytes fit a bufferSize of 5, while 4 gives ERROR_MORE_DATA with `type` and
    // `data` still cleared; the needed size is not reported.
    if (bytes.size() > bufferSize) return ERROR_MORE_DATA;
    type = storedType;
    data = bytes;
    return ERROR_SUCCESS;
}

long RegSetValue(const RegistryKey& key, const QString& valueName, RegType type, const QByteArray& data)
{
    if (!key.open) return ERROR_INVALID_HANDLE;
    if (!canWrite(key.hive)) return ERROR_ACCESS_DENIED;
    QSettings settings(hivePath(key.hive), QSettings::IniFormat);
    const QString name = (key.path.isEmpty() ? QString() : key.path + QLatin1Char('/')) + storedValueName(valueName);
    settings.setValue(name, encodeValue(type, data));
    // Writes the file now, so that it is there for SetFileMode() and a write error shows in
    // status().
    settings.sync();
    SetFileMode(hivePath(key.hive));
    return settings.status() == QSettings::NoError ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Replaces each %NAME% by that environment variable. An unset name stays as written, percent signs
// included, while one set to nothing disappears. Inserted text is not expanded again.
QString ExpandEnvironmentStrings(const QString& text)
{
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype last = 0;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        const QByteArray name = m.captured(1).toLocal8Bit();
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                              : m.captured(0);
        last = m.capturedEnd();
    }
    return result + text.mid(last);
}

} // namespace os
