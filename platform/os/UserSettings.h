#pragma once
// The per-user settings store of the old run time: text values by application, section and key, kept in
// "UserSettings.ini" in the configuration folder (os::ConfigFolder()). Names are compared without regard to
// letter case, as the old store did.
#include <QList>
#include <QString>
#include <utility>

namespace os {

// The stored text, or the default when the application, section or key is missing.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// False when the store cannot be written.
bool SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);
// Several keys of one section (key, value) in one write of the store: all of them or none reach the disk.
bool SaveSettings(const QString& application, const QString& section, const QList<std::pair<QString, QString>>& values);
// Removes one key, or the whole section when the key is empty.
void DeleteSetting(const QString& application, const QString& section, const QString& key = {});

} // namespace os
