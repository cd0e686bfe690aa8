#pragma once
// A small data database for the engine's tests, built in code: the reserve parameters, the components and
// the expense items of one fiscal year, a fake main window, and test services (instant pauses, scripted
// boxes, a caught end of the program).
#include "engine/engine.h"
#include "support/DbScratch.h"
#include "support/TestServices.h"

#include "platform/db/Connection.h"
#include "platform/vb/Currency.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <memory>

namespace engine_test {

class FakeEngineWindow : public EngineWindow {
public:
    QString fieldText(MainWindowField field) const override { return fields.value(field); }
    void setFieldText(MainWindowField field, const QString& text) override { fields[field] = text; }
    void setDuesProgress(int value) override { progress.append(value); }
    std::int32_t associationID() const override { return association; }
    void replaceReserveStudy(db::Recordset components) override { reserveStudy = components; ++studyReplacements; }

    QMap<MainWindowField, QString> fields;
    QList<int> progress;
    std::int32_t association = 1;
    db::Recordset reserveStudy;
    int studyReplacements = 0;
};

struct Parameters {
    QDate fyEnding{2011, 12, 31};
    double inflation = 0.03;
    double interest = 0.0625;
    float tax = 0.25f;
    float duesInflation = 0.03125f;
    const char* reserveBalance = "100000";
    const char* monthlyDues = "75";
    std::int32_t association = 1;
};

struct Component {
    std::int32_t id;
    int sequence;
    const char* cost;
    int useful;
    int remain;
    std::int32_t association = 1;
};

struct Expense {
    const char* amount;
    int unit;
    std::int32_t association = 1;
};

// Where a fixture's database lives.
enum class BackEnd { SQLite, MariaDB };

// Opens gcnData on a fresh database of the back end (a scratch SQLite file, or a scratch database on the
// test MariaDB server), installs the services and the fake window.
class StudyDatabase {
public:
    explicit StudyDatabase(BackEnd backEnd = BackEnd::SQLite);
    ~StudyDatabase();
    // False (with a recorded failure) when the back end could not be reached.
    bool available() const { return m_available; }

    // Creates the tables of the year (ReserveParameters, <year>ReserveStudy, <year>ExpenseItems).
    void createYear(int year, bool withExpenseTable = true);
    void addParameters(const Parameters& p);
    void addComponents(int year, const QList<Component>& components);
    void addExpenses(int year, const QList<Expense>& expenses);
    // Opens grsReserveParameters on the association's rows, standing on the last one, and fills the window's
    // date, units and dues boxes.
    void openParameters(std::int32_t association, const QString& units, const QString& screenDues = QStringLiteral("75.00"));

    // All rows of a table ordered by the columns, each as column name -> value.
    QList<QMap<QString, QVariant>> rows(const QString& table, const QString& orderBy) const;
    // The SQLite database file; empty on MariaDB.
    QString file() const;
    // A second, independent connection to the same database (as another copy of the program would have).
    db::Connection secondConnection() const;

    testing_support::ServiceScope services;
    FakeEngineWindow window;

private:
    bool m_available = false;
    QString m_connectionString;
    std::unique_ptr<testing_support::SqliteScratch> m_sqlite;
    std::unique_ptr<testing_support::MariaDbScratch> m_mariadb;
};

vb::Currency M(const char* text);

} // namespace engine_test
