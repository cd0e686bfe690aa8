#pragma once
// A registry of keys and typed values, kept in INI files: one file per hive in the configuration folder.
// Key paths are "\"-separated and, as on the old platform, compared without regard to letter case; values are
// stored as their type and raw bytes, so texts with or without a terminating zero and numbers round-trip exactly.
// Reading never needs write access to the file.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace os {

enum Hive : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

enum RegType : std::uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

// Result codes of the registry operations.
enum RegResult : long {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,   // key or value missing
    ERROR_ACCESS_DENIED = 5,    // the file cannot be written
    ERROR_INVALID_HANDLE = 6,   // the key is not open
    ERROR_INVALID_PARAMETER = 87,
    ERROR_MORE_DATA = 234,      // the value is longer than the caller's buffer
};

// An open key: which hive, and the key path in its stored (normalised) form.
struct RegistryKey {
    Hive hive = HKEY_LOCAL_MACHINE;
    QString path;
    bool open = false;
};

// The folder that holds the hive files and the per-user settings store. By default the program's folder
// under the user's configuration folder (named after the application); tests point it elsewhere.
QString ConfigFolder();
void SetConfigFolder(const QString& folder); // empty: back to the default

// Opens an existing key.
long RegOpenKey(Hive hive, const QString& path, RegistryKey& key);
// Opens a key, creating it and every missing key above it.
long RegCreateKey(Hive hive, const QString& path, RegistryKey& key);
long RegCloseKey(RegistryKey& key);
// Reads a value's type and bytes. A value longer than bufferSize bytes gives ERROR_MORE_DATA.
long RegQueryValue(const RegistryKey& key, const QString& valueName, RegType& type, QByteArray& data,
                   int bufferSize);
long RegSetValue(const RegistryKey& key, const QString& valueName, RegType type, const QByteArray& data);
// Replaces %NAME% with the environment variable's value; unknown names stay as written.
QString ExpandEnvironmentStrings(const QString& text);

} // namespace os
