// The data database's schema and shipped rows, loaded from the seed scripts into a real SQLite file and a real
// MariaDB database.
#include "DataSeed.h"
#include "support/DbScratch.h"

#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <gtest/gtest.h>

using db::ColumnType;

namespace {

// Compares a database with a fixed description of its tables and with the rows it must start with.
// expectedTables() gives the description, and checkSeededDatabase() holds it against the catalog
// before reading the data, partly through rows(). The three tests differ only in where the
// connection comes from: the scripts run on SQLite, a copy of the shipped file, and the scripts
// run on MariaDB. One description serves them all, so a schema change has to hold on both back
// ends and in the shipped file.
struct ExpectedTable {
    const char* name;
    QList<QPair<QString, ColumnType>> columns;
    // Column names in key order; empty for a table without a primary key.
    QStringList key;
};

QList<ExpectedTable> expectedTables()
{
    const auto c = [](const char* n, ColumnType t) { return qMakePair(QString::fromLatin1(n), t); };
    using T = ColumnType;
    // The expense and income tables share this layout, so it is written once.
    const QList<QPair<QString, ColumnType>> items = {
        c("AssociationID", T::Integer32), c("AccountNumber", T::Double), c("ExpenseItem", T::Text),
        c("ExpenseAmount", T::Currency), c("Unit", T::Integer16), c("LastUpdate", T::DateTime)};
    // Only the names at positions 2 and 3 differ. A column inserted ahead of them in items would
    // shift these indexes.
    QList<QPair<QString, ColumnType>> income = items;
    income[2].first = QStringLiteral("IncomeItem");
    income[3].first = QStringLiteral("IncomeAmount");
    // Columns with the same name may differ in type: FYEndingDate is a small integer in
    // Associations but a date in ReserveParameters. The key of ReserveParameters starts with
    // FYEndingDate and then takes AssociationID, which is the eighth column.
    return {
        {"Associations",
         {c("AssociationID", T::Integer32), c("AssociationName", T::Text), c("AssociationPicture", T::Text),
          c("FYEndingDate", T::Integer16), c("Units", T::Integer16), c("UpdateDate", T::DateTime)},
         {QStringLiteral("AssociationID")}},
        {"ReserveParameters",
         {c("FYEndingDate", T::DateTime), c("InflationRate", T::Double), c("InterestRate", T::Double),
          c("ReserveBalance", T::Currency), c("AnnualProvision", T::Currency), c("Units", T::Integer32),
          c("LastUpdate", T::DateTime), c("AssociationID", T::Integer32), c("MonthlyDues", T::Currency),
          c("TaxRate", T::Single), c("Contingency", T::Single), c("InflationDues", T::Single)},
         {QStringLiteral("FYEndingDate"), QStringLiteral("AssociationID")}},
        {"ReserveStudy",
         {c("AssociationID", T::Integer32), c("Sequence", T::Integer16), c("AccountNumber", T::Double),
          c("Component", T::Text), c("EstReplacementCost", T::Currency), c("YearNew", T::Integer16),
          c("EstUsefulYears", T::Integer16), c("EstRemainYears", T::Integer16), c("LastUpdate", T::DateTime),
          c("ID", T::Integer32)},
         {}},
        {"ExpenseItems", items, {}},
        {"IncomeItems", income, {}},
        {"INIFile",
         {c("ProgramName", T::Text), c("Version", T::Text), c("UpdateAppDir", T::Text), c("FYStartMonth", T::Integer16),
          c("LastAssociationID", T::Integer32)},
         {}},
        {"Units", {c("ID", T::Integer16), c("UnitName", T::Text)}, {QStringLiteral("ID")}},
        {"Types", {c("Type", T::Integer16), c("Description", T::Text)}, {QStringLiteral("Type")}},
    };
}

// Joins the fields of a row with a bar, so that a whole result compares as one list of strings: ID
// 0 with the name Day becomes 0|Day. The order is that of the query, so a query that can return
// several rows needs its own ORDER BY.
QStringList rows(db::Connection& cn, const QString& sql)
{
    QStringList out;
    db::Recordset rs = cn.OpenRecordset(sql);
    for (; !rs.eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) fields << rs.value(i).toString();
        out << fields.join(u'|');
    }
    rs.Close();
    return out;
}

// A failed ASSERT here returns from this function only and not from the calling test, which is why
// the tests call it as their last step.
void checkSeededDatabase(db::Connection cn)
{
    const db::Catalog catalog = cn.catalog();
    for (const ExpectedTable& t : expectedTables()) {
        SCOPED_TRACE(t.name);
        const QString name = QString::fromLatin1(t.name);
        // Stops before the catalog is asked for the columns of a table that is not there.
        ASSERT_TRUE(catalog.hasTable(name));
        QList<QPair<QString, ColumnType>> columns;
        for (const db::ColumnDef& c : catalog.Columns(name)) columns.append({c.name, c.type});
        // The lists compare by position, so a column that has the right name and type but stands
        // in another place fails as well.
        EXPECT_EQ(columns, t.columns);
        EXPECT_EQ(catalog.PrimaryKey(name), t.key);
    }
    // Sorted by name, the IDs come as 0, 2, 1, 3, so this checks the pairing of ID and name and
    // not just the set of IDs.
    EXPECT_EQ(rows(cn, QStringLiteral("SELECT ID, UnitName FROM Units ORDER BY UnitName")),
              (QStringList{"0|Day", "2|Month", "1|Week", "3|Year"}));
    // Kinds 7 and 8 have no caption, so the yearly summary's total adds the contribution once.
    EXPECT_EQ(rows(cn, QStringLiteral("SELECT Type FROM Types ORDER BY Type")),
              (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(rows(cn, QStringLiteral("SELECT ProgramName, Version, FYStartMonth, LastAssociationID FROM INIFile")),
              (QStringList{"ReserveStudy|1.00.0000|1|0"}));
    db::Recordset sample = cn.OpenRecordset(QStringLiteral("SELECT * FROM Associations"));
    // The reads below take the current row, so there has to be one.
    ASSERT_EQ(sample.RecordCount(), 1);
    EXPECT_EQ(sample.value(QStringLiteral("AssociationID")).toInt(), 0);
    EXPECT_EQ(sample.value(QStringLiteral("AssociationName")).toString(), QStringLiteral("Sample Data"));
    EXPECT_EQ(sample.value(QStringLiteral("Units")).toInt(), 41);
    // Only the day is compared; the time of day is left open.
    EXPECT_EQ(sample.value(QStringLiteral("UpdateDate")).toDateTime().date(), QDate(2009, 3, 5));
    // The bare table name is passed as the source instead of a SELECT.
    for (const char* empty : {"ReserveParameters", "ReserveStudy", "ExpenseItems", "IncomeItems"})
        EXPECT_EQ(cn.OpenRecordset(QString::fromLatin1(empty)).RecordCount(), 0) << empty;
}

} // namespace

TEST(DataSchema, SeedScriptsBuildTheTablesAndRowsOnSQLite)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    data_test::loadDataSeed(cn);
    checkSeededDatabase(cn);
}

TEST(DataSchema, TheShippedDatabaseIsTheSeededOne)
{
    testing_support::SqliteScratch scratch;
    // QFile::copy does not overwrite an existing file, so the scratch file has to go first.
    QFile::remove(scratch.file());
    ASSERT_TRUE(QFile::copy(QStringLiteral(RS_TEST_BUILD_DIR "/shipped/ReserveDB.mdb"), scratch.file()));
    checkSeededDatabase(scratch.open());
}

TEST(DataSchema, SeedScriptsBuildTheTablesAndRowsOnMariaDB)
{
    testing_support::MariaDbScratch scratch;
    // A server that cannot be set up fails the test here instead of letting it pass unnoticed.
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    data_test::loadDataSeed(cn);
    checkSeededDatabase(cn);
}
