/*
 * Keeps text settings in one INI file through short-lived QSettings objects. Reading, saving and
 * deleting build the entry name with the same helpers, so a name finds its entry whatever its
 * letter case; a single save is a batch of one.
 */
#include "platform/os/UserSettings.h"
#include "platform/os/FileModes.h"

#include "platform/os/Registry.h"

#include <QDir>
#include <QSettings>

namespace os {
namespace {

QString storePath() { return ConfigFolder() + QStringLiteral("/UserSettings.ini"); }

// QSettings names are case-sensitive and "/" separates groups: keep each name one lower-case element.
QString element(const QString& name)
{
    // "Net/Total" becomes "net_total". Names that differ only in case, or in a slash against an
    // underscore, therefore share one entry.
    QString e = name.toLower();
    e.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return e;
}

QString group(const QString& application, const QString& section)
{
    return element(application) + QLatin1Char('/') + element(section);
}

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    QSettings settings(storePath(), QSettings::IniFormat);
    const QVariant v = settings.value(group(application, section) + QLatin1Char('/') + element(key));
    // An entry stored as empty text is still valid and comes back empty, not as the default.
    return v.isValid() ? v.toString() : defaultValue;
}

bool SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value)
{
    return SaveSettings(application, section, {{key, value}});
}

bool SaveSettings(const QString& application, const QString& section, const QList<std::pair<QString, QString>>& values)
{
    // An empty batch succeeds without creating the folder or the file.
    if (values.isEmpty()) return true;
    if (!MakeFolders(ConfigFolder())) return false;
    QSettings settings(storePath(), QSettings::IniFormat);
    // The store is written (to a new file that replaces the old one) once, with every key.
    for (const auto& [key, value] : values) settings.setValue(group(application, section) + QLatin1Char('/') + element(key), value);
    // The sync comes first: the mode needs the written file in place, and the status then covers
    // the write.
    settings.sync();
    SetFileMode(storePath());
    return settings.status() == QSettings::NoError;
}

void DeleteSetting(const QString& application, const QString& section, const QString& key)
{
    QSettings settings(storePath(), QSettings::IniFormat);
    // Removing a group name drops every key below it.
    settings.remove(key.isEmpty() ? group(application, section)
                                  : group(application, section) + QLatin1Char('/') + element(key));
    settings.sync();
}

} // namespace os
