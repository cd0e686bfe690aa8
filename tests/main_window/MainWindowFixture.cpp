/*
 * Builds the surroundings a main window test runs in and takes them down again. SetUp clears the
 * program's globals, creates the data and control databases, fills them from the seed scripts and
 * fixed rows, and hands both connections to the program through its global connection variables.
 * The load helpers construct the window on those globals; the other helpers press its actions and
 * read back the status bar, the log and the database. The order counts: globals and connections
 * are in place before a window is loaded, and TearDown destroys the window before it closes them.
 */
#include "main_window/MainWindowFixture.h"

#include "core/ProgramLog.h"
#include "core/core.h"
#include "data/data.h"
#include "main_window/MainMenu.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/Form.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTest>

#ifndef RS_SOURCE_DIR
// Without a definition from the build, the seed scripts are looked up relative to the working
// directory, so the tests must then be started in the source folder.
#define RS_SOURCE_DIR "."
#endif

namespace main_window_test {

QString SourcePath(const QString& relativePath) { return QStringLiteral(RS_SOURCE_DIR "/") + relativePath; }

// One pass over the characters, with the open quote as its only state. "INSERT INTO T VALUES
// ('a;b'); -- done" gives one statement, since the first semicolon lies inside quotes and the
// comment leaves nothing behind.
QStringList SeedStatements(const QString& script)
{
    QStringList statements;
    QString current;
    // Null while the scan is outside quotes; otherwise the character that closes the quoted text.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar ch = script[i];
        if (!quote.isNull()) {
            current += ch;
            // A doubled quote needs no case of its own: in 'O''Hara' the second apostrophe closes
            // the text and the third opens it again at once, and all of them are copied.
            if (ch == quote) quote = QChar();
            continue;
        }
        // The skip stops just before the line end, which the next round copies, so the words
        // before and after a comment stay apart.
        if (ch == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i + 1 < script.size() && script[i + 1] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (ch == QLatin1Char(';')) {
            // Stray semicolons and blank stretches give no empty statement to execute.
            if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
            current.clear();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) quote = ch;
        current += ch;
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

// A script that can't be opened fails the test, but the assertion leaves only this function; the
// caller goes on unless it checks for a fatal failure itself.
void RunSeedScript(db::Connection& cn, const QString& relativePath)
{
    QFile file(SourcePath(relativePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath.toStdString();
    for (const QString& statement : SeedStatements(QString::fromUtf8(file.readAll()))) cn.Execute(statement);
}

namespace {

QDateTime day(int year, int month, int dayOfMonth) { return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0)); }

// These globals outlive a test in the same process, so both SetUp and TearDown clear them. A
// global that a test changes and that later tests read belongs in this list.
void resetProgramState()
{
    glngAssociationID = 0;
    gstrAssociationName.clear();
    gintTabNumber = 0;
    grsReserveParameters = db::Recordset();
    grsReserveStudy = db::Recordset();
    grsExpenseItems = db::Recordset();
    grsAssociations = db::Recordset();
    gintRecordMode.fill(0);
    glngRecordPosition.fill(0);
    glngRecordCount.fill(0);
    for (QVariant& bookmark : gvarBookmark) bookmark = QVariant();
    gblnChangesPending = false;
    gblnRegenerate = false;
    gblnDebugMode = false;
    gINI = INIRecord{};
    gstrDefaultStatus.clear();
    gstrMsgTitle.clear();
    // Tests compare the back colour of locked and editable fields with these globals, so the
    // disabled and the enabled colour have to differ.
    glngColorDisabled = 0xE6D8C1;
    glngColorEnabled = 0xFFFFFF;
    glngColorHighlight = 0xC0FFFF;
}

// The order is that of the ten values in each component insert in SetUp; a column moved here must
// be moved there too.
const char* const ComponentColumns =
    "(AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, YearNew, EstUsefulYears, "
    "EstRemainYears, LastUpdate, ID)";

} // namespace

void MainWindowTest::SetUp()
{
    // A fatal failure in SetUp makes the test framework skip the test body, yet TearDown still
    // runs, so TearDown has to cope with members that were not filled.
    ASSERT_TRUE(folder.isValid());
    resetProgramState();
    // The slash is part of the value because file names are appended to it directly, here and in
    // logText.
    gstrAppDir = folder.path() + QLatin1Char('/');
    gstrExeName = QStringLiteral("ReserveStudy");
    gstrTitle = QStringLiteral("Reserve Study");
    StartNewLogRun();

    // A derived fixture has to set the flag before it calls this SetUp; setting it in a test body
    // comes too late.
    if (onMariaDb) {
        server = std::make_unique<testing_support::MariaDbScratch>();
        ASSERT_TRUE(server->ok());
        gstrConnectionString = server->connectionString();
        gstrDataDir.clear();
        gintSQLDialect = SQLDialectMySQL;
    } else {
        const QString dataFile = gstrAppDir + QStringLiteral("ReserveDB.mdb");
        db::Connection::CreateDatabase(dataFile);
        gstrConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dataFile;
        gstrDataDir = dataFile;
        gintSQLDialect = SQLDialectJet;
    }
    data = db::Connection(gstrConnectionString);
    RunSeedScript(data, QStringLiteral("resources/data/01-schema.sql"));
    RunSeedScript(data, QStringLiteral("resources/data/02-rows.sql"));

    // The main window opens on this association, so a freshly loaded window shows Harbor Point.
    exec(QStringLiteral("UPDATE INIFile SET LastAssociationID = 7"));
    const QString associations = QStringLiteral("INSERT INTO Associations (AssociationID, AssociationName) VALUES (?, ?)");
    // By name the list runs 40000, 9, 7, 0, the reverse of the key order, so a test can tell which
    // of the two a window sorts by.
    exec(associations, {7, QStringLiteral("Harbor Point")});
    exec(associations, {9, QStringLiteral("Empty Commons")});
    exec(associations, {40000, QStringLiteral("Cedar Ridge")});

    const QString parameters = QStringLiteral(
        "INSERT INTO ReserveParameters (AssociationID, FYEndingDate, InflationRate, InflationDues, InterestRate, "
        "TaxRate, ReserveBalance, AnnualProvision, Units, MonthlyDues, LastUpdate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The fiscal years go in as 2011, 2009, 2010, so that insertion order can't pass for date
    // order.
    exec(parameters, {7, day(2011, 12, 31), 0.035, 0.02, 0.015, 0.28, -1250.0, 24000.0, 1200, 185.5, day(2011, 11, 2)});
    exec(parameters, {7, day(2009, 12, 31), 0.03, 0.02, 0.01, 0.28, 5000.0, 20000.0, 1150, 170.0, day(2009, 11, 2)});
    exec(parameters, {7, day(2010, 12, 31), 0.032, 0.02, 0.012, 0.28, 2500.0, 22000.0, 1180, 178.0, day(2010, 11, 2)});
    exec(parameters, {0, day(2011, 6, 30), 0.03, 0.0, 0.02, 0.25, 41000.0, 12000.0, 41, 95.0, day(2011, 5, 1)});
    exec(parameters, {40000, day(2011, 12, 31), 0.03, 0.0, 0.02, 0.25, 1000.0, 1000.0, 12, 50.0, day(2011, 5, 1)});

    // The year is part of the table name, and a name that begins with a digit needs the brackets.
    // Only 2011 gets such tables here, although Harbor Point also has summaries for 2009 and 2010.
    exec(QStringLiteral("CREATE TABLE [2011ReserveStudy] (AssociationID INTEGER, Sequence INTEGER2, AccountNumber DOUBLE, "
                        "Component TEXT(255), EstReplacementCost CURRENCY, YearNew INTEGER2, EstUsefulYears INTEGER2, "
                        "EstRemainYears INTEGER2, LastUpdate DATETIME, ID LONG)"));
    const QString component = QStringLiteral("INSERT INTO [2011ReserveStudy] ") + QLatin1String(ComponentColumns) +
                              QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    exec(component, {7, 10, 100, QStringLiteral("Roof"), 25000.0, 1995, 25, 9, day(2011, 3, 1), 1});
    // The remaining years are NULL here and 0 for the Pool row below, so both a missing and a zero
    // value are at hand.
    exec(component, {7, 20, 200, QStringLiteral("Paint"), 8000.5, 2005, 8, QVariant(), day(2011, 3, 2), 2});
    exec(component, {0, 45, 300, QStringLiteral("Pool"), 15000.0, 1990, 20, 0, day(2011, 3, 3), 3});

    exec(QStringLiteral("CREATE TABLE [2011ExpenseItems] (AssociationID INTEGER, AccountNumber DOUBLE, "
                        "ExpenseItem TEXT(255), ExpenseAmount CURRENCY, Unit INTEGER2, LastUpdate DATETIME)"));
    const QString expense = QStringLiteral("INSERT INTO [2011ExpenseItems] (AssociationID, AccountNumber, ExpenseItem, "
                                           "ExpenseAmount, Unit, LastUpdate) VALUES (?, ?, ?, ?, ?, ?)");
    exec(expense, {7, 5010, QStringLiteral("Landscaping"), 1500.0, 2, day(2011, 4, 1)});
    exec(expense, {7, 5020, QStringLiteral("Insurance"), 12000.0, 3, day(2011, 4, 2)});

    // The control database is a file in the temporary folder even when the data database lies on
    // the MariaDB server.
    const QString controlFile = gstrAppDir + QStringLiteral("ReserveStudy.CFG");
    db::Connection::CreateDatabase(controlFile);
    controlDb = db::Connection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + controlFile);
    RunSeedScript(controlDb, QStringLiteral("resources/control/40_FormFieldsDisabled.sql"));
    gdbControl = controlDb;
    gcnControl = controlDb;
    gcnData = data;
}

// The window goes first, while its connections are still open. The globals then let go of their
// recordsets and connections before the databases are closed, and the scratch database goes last,
// when the fixture's own connection to it is closed.
void MainWindowTest::TearDown()
{
    window.reset();
    resetProgramState();
    gcnData = db::Connection();
    gdbControl = db::Connection();
    gcnControl = db::Connection();
    if (data) data.Close();
    if (controlDb) controlDb.Close();
    CloseAllDatabases();
    StartNewLogRun();
    server.reset();
}

db::Connection MainWindowTest::reopenData() const { return db::Connection(gstrConnectionString); }

// A second call replaces the window; the new one is constructed before the old one is destroyed,
// so both exist for a moment.
MainMenu& MainWindowTest::load()
{
    window = std::make_unique<MainMenu>();
    return *window;
}

MainMenu& MainWindowTest::loadAndShow()
{
    load();
    window->show();
    return *window;
}

MainMenu& MainWindowTest::showActive()
{
    loadAndShow();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // An EXPECT, since the ASSERT forms return without a value and can't be used in a function
    // that returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
}

// Looks only at the messages still recorded; a test that clears the list in between has to check
// the earlier ones itself.
void MainWindowTest::expectNothingEnded() const
{
    for (const auto& shown : services.messages.shown)
        EXPECT_FALSE(shown.prompt.startsWith(QStringLiteral("Unexpected Error"))) << shown.prompt.toStdString();
    EXPECT_EQ(services.desktop.ends, 0);
}

QString MainWindowTest::statusText() const { return window->StatusBar1->panel(1)->text(); }

// A log that can't be opened reads as empty, so a test that expects a line fails on its own
// comparison.
QString MainWindowTest::logText() const
{
    QFile log(gstrAppDir + gstrExeName + QStringLiteral(".log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll());
}

void MainWindowTest::exec(const QString& sql, const QVariantList& params) { data.Execute(sql, params); }

QVariant MainWindowTest::scalar(const QString& sql, const QVariantList& params) { return data.ExecuteScalar(sql, params); }

void MainWindowTest::pickAssociation(std::int32_t id)
{
    QComboBox* list = window->cboAssociations;
    const int index = list->findData(id);
    ASSERT_GE(index, 0) << id;
    list->setCurrentIndex(index);
    // Setting the index in code does not emit activated, which the toolkit reserves for a choice
    // by the user, so it is emitted by hand.
    emit list->activated(index);
}

void MainWindowTest::pressToolbarKey(const QString& key)
{
    QAction* button = window->Toolbar1->button(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    trigger(button);
}

void MainWindowTest::trigger(QAction* action)
{
    // The window's handlers hand an end of the program to this loop instead of throwing it through the
    // toolkit; it is thrown again here, in the test.
    QEventLoop loop;
    // The scope has to exist before the action runs. The loop itself is not started; it only gives
    // the handlers a place to leave the end of the program.
    vb::EventLoopScope scope(loop);
    action->trigger();
    scope.rethrow();
}

// Goes through all loaded forms and keeps the last match; the fixture does not own the window it
// returns.
frmAssociations* MainWindowTest::openAssociations(MainMenu& w)
{
    w.mnuAssociations->trigger();
    frmAssociations* associations = nullptr;
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* a = qobject_cast<frmAssociations*>(form)) associations = a;
    return associations;
}

} // namespace main_window_test
