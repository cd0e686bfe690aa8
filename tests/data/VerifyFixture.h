/*
 * Creates and fills throwaway databases, then renders a whole database as text so that two states
 * can be compared. The column and table helpers build plain definitions, which a connection's
 * catalog turns into real tables; rows then go in through one shared insert helper with bound
 * values. The definitions table has to be created before its rows are added, and the old layout is
 * built without checking for existing tables, so it expects an empty database. To detect a change,
 * a test takes the text dump before and after the step and compares the two strings. Each function
 * works on a connection that the caller opens.
 */
#pragma once
// Small databases for the table-creation, verification and key tests: a control database holding the
// TableDefinitions rows of the tables the verification creates, a data database in the layout of an
// old release, and a dump of a database's whole schema and rows to tell whether anything changed.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/DbScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <QVariantList>
#include <memory>
#include <string>

namespace verify_fixture {

// The back ends a data database may live on.
enum class BackEnd { SQLite, MariaDB };

// Serves as the name generator of a parameterized test suite. GoogleTest accepts letters and
// digits in these names, and they must be unique within the suite, so a new back end needs its own
// plain name here.
inline std::string backEndName(const ::testing::TestParamInfo<BackEnd>& info)
{
    return info.param == BackEnd::SQLite ? "SQLite" : "MariaDB";
}

// A new, empty data database on the back end, removed with the object.
class ScratchData {
public:
    // Creates the scratch database of the chosen kind at once and leaves the other pointer null.
    // The other methods tell the back end from which pointer is set.
    explicit ScratchData(BackEnd backEnd)
    {
        if (backEnd == BackEnd::SQLite)
            m_sqlite = std::make_unique<testing_support::SqliteScratch>();
        else
            m_mariaDb = std::make_unique<testing_support::MariaDbScratch>();
    }
    // A SQLite scratch counts as ready as soon as it exists; a MariaDB one is asked for its own
    // state. The short circuit also keeps the null MariaDB pointer from being dereferenced in the
    // SQLite case.
    bool ok() const { return m_sqlite || m_mariaDb->ok(); }
    QString connectionString() const
    {
        return m_sqlite ? m_sqlite->connectionString() : m_mariaDb->connectionString();
    }

private:
    // Exactly one of these two is set by the constructor, and it owns its scratch database until
    // this object is destroyed.
    std::unique_ptr<testing_support::SqliteScratch> m_sqlite;
    std::unique_ptr<testing_support::MariaDbScratch> m_mariaDb;
};

using db::ColumnType;

// Callers here give a size for Text columns and leave it at 0 for the other types.
inline db::ColumnDef col(const QString& name, ColumnType type, int size = 0)
{
    db::ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

// Without key columns the definition gets no index at all, which the old layout relies on for its
// study tables. With them it gets one unique primary index whose columns keep the order given.
inline db::TableDef table(const QString& name, QList<db::ColumnDef> columns, QStringList key = {})
{
    db::TableDef t;
    t.name = name;
    t.columns = std::move(columns);
    if (!key.isEmpty()) {
        db::IndexDef pk;
        pk.name = QStringLiteral("PrimaryKey");
        pk.columns = std::move(key);
        pk.primary = true;
        pk.unique = true;
        t.indexes.append(pk);
    }
    return t;
}

// Columns and values are matched by position, so both lists need the same length and order. The
// values are bound, but the names become part of the SQL text: the table name is bracketed, so
// "2011ReserveStudy" works, while column names are not and must be plain identifiers.
inline void insert(db::Connection& cn, const QString& tableName, const QStringList& columns, const QVariantList& values)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Two columns A and B give "( A, B ) VALUES ( ?, ? )". Passing the three strings in one arg
    // call fills the places in a single pass, so a percent sign in a name is not taken for another
    // place.
    cn.Execute(QStringLiteral("INSERT INTO [%1] ( %2 ) VALUES ( %3 )")
                   .arg(tableName, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
}

// One row of TableDefinitions.
struct Definition {
    QString table;
    QString field;
    int type;        // old data-access type code
    QVariant size;   // Null keeps the kind's default
    int indexType;   // 1 key member, 2 index, 3 unique index, 4+ plain index, 0 none
    int sequence;
    bool linkOnly = false;
    bool active = true;
};

// Must run once before addDefinitions. The table has no key, so it does not itself reject two rows
// for the same field.
inline void createDefinitionsTable(db::Connection& control)
{
    control.catalog().CreateTable(table(QStringLiteral("TableDefinitions"),
                                        {col(QStringLiteral("TableName"), ColumnType::Text, 64),
                                         col(QStringLiteral("FieldName"), ColumnType::Text, 64),
                                         col(QStringLiteral("FieldType"), ColumnType::Integer16),
                                         col(QStringLiteral("FieldSize"), ColumnType::Integer32),
                                         col(QStringLiteral("IndexType"), ColumnType::Integer16),
                                         col(QStringLiteral("FieldSequence"), ColumnType::Integer16),
                                         col(QStringLiteral("IsLinkOnly"), ColumnType::Boolean),
                                         col(QStringLiteral("IsActive"), ColumnType::Boolean)}));
}

// The value list follows the column list item by item; a new column has to be added at the same
// place in both, and in createDefinitionsTable. A Null size is stored as a Null FieldSize.
inline void addDefinitions(db::Connection& control, const QList<Definition>& rows)
{
    for (const Definition& d : rows)
        insert(control, QStringLiteral("TableDefinitions"),
               {QStringLiteral("TableName"), QStringLiteral("FieldName"), QStringLiteral("FieldType"),
                QStringLiteral("FieldSize"), QStringLiteral("IndexType"), QStringLiteral("FieldSequence"),
                QStringLiteral("IsLinkOnly"), QStringLiteral("IsActive")},
               {d.table, d.field, d.type, d.size, d.indexType, d.sequence, d.linkOnly, d.active});
}

// Runs a shipped seed script (Jet SQL, statements ended by ";", "--" comments) on a connection.
// `relative` is the script's path in the source tree.
inline void runSeedScript(db::Connection& cn, const QString& relative)
{
    const QString root = QStringLiteral(RS_TEST_SOURCE_DIR);
    QFile file(root + QLatin1Char('/') + relative);
    // A failed assertion leaves this function only. The calling test goes on with an unseeded
    // database unless it checks for the fatal failure itself.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString script = QString::fromUtf8(file.readAll());
    QString statement;
    // Null while outside a quoted text, the apostrophe while inside one. Comments and statement
    // ends are recognized only while it is null.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar ch = script.at(i);
        // Skips to the end of the line; the for loop's own increment then steps over the newline.
        // Inside quotes two dashes are ordinary text and are kept.
        if (quote.isNull() && ch == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // A semicolon within quotes stays in the statement, so VALUES ('a;b'); is run as one.
        // Blank statements, as between two semicolons, are dropped rather than sent to the
        // database.
        if (quote.isNull() && ch == QLatin1Char(';')) {
            if (!statement.trimmed().isEmpty())
                cn.Execute(statement.trimmed());
            statement.clear();
            continue;
        }
        // A doubled apostrophe needs no special case: in 'O''Brien' the first of the pair closes
        // the text and the second reopens it at once, so the state is right for the letters that
        // follow.
        if (ch == QLatin1Char('\''))
            quote = quote.isNull() ? ch : QChar();
        statement += ch;
    }
    // Runs a last statement that has no closing semicolon.
    if (!statement.trimmed().isEmpty())
        cn.Execute(statement.trimmed());
}

// A data database as an old release left it: no Associations, a ReserveParameters keyed on the fiscal
// year alone and without the dues, tax, contingency and dues-increase columns, a component table without
// association key or ids, no income template, a program row without the last association. Tables whose
// names do not begin with a year (Notes) are no study tables; nor is a name that is not a plain identifier.
inline void buildOldSchema(db::Connection& cn)
{
    db::Catalog catalog = cn.catalog();
    catalog.CreateTable(table(QStringLiteral("ReserveParameters"),
                              {col("FYEndingDate", ColumnType::DateTime), col("InflationRate", ColumnType::Single),
                               col("InterestRate", ColumnType::Single), col("ReserveBalance", ColumnType::Currency),
                               col("AnnualProvision", ColumnType::Currency), col("Units", ColumnType::Integer32),
                               col("LastUpdate", ColumnType::DateTime)},
                              {QStringLiteral("FYEndingDate")}));
    const QStringList rpColumns = {"FYEndingDate", "InflationRate", "InterestRate", "ReserveBalance",
                                   "AnnualProvision", "Units", "LastUpdate"};
    insert(cn, "ReserveParameters", rpColumns,
           {QDateTime(QDate(2010, 12, 31), QTime()), 0.03f, 0.02f, 10000.25, 1200.0, 41,
            QDateTime(QDate(2010, 6, 1), QTime())});
    // The balance has four decimals, so a copy that rounded it to cents would show up as a
    // difference.
    insert(cn, "ReserveParameters", rpColumns,
           {QDateTime(QDate(2011, 12, 31), QTime()), 0.035f, 0.015f, 12345.6789, 1300.5, 41,
            QDateTime(QDate(2011, 6, 1), QTime())});
    // Covers the edge values: zero amounts and a Null last update, with a unit count that differs
    // from the other years.
    insert(cn, "ReserveParameters", rpColumns,
           {QDateTime(QDate(2012, 12, 31), QTime()), 0.04f, 0.01f, 0.0, 0.0, 12, QVariant()});

    const QList<db::ColumnDef> componentColumns = {
        col("Sequence", ColumnType::Integer32),       col("AccountNumber", ColumnType::Integer32),
        col("Component", ColumnType::Text, 50),       col("EstReplacementCost", ColumnType::Currency),
        col("YearNew", ColumnType::Integer32),        col("EstUsefulYears", ColumnType::Integer32),
        col("EstRemainYears", ColumnType::Integer32), col("LastUpdate", ColumnType::DateTime)};
    // The template is the year table's column list plus AssociationID in front and ID at the end,
    // so the 2011 table lacks exactly these two. A column added to the shared list reaches both
    // tables.
    QList<db::ColumnDef> templateColumns = componentColumns;
    templateColumns.prepend(col("AssociationID", ColumnType::Integer32));
    templateColumns.append(col("ID", ColumnType::Integer32));
    catalog.CreateTable(table(QStringLiteral("ReserveStudy"), templateColumns));
    catalog.CreateTable(table(QStringLiteral("2011ReserveStudy"), componentColumns));
    // LastUpdate is left out, so the study rows below are inserted without a value for it.
    const QStringList studyColumns = {"Sequence", "AccountNumber", "Component", "EstReplacementCost",
                                      "YearNew", "EstUsefulYears", "EstRemainYears"};
    insert(cn, "2011ReserveStudy", studyColumns, {10, 100, "Roof", 25000.0, 1995, 25, 9});
    // The account number is Null here, to carry a component without an account through the tests.
    insert(cn, "2011ReserveStudy", studyColumns, {20, QVariant(), "Paint", 8000.5, 2005, 8, 2});
    insert(cn, "2011ReserveStudy", studyColumns, {35, 300, "Pool", 15000.0, 1990, 20, 0});

    const QList<db::ColumnDef> expenseColumns = {col("AccountNumber", ColumnType::Integer32),
                                                 col("ExpenseItem", ColumnType::Text, 50),
                                                 col("ExpenseAmount", ColumnType::Currency),
                                                 col("Unit", ColumnType::Integer16),
                                                 col("LastUpdate", ColumnType::DateTime)};
    catalog.CreateTable(table(QStringLiteral("ExpenseItems"), expenseColumns));
    catalog.CreateTable(table(QStringLiteral("2011ExpenseItems"), expenseColumns));
    insert(cn, "2011ExpenseItems", {"ExpenseItem", "ExpenseAmount", "Unit"}, {"Landscaping", 100.0, 1});

    // The three names differ in one respect each: no year, a year before a plain name, and a year
    // before a name with a space.
    catalog.CreateTable(table(QStringLiteral("Notes"), {col("Note", ColumnType::Text, 50)}));
    catalog.CreateTable(table(QStringLiteral("2011Notes"), {col("Note", ColumnType::Text, 50)}));
    catalog.CreateTable(table(QStringLiteral("2012 Notes"), {col("Note", ColumnType::Text, 50)}));

    catalog.CreateTable(table(QStringLiteral("INIFile"),
                              {col("ProgramName", ColumnType::Text, 50), col("Version", ColumnType::Text, 20),
                               col("UpdateAppDir", ColumnType::Text, 255), col("FYStartMonth", ColumnType::Integer16)}));
    insert(cn, "INIFile", {"ProgramName", "Version", "FYStartMonth"}, {"ReserveStudy", "1.00.0000", 1});
}

// Gives Null a mark of its own, so that a dump tells a Null field from an empty text.
inline QString text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("<Null>");
    return v.toString();
}

// The whole schema and every row, in a stable order, as text.
inline QString dump(db::Connection& cn)
{
    QString out;
    db::Catalog catalog = cn.catalog();
    for (const QString& t : catalog.Tables()) {
        const db::TableDef def = catalog.Table(t);
        out += QStringLiteral("TABLE %1\n").arg(t);
        for (const db::ColumnDef& c : def.columns)
            out += QStringLiteral("  %1 %2 %3\n").arg(c.name, db::ColumnTypeName(c.type)).arg(c.size);
        for (const db::IndexDef& i : def.indexes)
            out += QStringLiteral("  index %1 (%2) primary=%3 unique=%4\n")
                       .arg(i.name, i.columns.join(QLatin1Char(',')))
                       .arg(i.primary)
                       .arg(i.unique);
        QStringList rows;
        // The brackets are needed for names such as "2012 Notes". The query states no order, so
        // the rows are collected first and sorted below.
        db::Recordset rs = cn.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(t));
        for (; !rs.eof(); rs.MoveNext()) {
            QStringList values;
            // Fields are joined in column order, so the 2011 expense row begins with "<Null> |
            // Landscaping" because its account number was never given.
            for (int f = 0; f < rs.FieldCount(); ++f)
                values << text(rs.value(f));
            rows << values.join(QStringLiteral(" | "));
        }
        // Sorts as text, so "10" comes before "9"; that is enough for comparing. Duplicate rows
        // are kept, so a row lost or doubled still changes the dump, while a mere change in
        // storage order does not.
        rows.sort();
        for (const QString& r : rows)
            out += QStringLiteral("  row ") + r + QLatin1Char('\n');
    }
    return out;
}

} // namespace verify_fixture
