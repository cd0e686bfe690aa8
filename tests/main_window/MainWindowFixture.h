#pragma once
// A program folder with a data database made from the shipped schema and rows, a control database holding the
// shipped field rules, and the main window loaded on it.
//
// Associations of the data database: 0 "Sample Data" (one fiscal year, 2011), 7 "Harbor Point" (fiscal years
// 2009 to 2011, the one picked last), 9 "Empty Commons" (no Reserve Summary) and 40000 "Cedar Ridge" (a key
// above 16 bits, one fiscal year).
#include "support/DbScratch.h"
#include "support/OtherCopy.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>

class MainMenu;
class frmAssociations;
class QAction;

namespace main_window_test {

// The statements of a seed script: ";"-separated, "--" comments dropped, quotes respected.
QStringList SeedStatements(const QString& script);
// Runs a seed script of the source tree (a path below the source folder).
void RunSeedScript(db::Connection& cn, const QString& relativePath);
QString SourcePath(const QString& relativePath);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Constructs (loads) the main window.
    MainMenu& load();
    // The window, shown (which runs its Activate).
    MainMenu& loadAndShow();
    // The window, shown and made the active window (focus changes reach its fields).
    MainMenu& showActive();
    // No message of the fatal-error report was shown and the program was not ended.
    void expectNothingEnded() const;

    QString statusText() const;
    // The program log of this run so far.
    QString logText() const;
    // One statement on the data database.
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void pickAssociation(std::int32_t id);
    void pressToolbarKey(const QString& key);
    // Triggers a menu item or toolbar key as a click does; an end of the program is thrown from here.
    void trigger(QAction* action);
    // The association window, opened from the main window's menu; null when it did not open.
    static frmAssociations* openAssociations(MainMenu& w);

    // Set before SetUp: the data database is a scratch database on the MariaDB test server.
    bool onMariaDb = false;
    std::unique_ptr<testing_support::MariaDbScratch> server;
    // A new connection to the data database (the window's own may have been closed by a fatal report).
    db::Connection reopenData() const;

    testing_support::ServiceScope services;
    QTemporaryDir folder;
    db::Connection data;
    db::Connection controlDb;
    std::unique_ptr<MainMenu> window;
};

// A fixture of the main window (or one built on it) whose data database lies on a MariaDB server of the test's
// own, so that the test can stop and start it without touching the shared server under other tests.
template <class Base>
class OnOwnMariaDbServer : public Base {
protected:
    void SetUp() override
    {
        own = std::make_unique<testing_support::PrivateMariaDbServer>();
        ASSERT_TRUE(own->ok());
        this->onMariaDb = true;
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        this->server.reset(); // its database is dropped while the server still runs
        own.reset();
    }
    std::unique_ptr<testing_support::PrivateMariaDbServer> own;
};

} // namespace main_window_test
