#pragma once
// Loads the shipped data database's seed scripts into a database of any back end, statement by statement.
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace data_test {

inline QString seedFolder()
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../resources/data");
}

// The statements of a script: ";" ends one outside quoted literals, "--" starts a comment.
inline QStringList seedStatements(const QString& script)
{
    QStringList out;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote) quote = QChar();
        } else if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i + 1 < script.size() && script[i + 1] != u'\n') ++i;
        } else if (c == u';') {
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        } else {
            if (c == u'\'' || c == u'"') quote = c;
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

inline void loadDataSeed(db::Connection& cn)
{
    const QDir dir(seedFolder());
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QString& statement : seedStatements(QString::fromUtf8(file.readAll()))) cn.Execute(statement);
    }
}

} // namespace data_test
