/*
 * Builds a small reserve-study database and connects the engine's globals to it, so that engine
 * code runs as it would in the program. The constructor opens gcnData on a scratch back end and
 * registers the fake window; createYear then makes the tables, the add methods fill them with
 * parameterised inserts, and openParameters sets the current record and the window's boxes. That
 * is also the order a test must call them in, since each step relies on the one before. The
 * destructor takes the shared globals down again in reverse.
 */
#include "StudyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Format.h"


namespace engine_test {
namespace {

db::ColumnDef Col(const char* name, db::ColumnType type)
{
    db::ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    return c;
}

// The text goes through Currency first and is then bound as a double, so "1250.5" reaches the
// insert as 1250.5.
QVariant Money(const char* text) { return QVariant(M(text).toDouble()); }

} // namespace

vb::Currency M(const char* text) { return vb::Currency::fromString(QString::fromLatin1(text)); }

StudyDatabase::StudyDatabase(BackEnd backEnd)
{
    gintInterestPeriods = 12;
    gstrMsgTitle = QStringLiteral("Reserve Study");
    // The engine is handed the address of a member, so this object must stay where it is until the
    // destructor clears the pointer.
    SetEngineWindow(&window);
    if (backEnd == BackEnd::SQLite) {
        m_sqlite = std::make_unique<testing_support::SqliteScratch>();
        m_connectionString = m_sqlite->connectionString();
        m_available = true;
    } else {
        m_mariadb = std::make_unique<testing_support::MariaDbScratch>();
        m_connectionString = m_mariadb->connectionString();
        m_available = m_mariadb->ok();
    }
    // When the MariaDB server can't be reached, gcnData is left unopened. A test must therefore
    // check available() before it calls createYear or anything else that uses the connection.
    if (m_available) gcnData = db::Connection(m_connectionString);
}

StudyDatabase::~StudyDatabase()
{
    // Recordsets go before the connection they were opened on, and the connection goes before the
    // scratch database, whose member is destroyed only after this body ends.
    if (grsReserveParameters && grsReserveParameters.isOpen()) grsReserveParameters.Close();
    grsReserveParameters = db::Recordset();
    // The window is a member and outlives this body, so a recordset the engine handed to it has to
    // be let go here, ahead of the connection.
    window.reserveStudy = db::Recordset();
    if (gcnData) gcnData.Close();
    gcnData = db::Connection();
    SetEngineWindow(nullptr);
}

void StudyDatabase::createYear(int year, bool withExpenseTable)
{
    db::Catalog catalog = gcnData.catalog();
    // This table is shared by all years, so a second call, say for 2012 after 2011, adds only that
    // year's own tables. Those have no such check: call this once per year.
    if (!catalog.hasTable(QStringLiteral("ReserveParameters"))) {
        db::TableDef t;
        t.name = QStringLiteral("ReserveParameters");
        t.columns = {Col("FYEndingDate", db::ColumnType::DateTime), Col("InflationRate", db::ColumnType::Double),
                     Col("InterestRate", db::ColumnType::Double),  Col("ReserveBalance", db::ColumnType::Currency),
                     Col("AnnualProvision", db::ColumnType::Currency), Col("Units", db::ColumnType::Integer32),
                     Col("LastUpdate", db::ColumnType::DateTime),  Col("AssociationID", db::ColumnType::Integer32),
                     Col("MonthlyDues", db::ColumnType::Currency), Col("TaxRate", db::ColumnType::Single),
                     Col("Contingency", db::ColumnType::Single),   Col("InflationDues", db::ColumnType::Single)};
        // The key is the pair, so one association can have a row for each fiscal year and several
        // associations can share an ending date.
        t.indexes = {db::IndexDef{QStringLiteral("PrimaryKey"),
                                  {QStringLiteral("FYEndingDate"), QStringLiteral("AssociationID")}, true, true}};
        catalog.CreateTable(t);
    }
    // Per-year tables have neither key nor index, as the study-year rollover makes them.
    db::TableDef study;
    study.name = PerYearTableName(year, PerYearTable::ReserveStudy);
    study.columns = {Col("AssociationID", db::ColumnType::Integer32), Col("Sequence", db::ColumnType::Integer32),
                     Col("AccountNumber", db::ColumnType::Integer32), Col("Component", db::ColumnType::Text),
                     Col("EstReplacementCost", db::ColumnType::Currency), Col("YearNew", db::ColumnType::Integer32),
                     Col("EstUsefulYears", db::ColumnType::Integer32), Col("EstRemainYears", db::ColumnType::Integer32),
                     Col("LastUpdate", db::ColumnType::DateTime), Col("ID", db::ColumnType::Integer32)};
    catalog.CreateTable(study);
    // Passing false gives a year without an expense table; addExpenses can't be used for that
    // year.
    if (withExpenseTable) {
        db::TableDef expenses;
        expenses.name = PerYearTableName(year, PerYearTable::ExpenseItems);
        expenses.columns = {Col("AssociationID", db::ColumnType::Integer32), Col("AccountNumber", db::ColumnType::Integer32),
                            Col("ExpenseItem", db::ColumnType::Text), Col("ExpenseAmount", db::ColumnType::Currency),
                            Col("Unit", db::ColumnType::Integer32), Col("LastUpdate", db::ColumnType::DateTime)};
        catalog.CreateTable(expenses);
    }
}

void StudyDatabase::addParameters(const Parameters& p)
{
    // LastUpdate is not listed and stays null. The provision, units and contingency are stored as
    // zero; the unit count a test wants goes into the window's box through openParameters.
    gcnData.Execute(QStringLiteral("INSERT INTO ReserveParameters (FYEndingDate, InflationRate, InterestRate, "
                                   "ReserveBalance, AnnualProvision, Units, AssociationID, MonthlyDues, TaxRate, "
                                   "Contingency, InflationDues) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QDateTime(p.fyEnding, QTime(0, 0)), p.inflation, p.interest, Money(p.reserveBalance), 0.0, 0,
                     p.association, Money(p.monthlyDues), p.tax, 0.0f, p.duesInflation});
}

void StudyDatabase::addComponents(int year, const QList<Component>& components)
{
    // A table name can't be bound as a parameter, so it is put into the text, in brackets because
    // a name such as 2011ReserveStudy starts with a digit.
    const QString sql = QStringLiteral("INSERT INTO [%1] (AssociationID, Sequence, Component, EstReplacementCost, "
                                       "EstUsefulYears, EstRemainYears, ID) VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(PerYearTableName(year, PerYearTable::ReserveStudy));
    // One transaction for the rows: a commit per row would cost a disk flush each.
    db::Transaction transaction(gcnData);
    // The id serves twice: id 7 gives the name "Component 7" and the ID 7. Account number, YearNew
    // and LastUpdate stay null.
    for (const Component& c : components)
        gcnData.Execute(sql, {c.association, c.sequence, QStringLiteral("Component %1").arg(c.id), Money(c.cost),
                              c.useful, c.remain, c.id});
    transaction.commit();
}

void StudyDatabase::addExpenses(int year, const QList<Expense>& expenses)
{
    const QString sql = QStringLiteral("INSERT INTO [%1] (AssociationID, ExpenseItem, ExpenseAmount, Unit) "
                                       "VALUES (?, ?, ?, ?)")
                            .arg(PerYearTableName(year, PerYearTable::ExpenseItems));
    db::Transaction transaction(gcnData);
    // A negative unit stands for no unit and is stored as null, while 0 is stored as 0.
    for (const Expense& e : expenses)
        gcnData.Execute(sql, {e.association, QStringLiteral("Item"), Money(e.amount),
                              e.unit < 0 ? QVariant() : QVariant(e.unit)});
    transaction.commit();
}

void StudyDatabase::openParameters(std::int32_t association, const QString& units, const QString& screenDues)
{
    window.association = association;
    grsReserveParameters = gcnData.OpenRecordset(
        QStringLiteral("SELECT * FROM ReserveParameters WHERE AssociationID = ? ORDER BY FYEndingDate"), {association});
    // Rows are sorted by ending date, so the last is the latest year: with 2010 and 2011 stored,
    // the recordset stands on 2011.
    if (!grsReserveParameters.eof()) grsReserveParameters.MoveLast();
    // Reads the current row, so addParameters must have been called for this association first.
    const QDateTime fyEnd = grsReserveParameters.value(QStringLiteral("FYEndingDate")).toDateTime();
    // The box holds text in month, day, year order: 31 December 2011 becomes "12/31/2011".
    window.fields[MainWindowField::FYEndingDate] = fyEnd.date().toString(QStringLiteral("MM/dd/yyyy"));
    window.fields[MainWindowField::Units] = units;
    window.fields[MainWindowField::MonthlyDues] = screenDues;
}

QList<QMap<QString, QVariant>> StudyDatabase::rows(const QString& table, const QString& orderBy) const
{
    QList<QMap<QString, QVariant>> result;
    // Both arguments go into the SQL as they are, so the caller must bracket a per-year table name
    // itself.
    db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, orderBy));
    for (; !rs.eof(); rs.MoveNext()) {
        QMap<QString, QVariant> row;
        for (const QString& name : rs.FieldNames()) row[name] = rs.value(name);
        result.append(row);
    }
    rs.Close();
    return result;
}

QString StudyDatabase::file() const { return m_sqlite ? m_sqlite->file() : QString(); }

// The destructor closes gcnData only, so the caller should let go of this connection before the
// fixture ends.
db::Connection StudyDatabase::secondConnection() const { return db::Connection(m_connectionString); }

} // namespace engine_test
