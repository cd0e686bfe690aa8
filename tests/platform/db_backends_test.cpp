// Statement and recordset cases run on both back ends: a real SQLite file and the test MariaDB server.
#include "support/DbScratch.h"

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using db::Connection;
using db::Recordset;
using testing_support::errorOf;

namespace {

enum class Back { SQLite, MariaDB };
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages; without it an enum class value shows as raw bytes or a bare number.
void PrintTo(Back b, std::ostream* os) { *os << (b == Back::SQLite ? "SQLite" : "MariaDB"); }

// Gives the readable suffix of each test name, as in Db/BackEnds.ExecuteAndReadBack/SQLite.
// GoogleTest needs these suffixes to be unique and made of letters, digits or underscores.
std::string backName(const ::testing::TestParamInfo<Back>& info)
{
    return info.param == Back::SQLite ? "SQLite" : "MariaDB";
}

// GoogleTest builds a new fixture object for each test and back end, so SetUp runs anew each time.
// The tests create tables under fixed names without dropping leftovers first, so they rely on
// starting with an empty database.
class BackEnds : public ::testing::TestWithParam<Back> {
protected:
    void SetUp() override
    {
        if (GetParam() == Back::SQLite) {
            sqlite = std::make_unique<testing_support::SqliteScratch>();
            cs = sqlite->connectionString();
        } else {
            maria = std::make_unique<testing_support::MariaDbScratch>();
            // A failed ASSERT returns from SetUp and the test body is skipped, but TearDown still
            // runs. cn has not been given a connection by then, hence the isNothing() check there.
            ASSERT_TRUE(maria->ok());
            cs = maria->connectionString();
        }
        cn = Connection(cs);
    }
    void TearDown() override
    {
        if (!cn.isNothing()) cn.Close();
    }

    // A per-year component table with the kinds the system uses; one row has Nulls.
    void makeComponents()
    {
        // The key is the pair (AssociationID, Sequence), so the rows below are (0, 1), (0, 2) and
        // (1, 1). The table name starts with a digit: it is bracketed here and bare in the INSERT,
        // so both spellings have to work.
        cn.Execute("CREATE TABLE [2011ReserveStudy] (AssociationID INTEGER, Sequence INTEGER2, Component TEXT(50), "
                   "EstReplacementCost CURRENCY, LastUpdate DATETIME, IsActive BIT, Rate SINGLE, "
                   "CONSTRAINT PrimaryKey PRIMARY KEY (AssociationID, Sequence))");
        const QString ins = "INSERT INTO 2011ReserveStudy (AssociationID, Sequence, Component, EstReplacementCost, "
                            "LastUpdate, IsActive, Rate) VALUES (?, ?, ?, ?, ?, ?, ?)";
        // Other tests count on these figures: 12345.67 + 800.5 = 13146.17, and one date on each
        // side of 1 January 2012. This row binds a plain date and the next a date with a time,
        // both into a DATETIME column.
        cn.Execute(ins, {0, 1, "Roof", 12345.67, QDate(2011, 12, 31), true, 0.03f});
        cn.Execute(ins, {0, 2, "Pool", 800.5, QDateTime(QDate(2012, 3, 5), QTime(14, 30, 0)), false, 0.1f});
        // Null in four columns, but IsActive is true, so two of the three rows are active.
        cn.Execute(ins, {1, 1, QVariant(), QVariant(), QVariant(), true, QVariant()});
    }

    // Members are destroyed in reverse order, so cn goes before the scratch database it is
    // connected to. Keep cn declared last.
    std::unique_ptr<testing_support::SqliteScratch> sqlite;
    std::unique_ptr<testing_support::MariaDbScratch> maria;
    // Kept after SetUp so that a test can open further connections to the same database.
    QString cs;
    Connection cn;
};

INSTANTIATE_TEST_SUITE_P(Db, BackEnds, ::testing::Values(Back::SQLite, Back::MariaDB), backName);

TEST_P(BackEnds, ExecuteAndReadBack)
{
    cn.Execute("CREATE TABLE Units (ID INTEGER, UnitName TEXT(50), CONSTRAINT PrimaryKey PRIMARY KEY (ID))");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cn.Execute("INSERT INTO Units (ID, UnitName) VALUES (?, ?)", {i, QStringList{"Day", "week", "Month", "year"}[i]}), 1);
    Recordset rs = cn.OpenRecordset("SELECT ID, UnitName FROM Units ORDER BY UnitName");
    QStringList names;
    // The field is asked for as "unitname" though the column is UnitName: field names ignore case.
    for (; !rs.eof(); rs.MoveNext()) names << rs.value("unitname").toString();
    // Text sorts without regard to case, as in Jet.
    EXPECT_EQ(names, (QStringList{"Day", "Month", "week", "year"}));
    // The loop has left the recordset at EOF, and the count still covers the whole set.
    EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_P(BackEnds, JetConstructsTranslate)
{
    makeComponents();
    // The stored text is It's & [x] True. It holds an operator, brackets and a keyword that the
    // translation must leave alone inside a literal. IsActive is left out, and the row must match
    // neither True nor False below.
    cn.Execute("INSERT INTO [2011ReserveStudy] (AssociationID, Sequence, Component) VALUES (2, 9, 'It''s & [x] True')");
    struct Case { const char* sql; QVariant expected; };
    // Expected values follow from four rows: the three of makeComponents() and (2, 9). For example
    // MAX(Sequence) + 1 is 9 + 1 = 10, and IsActive = FALSE finds Pool alone. Dates between #
    // signs are month/day/year. Joining with & treats Null as empty text, so 'a' & Null & 'b'
    // gives "ab".
    const Case cases[] = {
        {"SELECT COUNT(*) FROM 2011ReserveStudy", 4},
        {"SELECT COUNT(*) FROM [2011ReserveStudy] WHERE LastUpdate = #12/31/2011#", 1},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE LastUpdate > #1/1/2012#", 1},
        {"SELECT Component & ' (' & Sequence & ')' FROM 2011ReserveStudy WHERE Sequence = 1 AND AssociationID = 0", "Roof (1)"},
        {"SELECT 'a' & Component & 'b' AS X FROM 2011ReserveStudy WHERE AssociationID = 1", "ab"},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE IsActive = True", 2},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE IsActive = FALSE", 1},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE IsNull(Component)", 1},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE NOT ISNULL(EstReplacementCost)", 2},
        {"SELECT IIf(Sequence > 1, 'later', 'first') FROM 2011ReserveStudy WHERE Component = 'Pool'", "later"},
        {"SELECT Nz(Component, '-') FROM 2011ReserveStudy WHERE AssociationID = 1", "-"},
        {"SELECT TOP 1 Component FROM 2011ReserveStudy ORDER BY EstReplacementCost DESC", "Roof"},
        {"SELECT DISTINCTROW COUNT(*) FROM 2011ReserveStudy WHERE AssociationID = 0", 2},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE Component = 'ROOF'", 1},
        {"SELECT COUNT(*) FROM 2011ReserveStudy WHERE Component LIKE 'p%'", 1},
        {"SELECT Sequence FROM 2011ReserveStudy WHERE Component = 'It''s & [x] True'", 9},
        {"SELECT Sequence FROM 2011ReserveStudy WHERE Component = \"It's & [x] True\"", 9},
        {"SELECT MAX(Sequence) + 1 AS MaxID FROM 2011ReserveStudy;", 10},
        {"SELECT Year(LastUpdate) FROM 2011ReserveStudy WHERE Component = 'Roof'", 2011},
        {"SELECT UCase(Component) FROM [2011ReserveStudy] AS SEQ WHERE SEQ.Sequence = 2", "POOL"},
        {"SELECT COUNT(*) FROM 2011reservestudy", 4}, // table names ignore case, as in Jet
    };
    for (const Case& c : cases) {
        QVariant got;
        // A statement that raises an error is reported with its SQL and the loop goes on, so one
        // bad translation does not hide the cases after it.
        try {
            got = cn.ExecuteScalar(c.sql);
        } catch (const vb::VBError& e) {
            ADD_FAILURE() << c.sql << ": " << e.description().toStdString();
            continue;
        }
        // Compared as text, because the back ends may return a number in different variant types;
        // a count of 4 matches whether it arrives as a 32-bit or a 64-bit integer.
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.sql;
    }
    // Jet's DELETE * form, with a bound parameter. Roof and Pool belong to association 0, so two
    // rows go.
    EXPECT_EQ(cn.Execute("DELETE * FROM 2011ReserveStudy WHERE AssociationID = ?", {0}), 2);
    cn.Execute("DROP Table [2011ReserveStudy]");
    EXPECT_FALSE(cn.catalog().hasTable("2011ReserveStudy"));
}

TEST_P(BackEnds, SelectIntoCreatesThenCopies)
{
    makeComponents();
    // The result is the number of rows copied, not a result set. The parameter sits in the WHERE
    // of a statement that also creates a table, so it has to reach the copying step.
    EXPECT_EQ(cn.Execute("SELECT AssociationID, Component, EstReplacementCost, LastUpdate, Rate INTO 2012ReserveStudy "
                         "FROM 2011ReserveStudy WHERE AssociationID = ?", {0}), 2);
    const auto cols = cn.catalog().Columns("2012ReserveStudy");
    // ASSERT rather than EXPECT, since the lines below index up to cols[4].
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(cols[2].type, db::ColumnType::Currency);
    EXPECT_EQ(cols[3].type, db::ColumnType::DateTime);
    EXPECT_EQ(cols[4].type, db::ColumnType::Single);
    EXPECT_TRUE(cn.catalog().PrimaryKey("2012ReserveStudy").isEmpty()); // a copy has no key
    QString text;
    EXPECT_EQ(errorOf([&] { cn.Execute("SELECT * INTO 2012ReserveStudy FROM 2011ReserveStudy"); }, &text), db::errTableExists);
    EXPECT_TRUE(text.contains("already exists")) << text.toStdString();
    // Still 12345.67 + 800.5, so the refused second SELECT INTO added nothing to the existing
    // table.
    EXPECT_EQ(cn.ExecuteScalar("SELECT SUM(EstReplacementCost) FROM 2012ReserveStudy").toDouble(), 13146.17);
}

TEST_P(BackEnds, MoneyIsExactAndDividesAsMoney)
{
    cn.Execute("CREATE TABLE ReserveOutput (ID LONG, Units INTEGER2, Year1 CURRENCY)");
    // 0.1 has no exact binary form, so adding it up as floating point can drift; as money, thirty
    // times 0.1 is exactly 3. These rows have IDs 0 to 29, which the ID < 100 condition keeps
    // apart from row 100.
    for (int i = 0; i < 30; ++i) cn.Execute("INSERT INTO ReserveOutput (ID, Units, Year1) VALUES (?, 10, ?)", {i, 0.1});
    cn.Execute("INSERT INTO ReserveOutput (ID, Units, Year1) VALUES (100, 12, 1000)");
    Recordset sum = cn.OpenRecordset("SELECT SUM(Year1) AS Total FROM ReserveOutput WHERE ID < 100");
    EXPECT_EQ(sum.currency("Total"), vb::Currency(3));
    // Money divides as a number, never as integers: 1000 / 12 / 12.
    Recordset div = cn.OpenRecordset("SELECT [Year1]/[Units]/12 AS MonthlyDues1 FROM ReserveOutput WHERE ID = 100");
    // 1000 / 12 / 12 is about 6.944. Integer division would give 83 and then 6, far outside the
    // tolerance.
    EXPECT_NEAR(div.value("MonthlyDues1").toDouble(), 1000.0 / 12 / 12, 1e-9);
    // Stored money rounds to four places and reads back exactly.
    Recordset rs = cn.OpenRecordset("SELECT * FROM ReserveOutput WHERE ID = 100");
    // 123456.78125 is exact in binary and lies halfway between .7812 and .7813. The expected .7812
    // shows that a tie goes to the even digit; rounding halves up would give .7813.
    rs.setValue("Year1", 123456.78125);
    rs.Update();
    // Read through a new recordset, so the value comes from the table and not from what rs still
    // holds.
    EXPECT_EQ(cn.OpenRecordset("SELECT Year1 FROM ReserveOutput WHERE ID = 100").currency("Year1"),
              vb::Currency::fromString("123456.7812"));
    EXPECT_EQ(db::ColumnType::Currency, rs.FieldType("Year1"));
}

TEST_P(BackEnds, KindsReadBackAsStored)
{
    makeComponents();
    Recordset rs = cn.OpenRecordset("SELECT * FROM 2011ReserveStudy ORDER BY AssociationID, Sequence");
    // A SINGLE comes back as a float, which makes the exact comparison with 0.03f valid; 0.03f
    // widened to double is not equal to 0.03.
    EXPECT_EQ(rs.value("Rate").typeId(), QMetaType::Float);
    EXPECT_EQ(rs.value("Rate").toFloat(), 0.03f);
    EXPECT_EQ(rs.value("IsActive"), QVariant(true));
    // A date stored without a time reads back as midnight of that day.
    EXPECT_EQ(rs.value("LastUpdate").toDateTime(), QDateTime(QDate(2011, 12, 31), QTime(0, 0)));
    EXPECT_EQ(rs.value("Sequence").typeId(), QMetaType::Int);
    rs.MoveNext();
    EXPECT_EQ(rs.value("LastUpdate").toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(14, 30)));
    EXPECT_EQ(rs.value("IsActive"), QVariant(false));
    // Booleans are stored as -1.
    EXPECT_EQ(cn.ExecuteScalar("SELECT IsActive + 0 FROM 2011ReserveStudy WHERE Component = 'Roof'").toInt(), -1);
    rs.MoveNext();
    for (const char* f : {"Component", "EstReplacementCost", "LastUpdate", "Rate"}) EXPECT_TRUE(rs.isNull(f)) << f;
    // Reading Null as money raises an error instead of giving zero, so callers must test isNull()
    // first.
    EXPECT_EQ(errorOf([&] { rs.currency("EstReplacementCost"); }), db::errInvalidUseOfNull);
    EXPECT_EQ(errorOf([&] { rs.value("NoSuchField"); }), db::errItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.value(99); }), db::errItemNotFound);
    EXPECT_EQ(rs.value(2), rs.value("component"));
}

TEST_P(BackEnds, NavigationBookmarksFindAndFilter)
{
    makeComponents();
    Recordset rs = cn.OpenRecordset("SELECT * FROM 2011ReserveStudy ORDER BY AssociationID, Sequence");
    EXPECT_EQ(rs.RecordCount(), 3);
    // Positions count from 1.
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    // The first MovePrevious goes from row 1 to BOF without an error; the second, with nowhere
    // left to go, raises it. MoveNext behaves the same way at EOF below.
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); rs.MovePrevious(); }), db::errNoCurrentRecord);
    EXPECT_TRUE(rs.bof());
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    // Marks the row (1, 1), third in this order. Its cost is Null, which the filter check further
    // down depends on.
    const QVariant last = rs.Bookmark();
    rs.MoveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), db::errNoCurrentRecord);
    rs.MoveFirst();
    rs.setBookmark(last);
    EXPECT_EQ(rs.value("AssociationID").toInt(), 1);

    rs.MoveFirst();
    // The search includes the current row. Criteria for Find use Jet's * wildcard, while the LIKE
    // statements sent to the database use %.
    EXPECT_TRUE(rs.Find("Component LIKE 'P*'"));
    EXPECT_EQ(rs.value("Component").toString(), "Pool");
    // The current row is Pool, at position 2. Skipping one starts the search at row 3, so Roof at
    // row 1 is not met and the recordset ends at EOF.
    EXPECT_FALSE(rs.Find("Component = 'Roof'", 1)); // searched on from the row after
    EXPECT_TRUE(rs.eof());
    rs.MoveLast();
    // The failed search left no current row, so MoveLast supplies a starting point. Going backward
    // from row 3, the match ignores case and stops at row 1.
    EXPECT_TRUE(rs.Find("Component = 'roof'", 0, db::SearchDirection::Backward));
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MoveFirst();
    EXPECT_TRUE(rs.Find("Component IS NULL"));
    EXPECT_EQ(rs.value("AssociationID").toInt(), 1);
    rs.MoveFirst();
    // Roof's date, 31 December 2011, is too early and Pool's, 5 March 2012, is the first to match.
    EXPECT_TRUE(rs.Find("LastUpdate >= #1/1/2012#"));
    EXPECT_EQ(rs.value("Sequence").toInt(), 2);

    // Roof passes through IsActive and Pool through its Rate of 0.1, so both sides of the OR are
    // needed to reach 2.
    rs.setFilter("AssociationID = 0 AND (IsActive = True OR Rate > 0.05)");
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.setFilter("EstReplacementCost > 1000");
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(last); }), db::errNoCurrentRecord); // filtered out
    rs.setFilter("");
    EXPECT_EQ(rs.RecordCount(), 3);
    // An unknown field is reported when the filter is set, not later when rows are read.
    EXPECT_EQ(errorOf([&] { rs.setFilter("NoSuchField = 1"); }), db::errItemNotFound);
}

TEST_P(BackEnds, AddEditDeleteAndDuplicateKey)
{
    makeComponents();
    Recordset rs = cn.OpenRecordset("SELECT * FROM 2011ReserveStudy WHERE AssociationID = ? ORDER BY Sequence", {0});
    // The edits below need an updatable recordset, so the test stops here if it is not.
    ASSERT_TRUE(rs.updatable());
    rs.AddNew();
    rs.setValue("AssociationID", 0);
    rs.setValue("Sequence", 3);
    rs.setValue("Component", "Paint");
    rs.setValue("EstReplacementCost", vb::Currency::fromString("99.9999").toDouble());
    rs.Update();
    EXPECT_EQ(rs.value("Component").toString(), "Paint"); // the added row is current
    EXPECT_EQ(rs.RecordCount(), 3);

    // Back on Roof. Setting a value on a stored row starts the edit by itself; only a new row
    // needs AddNew first.
    rs.MoveFirst();
    rs.setValue("Component", "Roof (flat)");
    rs.Update();
    EXPECT_EQ(cn.ExecuteScalar("SELECT Component FROM 2011ReserveStudy WHERE AssociationID = 0 AND Sequence = 1").toString(),
              "Roof (flat)");

    rs.AddNew();
    rs.setValue("AssociationID", 0);
    rs.setValue("Sequence", 1);
    QString text;
    // The key (0, 1) already belongs to Roof. The clash appears at Update, when the row is
    // written, not while its values are being set.
    EXPECT_EQ(errorOf([&] { rs.Update(); }, &text), db::errDuplicateKey);
    EXPECT_TRUE(text.contains("duplicate values", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(rs.editMode(), db::EditMode::Add); // the pending row stays until cancelled
    // Discards the pending row, so that the moves and the Delete below work on stored rows.
    rs.CancelUpdate();
    EXPECT_EQ(errorOf([&] { cn.Execute("INSERT INTO 2011ReserveStudy (AssociationID, Sequence) VALUES (0, 2)"); }),
              db::errDuplicateKey);

    // Deleting the last row leaves it current until a move; the move ends at EOF.
    rs.MoveLast();
    // The last row is Paint, Sequence 3, added above; with it gone, MoveLast lands on Sequence 2.
    rs.Delete();
    rs.MoveNext();
    EXPECT_TRUE(rs.eof());
    rs.MoveLast();
    EXPECT_EQ(rs.value("Sequence").toInt(), 2);
    EXPECT_EQ(rs.RecordCount(), 2);
    // Reads the rows again from the database, which shows that the deletion reached the table. The
    // bound 0 must be applied again too: the whole table holds three rows, association 0 only two.
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 2);

    // Text longer than its column is refused on every back end.
    EXPECT_EQ(errorOf([&] { cn.Execute("UPDATE 2011ReserveStudy SET Component = ?", {QString(51, 'x')}); }), 3163);

    // A count stands for no single stored row, so the recordset is read-only, and the refusal
    // comes at setValue rather than at Update.
    Recordset ro = cn.OpenRecordset("SELECT COUNT(*) AS N FROM 2011ReserveStudy");
    EXPECT_FALSE(ro.updatable());
    EXPECT_EQ(errorOf([&] { ro.setValue("N", 1); }), 3027);
}

TEST_P(BackEnds, KeylessTableChangesOneRowAtATime)
{
    // Per-year tables made by copying have no key; identical rows must still change one at a time.
    cn.Execute("CREATE TABLE [2012ExpenseItems] (AssociationID INTEGER, ExpenseItem TEXT(50), ExpenseAmount CURRENCY)");
    // With the row after them these make three rows of 10. Two are identical in every column, so
    // no condition on their values can tell them apart.
    for (int i = 0; i < 2; ++i) cn.Execute("INSERT INTO 2012ExpenseItems VALUES (7, 'Water', 10)");
    cn.Execute("INSERT INTO 2012ExpenseItems VALUES (7, 'WATER', 10)");
    Recordset rs = cn.OpenRecordset("SELECT * FROM 2012ExpenseItems ORDER BY ExpenseItem");
    ASSERT_TRUE(rs.updatable());
    ASSERT_TRUE(rs.Find("ExpenseItem = 'Water'"));
    rs.setValue("ExpenseAmount", 25);
    rs.Update();
    // One row changed: 25 + 10 + 10 = 45. Changing both identical rows would give 60.
    EXPECT_EQ(cn.ExecuteScalar("SELECT SUM(ExpenseAmount) FROM 2012ExpenseItems").toDouble(), 45.0);
    // Deletes the row just edited, so it must be found by its new amount of 25. The sum left is
    // then 20; removing one of the unedited rows would leave 35.
    rs.Delete();
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM 2012ExpenseItems").toInt(), 2);
    EXPECT_EQ(cn.ExecuteScalar("SELECT SUM(ExpenseAmount) FROM 2012ExpenseItems").toDouble(), 20.0);
}

TEST_P(BackEnds, CatalogRenameAddColumnKeysAndIndexes)
{
    // This one Catalog is used to the end of the test, while cn also changes the tables by SQL;
    // its answers must keep up with both.
    db::Catalog cat = cn.catalog();
    db::TableDef t;
    t.name = "ReserveOutput";
    t.columns = {{"Type", db::ColumnType::Integer16}, {"ID", db::ColumnType::Integer32},
                 {"Name", db::ColumnType::Text, 40}, {"Year1", db::ColumnType::Currency}};
    // The two flags are primary and unique. The order of the key's columns matters: PrimaryKey()
    // is expected to return Type before ID.
    t.indexes = {{"PrimaryKey", {"Type", "ID"}, true, true}, {"idxName", {"Name"}, false, true}};
    cat.CreateTable(t);
    EXPECT_EQ(errorOf([&] { cat.CreateTable(t); }), db::errTableExists);
    EXPECT_EQ(cat.PrimaryKey("ReserveOutput"), (QStringList{"Type", "ID"}));
    EXPECT_TRUE(cat.PrimaryKey("reserveoutput").isEmpty()); // exact names only
    const auto idx = cat.Indexes("ReserveOutput");
    ASSERT_EQ(idx.size(), 2);
    EXPECT_EQ(idx[0].name, "PrimaryKey");
    EXPECT_EQ(idx[1].name, "idxName");
    EXPECT_TRUE(idx[1].unique);
    EXPECT_EQ(cat.Columns("ReserveOutput")[2].size, 40);
    // This row exists before any column is added, so the checks below can compare an old row with
    // a new one.
    cn.Execute("INSERT INTO ReserveOutput (Type, ID, Name, Year1) VALUES (1, 1, 'a', 5)");

    cat.RenameTable("ReserveOutput", "ReserveOutputOld");
    EXPECT_EQ(errorOf([&] { cn.OpenRecordset("ReserveOutput"); }), db::errInputTableNotFound);
    EXPECT_EQ(cat.PrimaryKey("ReserveOutputOld"), (QStringList{"Type", "ID"}));

    // The upgrade's statements, in their Jet form.
    QString text;
    // The table exists but the column does not. Jet takes an unknown name in a query for a
    // parameter without a value, hence this error instead of one about a missing field.
    EXPECT_EQ(errorOf([&] { cn.OpenRecordset("SELECT AssociationID FROM [ReserveOutputOld]"); }, &text), db::errNoValueGiven);
    EXPECT_TRUE(text.contains("no value given", Qt::CaseInsensitive)) << text.toStdString();
    cn.Execute("ALTER TABLE [ReserveOutputOld] ADD AssociationID INTEGER");
    cn.Execute("ALTER TABLE [ReserveOutputOld] ALTER COLUMN AssociationID  SET DEFAULT 0");
    // One statement adds three columns, with the word COLUMN that the first ALTER left out.
    cn.Execute("ALTER TABLE [ReserveOutputOld] ADD COLUMN Picture TEXT(255), Rate SINGLE, [Units] INTEGER2");
    cn.Execute("INSERT INTO ReserveOutputOld (Type, ID) VALUES (2, 1)");
    // The default set above applies to rows inserted afterwards: (2, 1) gets 0, while the older
    // (1, 1) keeps its Null.
    EXPECT_EQ(cn.ExecuteScalar("SELECT AssociationID FROM ReserveOutputOld WHERE Type = 2").toInt(), 0);
    EXPECT_TRUE(cn.ExecuteScalar("SELECT AssociationID FROM ReserveOutputOld WHERE Type = 1").isNull());
    EXPECT_EQ(cat.PrimaryKey("ReserveOutputOld"), (QStringList{"Type", "ID"})); // the rebuild keeps the key
    EXPECT_EQ(errorOf([&] { cn.Execute("ALTER TABLE ReserveOutputOld ADD Rate SINGLE"); }, &text), 3191);
    EXPECT_TRUE(text.contains("already exists")) << text.toStdString();

    // Here the default is part of the new column, so rows already in the table get it too: both
    // count as 0, unlike the two-step ALTER above.
    cat.AddColumn("ReserveOutputOld", {"MonthlyDues", db::ColumnType::Currency, 0, false, 0});
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM ReserveOutputOld WHERE MonthlyDues = 0").toInt(), 2);
    // hasColumn() ignores case in both names, whereas PrimaryKey() needs the exact table name.
    EXPECT_TRUE(cat.hasColumn("reserveoutputold", "monthlydues"));
    EXPECT_EQ(errorOf([&] { cn.Execute("DROP Table ReserveOutput"); }, &text), db::errTableDoesNotExist);
    EXPECT_TRUE(text.contains("does not exist")) << text.toStdString();
}

TEST_P(BackEnds, TransactionsRollBackOnError)
{
    cn.Execute("CREATE TABLE T (A LONG, CONSTRAINT PrimaryKey PRIMARY KEY (A))");
    try {
        // The second INSERT throws while tx is in scope, and its destructor undoes the first as
        // well; the count of 0 and the level of 0 below check this.
        db::Transaction tx(cn);
        cn.Execute("INSERT INTO T VALUES (1)");
        cn.Execute("INSERT INTO T VALUES (1)"); // duplicate: the error leaves the scope
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), db::errDuplicateKey);
    }
    EXPECT_EQ(cn.ExecuteScalar("SELECT COUNT(*) FROM T").toInt(), 0);
    EXPECT_EQ(cn.TransactionLevel(), 0);
    {
        // No commit() is called: leaving the scope without an exception keeps the work, as the
        // second connection confirms below.
        db::Transaction tx(cn);
        cn.Execute("INSERT INTO T VALUES (2)");
        cn.BeginTrans(); // nested: only its own work is undone
        cn.Execute("INSERT INTO T VALUES (3)");
        // Undoes the insert of 3 alone, so the sum is 2. Keeping it would give 5.
        cn.RollbackTrans();
    }
    EXPECT_EQ(cn.ExecuteScalar("SELECT SUM(A) FROM T").toInt(), 2);
    Connection other(cs);
    // cn would see its own uncommitted rows, so only another connection can show that the work was
    // committed.
    EXPECT_EQ(other.ExecuteScalar("SELECT COUNT(*) FROM T").toInt(), 1); // committed for everyone
}

TEST_P(BackEnds, PrivateTablesBelongToTheirConnection)
{
    // Generated tables made private: two copies sharing a database each see their own projection.
    cn.Execute("CREATE TABLE ReserveOutput (Type INTEGER2, ID LONG, Year1 CURRENCY)"); // an old shared one
    Connection second(cs);
    db::TableDef t;
    t.name = "ReserveOutput";
    t.columns = {{"Type", db::ColumnType::Integer16}, {"ID", db::ColumnType::Integer32}, {"Year1", db::ColumnType::Currency}};
    t.indexes = {{"PrimaryKey", {"Type", "ID"}, true, true}};
    // The second argument makes the table private to the connection. It may share its name with
    // the existing shared table, which it then hides from this connection.
    cn.catalog().CreateTable(t, true);
    second.catalog().CreateTable(t, true);
    // Both connections insert the key (1, 1) without a clash, since each writes to its own table.
    cn.Execute("INSERT INTO ReserveOutput (Type, ID, Year1) VALUES (1, 1, 100)");
    second.Execute("INSERT INTO ReserveOutput (Type, ID, Year1) VALUES (1, 1, 200)");
    Recordset mine = cn.OpenRecordset("SELECT Year1 FROM ReserveOutput WHERE Type = 1");
    EXPECT_EQ(mine.RecordCount(), 1);
    EXPECT_EQ(mine.currency("Year1"), vb::Currency(100));
    EXPECT_EQ(second.OpenRecordset("ReserveOutput").currency("Year1"), vb::Currency(200));
    // The shared table was created without a key, so this answer can only describe the private
    // one.
    EXPECT_EQ(cn.catalog().PrimaryKey("ReserveOutput"), (QStringList{"Type", "ID"}));
    // Updates through a recordset reach the private table.
    mine = cn.OpenRecordset("ReserveOutput");
    mine.setValue("Year1", 150);
    mine.Update();
    EXPECT_EQ(cn.ExecuteScalar("SELECT Year1 FROM ReserveOutput").toDouble(), 150.0);
    cn.Execute("DROP Table ReserveOutput"); // the private one goes first
    // With the private table gone the name means the shared one again, which is still empty
    // because the inserts went to the private tables.
    EXPECT_TRUE(cn.ExecuteScalar("SELECT COUNT(*) FROM ReserveOutput").toInt() == 0);
    EXPECT_EQ(second.ExecuteScalar("SELECT Year1 FROM ReserveOutput").toDouble(), 200.0);
}

TEST_P(BackEnds, TablesMadeByAnotherConnectionAreSeen)
{
    Connection other(cs);
    EXPECT_FALSE(other.catalog().hasTable("INIFile")); // the other connection has read the names now
    cn.Execute("CREATE TABLE INIFile (ProgramName TEXT(50), LastAssociationID LONG)");
    cn.Execute("INSERT INTO INIFile VALUES ('ReserveStudy', 0)");
    EXPECT_TRUE(other.catalog().hasTable("inifile"));
    // A third spelling of the name. Being updatable without a key, the recordset must have
    // recognised a table that this connection did not create.
    Recordset rs = other.OpenRecordset("SELECT LastAssociationID FROM INIFILE");
    ASSERT_TRUE(rs.updatable());
    rs.setValue("LastAssociationID", 4);
    rs.Update();
    EXPECT_EQ(cn.ExecuteScalar("SELECT LastAssociationID FROM INIFile").toInt(), 4);
}

TEST_P(BackEnds, TableHeldByAnotherConnectionIsAlreadyInUse)
{
    cn.Execute("CREATE TABLE FundingDetail (A LONG)");
    cn.Execute("INSERT INTO FundingDetail VALUES (1)");
    Connection holder = Connection::New();
    // Set before Open, so the connection starts with it. The short time-out matters for dropper
    // below: its DROP is meant to give up soon instead of waiting for the holder.
    holder.setConnectionTimeout(1);
    holder.Open(cs);
    holder.BeginTrans();
    // The update stays uncommitted, so holder keeps its lock on the table until RollbackTrans.
    holder.Execute("UPDATE FundingDetail SET A = 2");
    Connection dropper = Connection::New();
    dropper.setConnectionTimeout(1);
    dropper.Open(cs);
    QString text;
    EXPECT_EQ(errorOf([&] { dropper.Execute("DROP Table FundingDetail"); }, &text), db::errTableInUse);
    EXPECT_TRUE(text.contains("already in use")) << text.toStdString();
    holder.RollbackTrans();
    // The same connection tries again: the refusal must leave it usable, and an error here would
    // fail the test.
    dropper.Execute("DROP Table FundingDetail");
}

} // namespace
