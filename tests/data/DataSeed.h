#pragma once
// Loads the shipped data database's seed scripts into a database of any back end, statement by statement.
#include "platform/db/Connection.h"
#include "support/MainWindowDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace data_test {

inline QString seedFolder()
{
    return QStringLiteral(RS_TEST_SOURCE_DIR "/resources/data");
}

inline QStringList seedStatements(const QString& script) { return testing_support::SeedStatements(script); }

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
