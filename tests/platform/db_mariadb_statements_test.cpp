// Statements with values run on the MariaDB client handle, not through the toolkit's query objects: what they
// write and read must be what the toolkit's path wrote and read, their errors must map as before, and a table
// that another connection made again must be read with its new columns and key.
#include "support/DbScratch.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Currency.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <functional>

namespace {

using testing_support::errorOf;

// A connection of the toolkit's own to the scratch database: the path the layer took before.
class ToolkitConnection {
public:
    explicit ToolkitConnection(const testing_support::MariaDbScratch& scratch)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMARIADB"), m_name);
        db.setHostName(scratch.server().host);
        db.setPort(scratch.server().port);
        db.setUserName(scratch.server().user);
        db.setPassword(scratch.server().password);
        db.setDatabaseName(scratch.database());
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        m_open = db.open();
    }
    ~ToolkitConnection() { QSqlDatabase::removeDatabase(m_name); }
    bool open() const { return m_open; }
    bool exec(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.prepare(sql)) return false;
        for (const QVariant& v : values) q.addBindValue(v);
        return q.exec();
    }

private:
    QString m_name = QStringLiteral("toolkit_path");
    bool m_open = false;
};

const char* const kColumns[] = {"ID", "T", "M", "E", "N", "C", "C2", "D", "DT", "B", "B2", "I2", "I4", "S", "S2", "F", "Z"};

TEST(DbMariaDbStatements, ValuesOfEveryKindReadAndWriteAsThroughTheToolkit)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    ToolkitConnection toolkit(scratch);
    ASSERT_TRUE(toolkit.open());
    cn.Execute("CREATE TABLE V (ID LONG PRIMARY KEY, T TEXT(50), M MEMO, E TEXT(10), N TEXT(10), C CURRENCY, "
               "C2 CURRENCY, D DATETIME, DT DATETIME, B YESNO, B2 YESNO, I2 INTEGER2, I4 LONG, S SINGLE, S2 SINGLE, "
               "F DOUBLE, Z DOUBLE)");
    const QString text = QStringLiteral("Ünïcödé façade – 日本 𝄞 ✓");
    QString memo;
    for (int i = 0; i < 9000; ++i) memo += QStringLiteral("Zeile %1 äöü; ").arg(i);
    const QDate day(2011, 12, 31);
    const QDateTime moment(QDate(2012, 3, 5), QTime(14, 30, 15));
    const QVariantList values = {1, text, memo, QString(""), QString(), QVariant::fromValue(vb::Currency::fromString("1234.5678")),
                                 0.00015, day, moment, true, false, -32768, -2147483647 - 1, 1234.5678f, 0.1f,
                                 1.0 / 3, QVariant()};
    const QString insert = "INSERT INTO V VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    EXPECT_EQ(cn.Execute(insert, values), 1);
    // The same row as the toolkit bound it: money as its text, Booleans as -1 and 0, dates at midnight,
    // Single widened to double.
    QVariantList stored = values;
    stored[0] = 2;
    stored[5] = QStringLiteral("1234.5678");
    stored[7] = QDateTime(day, QTime(0, 0));
    stored[9] = -1;
    stored[10] = 0;
    stored[13] = double(1234.5678f);
    stored[14] = double(0.1f);
    ASSERT_TRUE(toolkit.exec(insert, stored));

    // Read through a kept statement (with a value) and through the toolkit (without): the same fields.
    for (int id : {1, 2}) {
        db::Recordset bound = cn.OpenRecordset("SELECT * FROM V WHERE ID = ?", {id});
        db::Recordset plain = cn.OpenRecordset(QStringLiteral("SELECT * FROM V WHERE ID = %1").arg(id));
        ASSERT_FALSE(bound.eof());
        ASSERT_EQ(bound.FieldCount(), plain.FieldCount());
        for (const char* c : kColumns) {
            if (QLatin1String(c) == QLatin1String("ID")) continue;
            EXPECT_EQ(bound.FieldType(c), plain.FieldType(c)) << c << " of row " << id;
            EXPECT_EQ(bound.value(c).typeId(), plain.value(c).typeId()) << c << " of row " << id;
            EXPECT_EQ(bound.value(c), plain.value(c)) << c << " of row " << id;
        }
        EXPECT_EQ(bound.value("T").toString(), text);
        EXPECT_EQ(bound.value("M").toString(), memo);
        EXPECT_FALSE(bound.isNull("E"));
        EXPECT_EQ(bound.value("E").toString(), "");
        EXPECT_TRUE(bound.isNull("N"));
        EXPECT_TRUE(bound.isNull("Z"));
        EXPECT_EQ(bound.currency("C"), vb::Currency::fromString("1234.5678"));
        EXPECT_EQ(bound.currency("C2"), cn.OpenRecordset("SELECT C2 FROM V WHERE ID = 1").currency("C2"));
        EXPECT_EQ(bound.value("D").toDateTime(), QDateTime(day, QTime(0, 0)));
        EXPECT_EQ(bound.value("DT").toDateTime(), moment);
        EXPECT_EQ(bound.value("B"), QVariant(true));
        EXPECT_EQ(bound.value("B2"), QVariant(false));
        EXPECT_EQ(bound.value("I2").toInt(), -32768);
        EXPECT_EQ(bound.value("I4").toInt(), -2147483647 - 1);
        EXPECT_EQ(bound.value("S").typeId(), QMetaType::Float);
        EXPECT_FLOAT_EQ(bound.value("S2").toFloat(), 0.1f);
        EXPECT_DOUBLE_EQ(bound.value("F").toDouble(), 1.0 / 3);
    }
    // Both rows hold the same values.
    db::Recordset one = cn.OpenRecordset("SELECT * FROM V WHERE ID = ?", {1});
    db::Recordset two = cn.OpenRecordset("SELECT * FROM V WHERE ID = ?", {2});
    for (const char* c : kColumns)
        if (QLatin1String(c) != QLatin1String("ID")) EXPECT_EQ(one.value(c), two.value(c)) << c;
    // Expressions keep their kinds: whole numbers as int, money sums as money.
    db::Recordset sum = cn.OpenRecordset("SELECT SUM(C) AS Total, COUNT(*) AS Found FROM V WHERE ID >= ?", {1});
    EXPECT_EQ(sum.currency("Total"), vb::Currency::fromString("2469.1356"));
    EXPECT_EQ(sum.value("Found").typeId(), QMetaType::Int);
}

TEST(DbMariaDbStatements, ErrorsMapAsBefore)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    db::Connection other = scratch.open();
    cn.Execute("CREATE TABLE K (ID LONG PRIMARY KEY, Name TEXT(5))");
    const QString insert = "INSERT INTO K (ID, Name) VALUES (?, ?)";
    cn.Execute(insert, {1, "a"});
    QString text;
    EXPECT_EQ(errorOf([&] { cn.Execute(insert, {1, "b"}); }, &text), db::errDuplicateKey);
    EXPECT_TRUE(text.contains("duplicate values")) << text.toStdString();
    // The failed statement's text runs again afterwards.
    EXPECT_EQ(cn.Execute(insert, {2, "b"}), 1);
    // A recordset's change that breaks the key.
    db::Recordset rs = cn.OpenRecordset("SELECT * FROM K WHERE ID = ?", {2});
    rs.setValue("ID", 1);
    EXPECT_EQ(errorOf([&] { rs.Update(); }), db::errDuplicateKey);
    rs.CancelUpdate();
    EXPECT_EQ(errorOf([&] { cn.Execute(insert, {3, "too long"}); }), 3163);

    EXPECT_EQ(errorOf([&] { cn.OpenRecordset("SELECT * FROM Missing WHERE ID = ?", {1}); }, &text),
              db::errInputTableNotFound);
    EXPECT_TRUE(text.contains("'Missing'")) << text.toStdString();
    EXPECT_EQ(errorOf([&] { cn.Execute("UPDATE Missing SET X = ? WHERE ID = 1", {1}); }), db::errInputTableNotFound);
    EXPECT_EQ(errorOf([&] { cn.Execute("UPDATE K SET NoSuchColumn = ? WHERE ID = 1", {1}); }), db::errNoValueGiven);
    // Made by another connection since: found, under the name as stored.
    other.Execute("CREATE TABLE Missing (ID LONG, X LONG)");
    EXPECT_EQ(cn.Execute("INSERT INTO missing (ID, X) VALUES (?, ?)", {1, 2}), 1);
    EXPECT_EQ(cn.OpenRecordset("SELECT * FROM Missing WHERE ID = ?", {1}).value("X").toInt(), 2);
}

TEST(DbMariaDbStatements, TableMadeAgainByAnotherConnectionReadsWithItsNewColumnsAndKey)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    db::Connection other = scratch.open();
    cn.Execute("CREATE TABLE R (ID LONG PRIMARY KEY, Name TEXT(20))");
    cn.Execute("INSERT INTO R (ID, Name) VALUES (?, ?)", {1, "x"});
    const QString byName = "SELECT * FROM R WHERE Name = ?";
    EXPECT_EQ(cn.OpenRecordset(byName, {"x"}).FieldCount(), 2);

    // More columns: the kept statement is prepared again.
    other.Execute("DROP TABLE R");
    other.Execute("CREATE TABLE R (ID LONG PRIMARY KEY, Name TEXT(20), Extra TEXT(5))");
    other.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    db::Recordset rs = cn.OpenRecordset(byName, {"x"});
    ASSERT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.value("Extra").toString(), "e");
    rs.Close();

    // The same columns without the key: rows that share an ID are changed one at a time.
    other.Execute("DROP TABLE R");
    other.Execute("CREATE TABLE R (ID LONG, Name TEXT(20), Extra TEXT(5))");
    other.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    other.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    rs = cn.OpenRecordset(byName, {"x"});
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.setValue("Extra", "z");
    rs.Update();
    EXPECT_EQ(other.ExecuteScalar("SELECT COUNT(*) FROM R WHERE Extra = 'z'").toInt(), 1);
    rs.Close();

    // The same through a text without values, which the toolkit's driver reads.
    cn.Execute("DROP TABLE R");
    cn.Execute("CREATE TABLE R (ID LONG PRIMARY KEY, Name TEXT(20), Extra TEXT(5))");
    cn.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    const QString literal = "SELECT * FROM R WHERE Name = 'x'";
    EXPECT_EQ(cn.OpenRecordset(literal).RecordCount(), 1);
    other.Execute("DROP TABLE R");
    other.Execute("CREATE TABLE R (ID LONG, Name TEXT(20), Extra TEXT(5))");
    other.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    other.Execute("INSERT INTO R (ID, Name, Extra) VALUES (?, ?, ?)", {1, "x", "e"});
    rs = cn.OpenRecordset(literal);
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.setValue("Extra", "k");
    rs.Update();
    EXPECT_EQ(other.ExecuteScalar("SELECT COUNT(*) FROM R WHERE Extra = 'k'").toInt(), 1);
}

TEST(DbMariaDbStatements, TransactionsCoverStatementsOnTheClientHandle)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    db::Connection other = scratch.open();
    cn.Execute("CREATE TABLE T (ID LONG PRIMARY KEY, Name TEXT(20))");
    const QString insert = "INSERT INTO T (ID, Name) VALUES (?, ?)";
    const auto count = [&](db::Connection& c) { return c.ExecuteScalar("SELECT COUNT(*) FROM T").toInt(); };

    cn.BeginTrans();
    cn.Execute(insert, {1, "one"});
    EXPECT_EQ(count(cn), 1);
    EXPECT_EQ(count(other), 0);
    cn.RollbackTrans();
    EXPECT_EQ(count(cn), 0);

    // An inner rollback undoes the recordset's row only; the commit makes the rest seen.
    cn.BeginTrans();
    cn.Execute(insert, {2, "two"});
    cn.BeginTrans();
    db::Recordset rs = cn.OpenRecordset("SELECT * FROM T WHERE ID = ?", {0});
    rs.AddNew();
    rs.setValue("ID", 3);
    rs.setValue("Name", "three");
    rs.Update();
    EXPECT_EQ(count(cn), 2);
    cn.RollbackTrans();
    cn.CommitTrans();
    EXPECT_EQ(count(other), 1);
    EXPECT_EQ(other.ExecuteScalar("SELECT Name FROM T WHERE ID = 2").toString(), "two");
}

} // namespace
