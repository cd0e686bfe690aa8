#pragma once
// The databases the main window loads on, for tests that need the real window without caring for its data:
// a data database made from the shipped seed scripts, whose sample association 0 gets one Reserve Summary,
// and a control database with the shipped field rules. Both files lie in the given folder; the program-wide
// connections (gcnData, gdbControl, gstrConnectionString and the dialect) point at them while the object lives.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

namespace testing_support {

class MainWindowDatabases {
public:
    explicit MainWindowDatabases(const QString& folder);
    ~MainWindowDatabases();
    MainWindowDatabases(const MainWindowDatabases&) = delete;
    MainWindowDatabases& operator=(const MainWindowDatabases&) = delete;

    db::Connection data;
    db::Connection control;
};

// Runs a seed script of the source tree's resources folder ("data/01-schema.sql") statement by statement.
// The statements of a seed script: ";" ends one outside quoted literals, "--" starts a comment.
QStringList SeedStatements(const QString& script);
void RunResourceScript(db::Connection& cn, const QString& pathBelowResources);

} // namespace testing_support
