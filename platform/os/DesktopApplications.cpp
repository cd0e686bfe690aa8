#include "platform/os/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QTextStream>

namespace os {
namespace {

QString envOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList configFolders()
{
    QStringList folders{envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))};
    folders += envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    return folders;
}

QStringList applicationFolders()
{
    QStringList folders{envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
    folders += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(u':', Qt::SkipEmptyParts);
    for (QString& folder : folders) folder += QStringLiteral("/applications");
    return folders;
}

// The value lists of one group of an INI-like desktop file ("key=a;b;"), keys as written.
QStringList groupValues(const QString& file, const QString& group, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// The general escapes of a desktop file's string values.
QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's') out += u' ';
        else if (n == u'n') out += u'\n';
        else if (n == u't') out += u'\t';
        else if (n == u'r') out += u'\r';
        else if (n == u'\\') out += u'\\';
        else out += QStringLiteral("\\") + n;
    }
    return out;
}

struct DesktopEntry {
    QString exec;
    QString icon;
    QString name;
    bool usable = false;
};

DesktopEntry readEntry(const QString& file)
{
    DesktopEntry entry;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return entry;
    QTextStream in(&f);
    bool inGroup = false;
    bool hidden = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec")) entry.exec = unescapeValue(value);
        else if (key == QLatin1String("Icon")) entry.icon = unescapeValue(value);
        else if (key == QLatin1String("Name")) entry.name = unescapeValue(value);
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true")) hidden = true;
    }
    entry.usable = !hidden && !entry.exec.isEmpty();
    return entry;
}

QString findDesktopFile(const QString& id)
{
    for (const QString& folder : applicationFolders()) {
        const QString path = folder + u'/' + id;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

QStringList candidateIds(const QStringList& mimeNames)
{
    QStringList lists;
    for (const QString& folder : configFolders()) lists << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : applicationFolders()) lists << folder + QStringLiteral("/mimeapps.list");
    QStringList ids;
    for (const QString& mime : mimeNames)
        for (const QString& list : lists) ids += groupValues(list, QStringLiteral("Default Applications"), mime);
    for (const QString& mime : mimeNames)
        for (const QString& folder : applicationFolders())
            ids += groupValues(folder + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), mime);
    return ids;
}

bool isFileCode(QChar c) { return c == u'f' || c == u'F' || c == u'u' || c == u'U'; }

} // namespace

QStringList SplitExecLine(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

OpenCommand DefaultOpenCommand(const QString& extension)
{
    if (extension.isEmpty()) return {};
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("document.") + extension.toLower(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return {};
    QStringList names{type.name()};
    names += type.aliases();
    for (const QString& id : candidateIds(names)) {
        const QString file = findDesktopFile(id.trimmed());
        if (file.isEmpty()) continue;
        const DesktopEntry entry = readEntry(file);
        if (!entry.usable) continue;
        QStringList words = SplitExecLine(entry.exec);
        if (words.isEmpty()) continue;
        OpenCommand command;
        command.program = words.takeFirst();
        command.desktopFile = file;
        // %i and %c are known only here, where the entry is read.
        for (const QString& word : words) {
            if (word == QLatin1String("%i")) {
                if (!entry.icon.isEmpty()) command.arguments << QStringLiteral("--icon") << entry.icon;
            } else if (word == QLatin1String("%c")) {
                if (!entry.name.isEmpty()) command.arguments << entry.name;
            } else if (word == QLatin1String("%k")) {
                command.arguments << file;
            } else {
                command.arguments << word;
            }
        }
        return command;
    }
    return {};
}

QStringList ArgumentsForDocument(const OpenCommand& command, const QString& document)
{
    QStringList out;
    bool placed = false;
    for (const QString& word : command.arguments) {
        QString built;
        bool keep = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != u'%' || i + 1 == word.size()) {
                built += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%') {
                built += u'%';
            } else if (isFileCode(code)) {
                built += document;
                placed = true;
            } else if (word.size() == 2) {
                keep = false; // a field code of its own that has no value here
            }
        }
        if (keep && !(built.isEmpty() && !word.isEmpty())) out << built;
    }
    if (!placed && !document.isEmpty()) out << document;
    return out;
}

} // namespace os
