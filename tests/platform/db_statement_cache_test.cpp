// Statements and table definitions kept per connection must never outlive what they describe: a table
// dropped and made again with other columns, a column added by another connection, a statement that failed.
#include "support/DbScratch.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

namespace {

void dropQuietly(db::Connection& cn, const QString& table)
{
    try {
        cn.Execute("DROP TABLE " + table);
    } catch (const vb::VBError&) {
    }
}

// Both back ends: the same statement texts across DDL, failures and nested transactions.
void checkCachesFollowTheCatalogue(db::Connection& cn, db::Connection& other)
{
    dropQuietly(cn, "CacheT");
    cn.Execute("CREATE TABLE CacheT (ID LONG PRIMARY KEY, Name TEXT(20))");
    const QString insert = "INSERT INTO CacheT (ID, Name) VALUES (?, ?)";
    cn.Execute(insert, {1, "one"});
    // A failing run gives its statement back: the same text runs again afterwards.
    EXPECT_THROW(cn.Execute(insert, {1, "again"}), vb::VBError);
    EXPECT_EQ(cn.Execute(insert, {2, "two"}), 1);

    db::Recordset rs = cn.OpenRecordset("SELECT * FROM CacheT WHERE ID = ?", {2});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.FieldCount(), 2);
    rs.Close();

    // Same texts after the table was made again with other columns.
    cn.Execute("DROP TABLE CacheT");
    cn.Execute("CREATE TABLE CacheT (ID LONG PRIMARY KEY, Name TEXT(20), Cost CURRENCY)");
    cn.Execute(insert, {3, "three"});
    rs = cn.OpenRecordset("SELECT * FROM CacheT WHERE ID = ?", {3});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_TRUE(rs.isNull("Cost"));
    rs.setValue("Cost", 12.5);
    rs.Update();
    rs.Close();

    // A column another connection adds is seen, and written through a recordset, by this one.
    rs = cn.OpenRecordset("CacheT");
    rs.Close();
    other.Execute("ALTER TABLE CacheT ADD COLUMN Note TEXT(30)");
    rs = cn.OpenRecordset("CacheT");
    ASSERT_TRUE(rs.hasField("Note"));
    rs.MoveFirst();
    rs.setValue("Note", "seen");
    rs.Update();
    rs.Close();
    EXPECT_EQ(other.ExecuteScalar("SELECT Note FROM CacheT WHERE ID = 3").toString(), "seen");
    EXPECT_DOUBLE_EQ(other.ExecuteScalar("SELECT Cost FROM CacheT WHERE ID = 3").toDouble(), 12.5);

    // An inner rollback undoes its own rows only; the statements stay usable.
    {
        db::Transaction outer(cn);
        cn.Execute(insert, {4, "four"});
        cn.BeginTrans();
        cn.Execute(insert, {5, "five"});
        cn.RollbackTrans();
        cn.Execute(insert, {6, "six"});
        outer.commit();
    }
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM CacheT").toInt(), 3); // 3, 4 and 6

    // The same text after another connection made the table again with as many columns of other names
    // and kinds: the fields are those of the new table.
    const QString byKey = "SELECT * FROM CacheT WHERE ID = ?";
    rs = cn.OpenRecordset(byKey, {3});
    ASSERT_TRUE(rs.hasField("Note"));
    rs.Close();
    other.Execute("DROP TABLE CacheT");
    other.Execute("CREATE TABLE CacheT (ID LONG PRIMARY KEY, Label TEXT(20), Price CURRENCY, Since DATETIME)");
    other.Execute("INSERT INTO CacheT VALUES (?, ?, ?, ?)", {3, "three", 2.5, QDate(2012, 1, 1)});
    rs = cn.OpenRecordset(byKey, {3});
    ASSERT_FALSE(rs.eof());
    EXPECT_FALSE(rs.hasField("Note"));
    EXPECT_EQ(rs.value("Label").toString(), "three");
    EXPECT_EQ(rs.value("Since").toDateTime(), QDateTime(QDate(2012, 1, 1), QTime(0, 0)));
    rs.setValue("Label", "drei");
    rs.Update();
    rs.Close();
    EXPECT_EQ(other.ExecuteScalar("SELECT Label FROM CacheT WHERE ID = 3").toString(), "drei");
    cn.Execute("DROP TABLE CacheT");
}

TEST(DbStatementCache, FollowsTheCatalogueOnSqlite)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    db::Connection other = scratch.open();
    checkCachesFollowTheCatalogue(cn, other);
}

TEST(DbStatementCache, FollowsTheCatalogueOnMariaDb)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    db::Connection cn = scratch.open();
    db::Connection other = scratch.open();
    checkCachesFollowTheCatalogue(cn, other);
}

// Values go in and come back as they did through the driver: Null texts, empty texts, blobs, whole numbers
// beyond 32 bits, dates, Booleans, Single.
TEST(DbStatementCache, BindsAndReadsValuesAsBefore)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE V (ID LONG, T TEXT(10), M MEMO, D DATETIME, B YESNO, S SINGLE, N DOUBLE, X)");
    cn.Execute("INSERT INTO V VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {1, QString(), QString(""), QDate(2011, 12, 31), true, 0.1f, 1.0 / 3, qlonglong(1) << 40});
    cn.Execute("INSERT INTO V (ID, T) VALUES (2, ?)", {QVariant()});
    db::Recordset rs = cn.OpenRecordset("SELECT * FROM V ORDER BY ID");
    EXPECT_TRUE(rs.isNull("T"));
    EXPECT_FALSE(rs.isNull("M"));
    EXPECT_EQ(rs.value("M").toString(), "");
    EXPECT_EQ(rs.value("D").toDateTime(), QDateTime(QDate(2011, 12, 31), QTime(0, 0)));
    EXPECT_EQ(rs.value("B"), QVariant(true));
    EXPECT_EQ(rs.value("S").typeId(), QMetaType::Float);
    EXPECT_FLOAT_EQ(rs.value("S").toFloat(), 0.1f);
    EXPECT_DOUBLE_EQ(rs.value("N").toDouble(), 1.0 / 3);
    EXPECT_EQ(rs.value("X").toLongLong(), qlonglong(1) << 40);
    rs.MoveNext();
    EXPECT_TRUE(rs.isNull("T"));
    // A placeholder without its value, or a value without its placeholder, is refused.
    EXPECT_THROW(cn.Execute("INSERT INTO V (ID) VALUES (?)", {1, 2}), vb::VBError);
    EXPECT_THROW(cn.Execute("INSERT INTO V (ID, T) VALUES (3, ?)"), vb::VBError);
    EXPECT_THROW(cn.OpenRecordset("SELECT * FROM V WHERE ID = ?"), vb::VBError);
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM V").toInt(), 2);
}

} // namespace
