// SQLite recordsets keep their rows as the stored cells and make a value only when a field is read: every
// kind of field must read each storage class exactly as the toolkit's driver and the layer's conversion
// gave it when the rows were read as values.
#include "support/DbScratch.h"

#include "platform/db/Connection.h"
#include "platform/db/Internal.h"
#include "platform/db/MariaDbStatements.h"
#include "platform/db/SqliteStatements.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Currency.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The value of each field as the driver reads it, converted by the layer for the field's kind.
QList<QVariantList> driverRows(const testing_support::SqliteScratch& scratch, const db::Connection& cn,
                               const QString& sql, const QList<db::ColumnType>& types)
{
    QList<QVariantList> rows;
    {
        QSqlDatabase oracle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedRowsOracle"));
        oracle.setDatabaseName(scratch.file());
        EXPECT_TRUE(oracle.open());
        QSqlQuery q(oracle);
        EXPECT_TRUE(q.exec(sql));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < types.size(); ++i)
                row << db::internal::fromStorage(*cn.state(), q.value(i), types[i]);
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storedRowsOracle"));
    return rows;
}

void expectSame(const QVariant& actual, const QVariant& expected, const QString& where)
{
    SCOPED_TRACE(where.toStdString());
    EXPECT_EQ(actual.typeId(), expected.typeId());
    EXPECT_EQ(actual.isNull(), expected.isNull());
    EXPECT_EQ(actual, expected) << actual.toString().toStdString() << " / " << expected.toString().toStdString();
    if (expected.typeId() == QMetaType::QString)
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull());
    if (expected.typeId() == QMetaType::QByteArray)
        EXPECT_EQ(actual.toByteArray().isNull(), expected.toByteArray().isNull());
}

TEST(DbStoredRows, EveryKindReadsEveryStorageAsTheDriverGaveIt)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE K (ID LONG PRIMARY KEY, B BIT, I SHORT, L LONG, S SINGLE, D DOUBLE, C CURRENCY, "
               "T DATETIME, X TEXT(20), M MEMO, U)");
    const QVariantList stored{QVariant(), 0, -1, 7, qlonglong(1) << 40, 2.5, -0.125, 1e300, 1234.56785,
                              QString(""), QString("abc"), QString("12"), QString(" 3.5 "), QString("true"),
                              QString("2011-12-31"), QString("2011-12-31 13:45:00"), QString("not a date"),
                              QString::fromUtf8("Z\u00fcrich \u20ac"), QByteArray(""), QByteArray("\x00\xff", 2),
                              QVariant::fromValue(vb::Currency::fromDouble(-0.0001))};
    for (int id = 0; id < stored.size(); ++id) {
        QVariantList row{id};
        for (int c = 1; c < 11; ++c) row << stored[id];
        // Text that is no amount fails the opening itself (below).
        bool amount = true;
        if (stored[id].typeId() == QMetaType::QString) stored[id].toString().toDouble(&amount);
        if (!amount) row[6] = 0;
        cn.Execute("INSERT INTO K VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", row);
    }

    // The table's own fields, and expressions (fields of no kind).
    for (const QString& sql : {QStringLiteral("SELECT * FROM K ORDER BY ID"),
                               QStringLiteral("SELECT ID, L * 2 AS Twice, X || '' AS Joined, U AS Same FROM K ORDER BY ID")}) {
        db::Recordset rs = cn.OpenRecordset(sql);
        QList<db::ColumnType> types;
        for (const QString& name : rs.FieldNames()) types << rs.FieldType(name);
        const QList<QVariantList> expected = driverRows(scratch, cn, sql, types);
        ASSERT_EQ(expected.size(), stored.size());
        ASSERT_EQ(rs.RecordCount(), stored.size());
        for (int row = 0; row < expected.size(); ++row, rs.MoveNext())
            for (int f = 0; f < types.size(); ++f) {
                const QString where = QStringLiteral("%1 row %2 field %3").arg(sql).arg(row).arg(rs.FieldName(f));
                expectSame(rs.value(f), expected[row][f], where);
                // A second read gives the same value (dates come from the connection's conversions).
                expectSame(rs.value(rs.FieldName(f)), expected[row][f], where + " again");
            }
        // Found again by the values read: filtering on the stored cells.
        rs.setFilter("ID = 10");
        EXPECT_EQ(rs.RecordCount(), 1);
    }
    EXPECT_EQ(cn.OpenRecordset("SELECT * FROM K WHERE T = ?", {QDate(2011, 12, 31)}).RecordCount(), 1);
    cn.Execute("UPDATE K SET C = 'abc' WHERE ID = 1");
    EXPECT_THROW(cn.OpenRecordset("SELECT ID, C FROM K"), vb::VBError);
}

// Dates are kept once converted, the last read in a few slots: many distinct texts (more than the slots hold,
// so that texts share slots), some differing in one digit or in their length only, each read twice, every
// one as its own date.
TEST(DbStoredRows, ManyDistinctDatesEachReadAsItsOwn)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE D (ID LONG PRIMARY KEY, T DATETIME)");
    {
        db::Transaction tx(cn);
        for (int id = 0; id < 1500; ++id) {
            const QDate day = QDate(2000, 1, 1).addDays(id);
            // Dates alone, with a time and with a time to the millisecond.
            const QString text = id % 3 == 0 ? day.toString(Qt::ISODate)
                                 : id % 3 == 1 ? day.toString(Qt::ISODate) + QStringLiteral(" 13:45:0%1").arg(id % 10)
                                               : day.toString(Qt::ISODate) + QStringLiteral("T01:02:03.%1").arg(id % 1000, 3, 10, QLatin1Char('0'));
            cn.Execute("INSERT INTO D VALUES (?, ?)", {id, text});
        }
        tx.commit();
    }
    const QString sql = QStringLiteral("SELECT ID, T FROM D ORDER BY ID");
    const QList<QVariantList> expected = driverRows(scratch, cn, sql, {db::ColumnType::Integer32, db::ColumnType::DateTime});
    for (int pass = 0; pass < 2; ++pass) {
        db::Recordset rs = cn.OpenRecordset(sql);
        for (int row = 0; row < expected.size(); ++row, rs.MoveNext()) {
            ASSERT_FALSE(rs.eof());
            ASSERT_EQ(rs.value(1), expected[row][1]) << "pass " << pass << " row " << row;
        }
    }
}

// A text of a date's length finds its slot by the digits where a date has them: texts that share those
// digits (another separator, a day that does not exist, a year the conversion refuses) take turns in one
// slot, and each still reads as its own conversion gives it.
TEST(DbStoredRows, TextsOfADatesLengthSharingASlotReadAsTheirOwn)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE D (ID LONG PRIMARY KEY, T DATETIME)");
    const QStringList texts{"2011-12-31", "2011/12/31", "1911-12-31", "2011-12-31", "abcdefghij", "2011-02-30",
                            "0000-01-01", "2011-13-01", "9999-12-31", "0001-01-01", "2011-1-31 ", "2011-12-31"};
    for (int id = 0; id < texts.size() * 3; ++id) cn.Execute("INSERT INTO D VALUES (?, ?)", {id, texts[id % texts.size()]});
    const QString sql = QStringLiteral("SELECT ID, T FROM D ORDER BY ID");
    const QList<QVariantList> expected = driverRows(scratch, cn, sql, {db::ColumnType::Integer32, db::ColumnType::DateTime});
    db::Recordset rs = cn.OpenRecordset(sql);
    for (int row = 0; row < expected.size(); ++row, rs.MoveNext()) {
        ASSERT_FALSE(rs.eof());
        const QString where = QStringLiteral("row %1 (%2)").arg(row).arg(texts[row % texts.size()]);
        expectSame(rs.value(1), expected[row][1], where);
        expectSame(rs.value(1), expected[row][1], where + " again");
    }
}

// Texts of every length up to past the longest copied in place, each with its own characters at both ends,
// read back as stored, also where a block of kept bytes fills up.
TEST(DbStoredRows, TextsOfEveryShortLengthReadAsStored)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE X (ID LONG PRIMARY KEY, T MEMO)");
    QStringList texts;
    {
        db::Transaction tx(cn);
        for (int id = 0; id < 3000; ++id) {
            const int length = id % 71;
            QString t;
            for (int k = 0; k < length; ++k) t += QChar(u'!' + (id + k * 7) % 90);
            texts << t;
            cn.Execute("INSERT INTO X VALUES (?, ?)", {id, t});
        }
        tx.commit();
    }
    db::Recordset rs = cn.OpenRecordset("SELECT ID, T FROM X ORDER BY ID");
    for (int row = 0; row < texts.size(); ++row, rs.MoveNext()) {
        ASSERT_FALSE(rs.eof());
        ASSERT_EQ(rs.value(1).toString(), texts[row]) << "row " << row;
    }
}

// A row's value is bound as it is wherever the column's kind is said to change nothing of it: that must be
// what the conversion for the kind gives, on both back ends, or a row would be looked for by another value.
TEST(DbStoredRows, AValueBoundAsItIsIsWhatItsKindWouldStore)
{
    const QVariant values[] = {QVariant(), QVariant(QString()), QString(), QStringLiteral("12.5"),
                               QStringLiteral("true"), QStringLiteral("Roof – Süd"), 7, qlonglong(1) << 40,
                               2.5, 0.1f, true, false, QDate(2011, 6, 30),
                               QDateTime(QDate(2011, 6, 30), QTime(13, 5)), QVariant::fromValue(vb::Currency::fromDouble(-0.0001)),
                               QByteArray("\x00\xff", 2)};
    const db::ColumnType kinds[] = {db::ColumnType::Boolean, db::ColumnType::Integer16, db::ColumnType::Integer32,
                                    db::ColumnType::Single,  db::ColumnType::Double,    db::ColumnType::Currency,
                                    db::ColumnType::DateTime, db::ColumnType::Text,     db::ColumnType::Memo,
                                    db::ColumnType::Counter, db::ColumnType::Unknown};
    for (const db::BackEnd backEnd : {db::BackEnd::SQLite, db::BackEnd::MariaDB}) {
        db::ConnectionState s;
        s.backEnd = backEnd;
        for (const QVariant& v : values)
            for (const db::ColumnType kind : kinds) {
                if (db::internal::kindChangesStorage(v, kind)) continue;
                const QVariant asItIs = db::internal::toStorage(s, v), forKind = db::internal::toStorage(s, v, kind);
                EXPECT_EQ(asItIs.metaType(), forKind.metaType()) << v.typeName() << " as " << int(kind);
                EXPECT_EQ(asItIs, forKind) << v.typeName() << " as " << int(kind);
            }
    }
}

// Rows of a recordset without its table's key are found again by the values read from the cells, also
// after one was changed.
TEST(DbStoredRows, RowsWithoutTheirKeyAreFoundByTheirCells)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE N (ID LONG PRIMARY KEY, A LONG, T TEXT(10), C CURRENCY, W DATETIME)");
    for (int i = 0; i < 3; ++i)
        cn.Execute("INSERT INTO N VALUES (?, ?, ?, ?, ?)", {10 + i, i, QString::fromUtf8("r\u00e9%1").arg(i), 1.25 * i, QDate(2012, 1, 1 + i)});
    db::Recordset rs = cn.OpenRecordset("SELECT A, T, C, W FROM N ORDER BY A");
    rs.MoveNext();
    rs.setValue("T", "changed");
    rs.Update();
    rs.setValue("C", 9.5);
    rs.Update();
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(cn.ExecuteScalar("SELECT T FROM N WHERE A = 1").toString(), "changed");
    EXPECT_DOUBLE_EQ(cn.ExecuteScalar("SELECT C FROM N WHERE A = 1").toDouble(), 9.5);
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM N").toInt(), 2);
    // A row with a Null among the values that find it: the same change takes another condition.
    cn.Execute("INSERT INTO N (ID, A, C) VALUES (20, 5, 1)");
    rs = cn.OpenRecordset("SELECT A, T, C, W FROM N ORDER BY A");
    for (; !rs.eof(); rs.MoveNext()) {
        rs.setValue("C", rs.value("C").toDouble() + 100);
        rs.Update();
    }
    EXPECT_DOUBLE_EQ(cn.ExecuteScalar("SELECT SUM(C) FROM N").toDouble(), 100 + 109.5 + 101);
}

} // namespace

namespace {

void fillRows(db::Connection& cn, int rows)
{
    cn.Execute("CREATE TABLE F (ID LONG PRIMARY KEY, Name TEXT(20), Amount CURRENCY, Since DATETIME)");
    db::Transaction tx(cn);
    for (int id = 1; id <= rows; ++id)
        cn.Execute("INSERT INTO F VALUES (?, ?, ?, ?)", {id, QStringLiteral("row %1").arg(id), 0.5 * id, QDate(2010, 1, id % 28 + 1)});
    tx.commit();
}

QList<QVariantList> readThrough(db::Recordset& rs)
{
    QList<QVariantList> out;
    for (; !rs.eof(); rs.MoveNext()) {
        QVariantList row;
        for (const QString& name : rs.FieldNames()) row << rs.value(name);
        out << row;
    }
    return out;
}

} // namespace

// Fields are found by name through a few remembered places: reads in any order, in another spelling, of a
// name two fields share (the first answers), and between writes must each find the field named.
TEST(DbStoredRows, FieldsReadByNameInAnyOrderAreTheFieldsNamed)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    cn.Execute("CREATE TABLE N (ID LONG PRIMARY KEY, A LONG, B LONG, C LONG, D LONG, E LONG, F LONG)");
    for (int id = 1; id <= 3; ++id)
        cn.Execute("INSERT INTO N VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {id, id * 10 + 1, id * 10 + 2, id * 10 + 3, id * 10 + 4, id * 10 + 5, id * 10 + 6});
    db::Recordset rs = cn.OpenRecordset("SELECT N.*, N.C AS A2, N.E AS a FROM N ORDER BY ID");
    const QStringList names = rs.FieldNames();
    const QStringList order{"E", "B", "F", "A", "D", "C", "ID", "A2", "a", "e", "b", "f", "d", "c", "E", "a", "A"};
    for (int round = 0; round < 2; ++round) {
        rs.MoveFirst();
        while (!rs.eof()) {
            for (const QString& name : order) {
                int first = -1;
                for (int i = 0; i < names.size() && first < 0; ++i)
                    if (names[i].compare(name, Qt::CaseInsensitive) == 0) first = i;
                ASSERT_GE(first, 0) << name.toStdString();
                EXPECT_EQ(rs.value(name), rs.value(first)) << name.toStdString();
            }
            // A write between reads: the field written is the one named, and the reads after find theirs.
                        rs.setValue("d", rs.value("B").toInt() + 100);
            EXPECT_EQ(rs.value("F").toInt(), rs.value(6).toInt());
            EXPECT_EQ(rs.value(4).toInt(), rs.value(2).toInt() + 100);
            rs.CancelUpdate();
            rs.MoveNext();
        }
        rs.Requery();
    }
}

// A forward-only read-through loop sees what a static recordset sees, also when the connection writes to
// the same rows during the loop, and a one-row result holds no statement.
TEST(DbForwardOnly, ReadsWhatAStaticRecordsetReads)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    fillRows(cn, 50);
    const QString sql = "SELECT * FROM F WHERE ID > ? ORDER BY ID";
    db::Recordset full = cn.OpenRecordset(sql, {3});
    const QList<QVariantList> expected = readThrough(full);
    ASSERT_EQ(expected.size(), 47);
    db::Recordset forward = cn.OpenRecordset(sql, {3}, db::CursorType::ForwardOnly);
    EXPECT_EQ(readThrough(forward), expected);
    EXPECT_TRUE(forward.eof());
    EXPECT_EQ(cn.OpenRecordset("SELECT * FROM F WHERE ID > 99", {}, db::CursorType::ForwardOnly).eof(), true);

    // Writes during the loop: the rows are those of the moment it opened.
    forward = cn.OpenRecordset(sql, {3}, db::CursorType::ForwardOnly);
    QList<QVariantList> seen;
    for (; !forward.eof(); forward.MoveNext()) {
        if (seen.size() == 2) {
            cn.Execute("UPDATE F SET Name = 'changed' WHERE ID > 10");
            cn.Execute("INSERT INTO F (ID, Name) VALUES (1000, 'late')");
        }
        QVariantList row;
        for (const QString& name : forward.FieldNames()) row << forward.value(name);
        seen << row;
    }
    EXPECT_EQ(seen, expected);

    // Another connection may write once the loop stands on its last row.
    db::Connection other = scratch.open();
    forward = cn.OpenRecordset("SELECT * FROM F WHERE ID <= 2 ORDER BY ID", {}, db::CursorType::ForwardOnly);
    forward.MoveNext();
    EXPECT_EQ(forward.value("ID").toInt(), 2);
    other.setConnectionTimeout(1);
    EXPECT_EQ(other.Execute("UPDATE F SET Name = 'other' WHERE ID = 1"), 1);
}

// Any other use of a forward-only recordset reads the rest of its rows and goes on as a static one: moving
// back, counting, bookmarks, finding, changing rows, a transaction, closing the connection.
TEST(DbForwardOnly, FallsBackWhenTheCallerDoesMore)
{
    testing_support::SqliteScratch scratch;
    db::Connection cn = scratch.open();
    fillRows(cn, 20);
    const QString sql = "SELECT * FROM F ORDER BY ID";
    db::Recordset rs = cn.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    rs.MoveNext();
    rs.MoveNext();
    rs.MovePrevious();
    EXPECT_EQ(rs.value("ID").toInt(), 2);
    EXPECT_EQ(rs.RecordCount(), 20);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    const QVariant mark = rs.Bookmark();
    rs.MoveLast();
    EXPECT_EQ(rs.value("ID").toInt(), 20);
    rs.setBookmark(mark);
    EXPECT_EQ(rs.value("Name").toString(), "row 2");
    EXPECT_TRUE(rs.Find("Name = 'row 7'"));
    rs.setValue("Name", "seven");
    rs.Update();
    EXPECT_EQ(cn.ExecuteScalar("SELECT Name FROM F WHERE ID = 7").toString(), "seven");
    rs.MoveFirst();
    EXPECT_EQ(rs.value("ID").toInt(), 1);

    // A loop that counts first, and one that starts over after EOF.
    db::Recordset counted = cn.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    EXPECT_EQ(counted.RecordCount(), 20);
    EXPECT_EQ(readThrough(counted).size(), 20);
    counted.MoveFirst();
    EXPECT_EQ(readThrough(counted).size(), 20);

    // A transaction, DDL and closing the connection while a loop is at its start.
    db::Recordset a = cn.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    cn.BeginTrans();
    cn.Execute("DELETE FROM F WHERE ID > 5");
    cn.CommitTrans();
    EXPECT_EQ(readThrough(a).size(), 20);
    db::Recordset b = cn.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    cn.Execute("DROP TABLE F");
    EXPECT_EQ(readThrough(b).size(), 5);
    fillRows(cn, 12);
    db::Recordset c = cn.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    cn.Close();
    EXPECT_EQ(readThrough(c).size(), 12);
}
