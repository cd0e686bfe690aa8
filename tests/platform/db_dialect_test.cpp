// Jet SQL as each back end receives it, and the in-memory criteria of Find and Filter.
#include "support/DbScratch.h"

#include "platform/db/Criteria.h"
#include "platform/db/Errors.h"
#include "platform/db/Dialect.h"
#include "platform/db/JetStatements.h"
#include "platform/vb/VBError.h"

#include <gtest/gtest.h>

namespace {

// Each row holds one Jet statement and the exact text two dialects must make of it. Whole strings
// are compared, so spacing, added parentheses and the dropped trailing semicolon count as much as
// the keywords.
TEST(DbDialect, TranslatesJetFormsOutsideLiterals)
{
    struct Case { const char* jet; const char* sqlite; const char* mariadb; };
    // Rules the rows pin: quoted text passes untouched, so the brackets, & and True inside 'It''s
    // [x] & True' survive. A Null operand of & counts as empty text, through COALESCE in SQLite
    // and through CONCAT_WS, which skips Nulls, in MariaDB. True becomes -1, not 1. TOP 5 moves
    // behind ORDER BY as LIMIT 5. A name starting with a digit is quoted for both, but Interval
    // only for MariaDB, where it is a keyword.
    const Case cases[] = {
        {"SELECT * FROM 2011ReserveStudy", "SELECT * FROM \"2011ReserveStudy\"", "SELECT * FROM `2011ReserveStudy`"},
        {"SELECT [Year], [FundingDetail].[ID] FROM FundingDetail", "SELECT \"Year\", \"FundingDetail\".\"ID\" FROM FundingDetail",
         "SELECT `Year`, `FundingDetail`.`ID` FROM FundingDetail"},
        {"SELECT 'It''s [x] & True' & Name FROM T", "SELECT (COALESCE('It''s [x] & True','') || COALESCE(Name,'')) FROM T",
         "SELECT CONCAT_WS('', 'It''s [x] & True', Name) FROM T"},
        {"SELECT a & ' - ' & b AS N FROM T WHERE c = 1", "SELECT (COALESCE(a,'') || COALESCE(' - ','') || COALESCE(b,'')) AS N FROM T WHERE c = 1",
         "SELECT CONCAT_WS('', a, ' - ', b) AS N FROM T WHERE c = 1"},
        {"WHERE IsActive = True AND x <> FALSE", "WHERE IsActive = -1 AND x <> 0", "WHERE IsActive = -1 AND x <> 0"},
        {"WHERE D = #03/05/2009# OR D > #12/31/2011 2:30:00 PM#", "WHERE D = '2009-03-05' OR D > '2011-12-31 14:30:00'",
         "WHERE D = '2009-03-05' OR D > '2011-12-31 14:30:00'"},
        {"WHERE ISNULL(MonthlyDues)", "WHERE (CASE WHEN (MonthlyDues) IS NULL THEN -1 ELSE 0 END)",
         "WHERE (CASE WHEN (MonthlyDues) IS NULL THEN -1 ELSE 0 END)"},
        {"SELECT IIf(a > 1, 'x', 'y') FROM T", "SELECT (CASE WHEN a > 1 THEN 'x' ELSE 'y' END) FROM T", "SELECT IF(a > 1, 'x', 'y') FROM T"},
        {"DELETE * FROM FundingDetail", "DELETE FROM FundingDetail", "DELETE FROM FundingDetail"},
        {"SELECT DISTINCTROW TOP 5 Name FROM T ORDER BY Name;", "SELECT DISTINCT Name FROM T ORDER BY Name LIMIT 5",
         "SELECT DISTINCT Name FROM T ORDER BY Name LIMIT 5"},
        {"SELECT MAX(ID) + 1 AS MaxID FROM 2011ReserveStudy;", "SELECT MAX(ID) + 1 AS MaxID FROM \"2011ReserveStudy\"",
         "SELECT MAX(ID) + 1 AS MaxID FROM `2011ReserveStudy`"},
        {"SELECT \"a\"\"b\" FROM T", "SELECT 'a\"b' FROM T", "SELECT 'a\"b' FROM T"},
        {"SELECT Interval FROM INI", "SELECT Interval FROM INI", "SELECT `Interval` FROM INI"},
        {"SELECT 1.5e3, 2011, .5 FROM T", "SELECT 1.5e3, 2011, .5 FROM T", "SELECT 1.5e3, 2011, .5 FROM T"},
    };
    // No connection is involved: translating is text in, text out. One object serves all rows, so
    // a statement must not leave state behind that changes the next.
    db::SqliteDialect sqlite;
    db::MariaDbDialect maria;
    for (const Case& c : cases) {
        // As std::string the result is compared by content with the const char* and printed
        // readably on failure.
        EXPECT_EQ(sqlite.translate(c.jet).toStdString(), c.sqlite) << c.jet;
        EXPECT_EQ(maria.translate(c.jet).toStdString(), c.mariadb) << c.jet;
    }
    db::SqlServerDialect mssql;
    // SQL Server keeps TOP and the square brackets. The date is read month first, so #1/2/2011# is
    // 2 January, and it is written without separators because the server reads 20110102 the same
    // under every language and date format setting.
    EXPECT_EQ(mssql.translate("SELECT TOP 1 [a b] FROM 2011ReserveStudy WHERE d = #1/2/2011#").toStdString(),
              "SELECT TOP 1 [a b] FROM [2011ReserveStudy] WHERE d = '20110102'");
}

// Digits of other scripts are no number: a dot before one, or one after a number, ends the translation with
// the text kept whole (the tokenizer once stood still there for ever).
TEST(DbDialect, DigitsOfOtherScriptsArePartOfWords)
{
    db::SqliteDialect sqlite;
    db::MariaDbDialect maria;
    // U+0664 is a digit to Unicode but not an ASCII one. It stands here after a dot, after a
    // number, before an exponent letter, inside brackets and at the very end of the text.
    for (const QString jet : {QStringLiteral("SELECT .\u0664 FROM T"), QStringLiteral("SELECT 1.\u0664, 2\u0664 FROM T"),
                              QStringLiteral("WHERE x = .\u0664e5 AND y = [\u0664]"), QStringLiteral("."),
                              QStringLiteral(".\u0664")}) {
        SCOPED_TRACE(jet.toStdString());
        const QString translated = sqlite.translate(jet);
        // Counting the digit works whatever quoting a dialect adds, and shows one that was lost or
        // doubled. For the lone dot both counts are 0, so that case only proves that translate
        // returns.
        EXPECT_EQ(translated.count(QChar(0x0664)), jet.count(QChar(0x0664)));
        EXPECT_EQ(maria.translate(jet).count(QChar(0x0664)), jet.count(QChar(0x0664)));
    }
}

TEST(DbDialect, RecognisesTableStatements)
{
    const db::JetStatement create = db::ClassifyJetStatement(
        "CREATE TABLE [ReserveOutput] (Type INTEGER2, ID LONG NOT NULL, Name TEXT(40) DEFAULT 'x', Amt CURRENCY, "
        "Flag YESNO, CONSTRAINT PrimaryKey PRIMARY KEY (Type, ID))");
    ASSERT_EQ(create.kind, db::JetStatement::CreateTable);
    // Five columns, not six or seven: the CONSTRAINT clause, with a comma inside its own
    // parentheses, must end up among the indexes. The assertion stops the test before the indexing
    // below could run out of range.
    ASSERT_EQ(create.table.columns.size(), 5);
    EXPECT_EQ(create.table.columns[0].type, db::ColumnType::Integer16);
    EXPECT_TRUE(create.table.columns[1].required);
    EXPECT_EQ(create.table.columns[2].size, 40);
    // The default is kept as a value, without the quotes of the SQL literal.
    EXPECT_EQ(create.table.columns[2].defaultValue, QVariant("x"));
    EXPECT_EQ(create.table.columns[3].type, db::ColumnType::Currency);
    EXPECT_EQ(create.table.columns[4].type, db::ColumnType::Boolean);
    // Without a length, TEXT becomes a memo while VARCHAR becomes a text of 255 characters.
    EXPECT_EQ(db::ClassifyJetStatement("CREATE TABLE N (A TEXT, B VARCHAR)").table.columns[0].type, db::ColumnType::Memo);
    EXPECT_EQ(db::ClassifyJetStatement("CREATE TABLE N (A TEXT, B VARCHAR)").table.columns[1].size, 255);
    ASSERT_EQ(create.table.indexes.size(), 1);
    // The order of the key's columns is part of the expectation, as a composite index depends on
    // it.
    EXPECT_EQ(create.table.indexes[0].columns, (QStringList{"Type", "ID"}));

    const db::JetStatement into = db::ClassifyJetStatement("SELECT a, b INTO [2012ExpenseItems] FROM [2011ExpenseItems] WHERE x = 1");
    EXPECT_EQ(into.kind, db::JetStatement::SelectInto);
    EXPECT_EQ(into.table.name, "2012ExpenseItems");
    // The INTO clause is cut out and its target goes to table.name without brackets. What remains
    // is still Jet SQL, with the source's brackets in place.
    EXPECT_EQ(into.sourceSql.toStdString(), "SELECT a, b FROM [2011ExpenseItems] WHERE x = 1");
    // INTO and SELECT both occur here too, but appending to an existing table must not be taken
    // for making a new one.
    EXPECT_EQ(db::ClassifyJetStatement("INSERT INTO T SELECT * FROM U").kind, db::JetStatement::Other);
    const db::JetStatement def = db::ClassifyJetStatement("ALTER TABLE [T] ALTER COLUMN AssociationID  SET DEFAULT 0");
    EXPECT_EQ(def.kind, db::JetStatement::SetDefault);
    EXPECT_EQ(def.defaultValue.toInt(), 0);
    EXPECT_EQ(db::ClassifyJetStatement("DROP Table ReserveOutput").kind, db::JetStatement::DropTable);
}

TEST(DbCriteria, JetLikeAndComparisons)
{
    struct Case { const char* text; const char* pattern; bool match; };
    // Both wildcard sets work side by side: * and % for any run, ? and _ for one character, # for
    // one digit. Case is ignored, the pattern must cover the whole text, and dots and parentheses
    // are plain characters, so "a.b" does not match "axb".
    const Case likes[] = {
        {"Pool", "p*", true}, {"Pool", "P%", true}, {"Pool", "?ool", true}, {"Pool", "_oo_", true},
        {"Pool", "*x*", false}, {"A1", "A#", true}, {"AB", "A#", false}, {"Bc", "[a-c]C", true},
        {"Dc", "[!a-c]c", true}, {"a.b", "a.b", true}, {"axb", "a.b", false}, {"(x)", "(x)", true},
    };
    for (const Case& c : likes) EXPECT_EQ(db::JetLike(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;

    // Criteria fetch field values through this look-up. An unknown name gives an invalid QVariant,
    // which plays the part of Null for the criteria on Other.
    const auto row = [](const QString& f) -> QVariant {
        if (f.compare("Name", Qt::CaseInsensitive) == 0) return "Roof";
        if (f == "Cost") return 12.5;
        if (f == "Day") return QDateTime(QDate(2011, 12, 31), QTime(0, 0));
        if (f == "Flag") return true;
        return QVariant();
    };
    struct Crit { const char* text; bool match; };
    // Comparing Null with 5 is no match. In the long criterion, Roof is not LIKE 'x*', so NOT
    // gives true; Cost = 1 fails at 12.5, but Flag = -1 holds because a boolean true equals Jet's
    // -1. The whole is therefore true.
    const Crit crits[] = {
        {"Name = 'ROOF'", true}, {"name <> 'Roof'", false}, {"Cost > 12", true}, {"Cost >= 12.5 AND Cost < 13", true},
        {"Day = #12/31/2011#", true}, {"Day < #1/1/2011#", false}, {"Flag = True", true}, {"Other IS NULL", true},
        {"Other = 5", false}, {"NOT (Name LIKE 'x*') AND (Cost = 1 OR Flag = -1)", true}, {"Other IS NOT NULL", false},
    };
    for (const Crit& c : crits) EXPECT_EQ(db::Criteria(c.text).matches(row), c.match) << c.text;
    // Merely constructing the criteria raises the error, so a missing operand on either side is
    // found before any row is looked at.
    EXPECT_THROW(db::Criteria("Name ="), vb::VBError);
    EXPECT_THROW(db::Criteria("= 5"), vb::VBError);
}

// Classes at their edges: "[]" stands for no character, a "-" at an end is itself, a class may hold what the
// expression engine would read as its own; a range from a higher to a lower character is refused with the
// message of an invalid pattern, by the criteria and by the match alike, never found to match nothing.
TEST(DbCriteria, LikeClassesAtTheirEdges)
{
    struct Case { const char* text; const char* pattern; bool match; };
    // Case is ignored before a range is judged: [a-Z] counts as a to z, although "a" has a higher
    // code than "Z". In [a-c-e] the range ends at c, and the second "-" and the e stand for
    // themselves, so d does not match. [!] excludes nothing and so accepts x, and an unclosed "["
    // is a plain character.
    const Case likes[] = {
        {"ab", "a[]b", true},   {"axb", "a[]b", false}, {"a-", "a[-x]", true},  {"ax", "a[x-]", true},
        {"a]", "a[]]", true},  {"a]", "a]", true},     {"a^", "a[^]", true},   {"a\\", "a[\\]", true},
        {"Q", "[a-Z]", true},  {"q", "[A-z]", true},   {"x", "[!]", true},     {"[", "[", true},
        {"b", "[a-c-e]", true}, {"-", "[a-c-e]", true}, {"d", "[a-c-e]", false},
    };
    for (const Case& c : likes) EXPECT_EQ(db::JetLike(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;

    // [Z-a] is the refused counterpart of the accepted [a-Z]: without case it runs from z down to
    // a.
    for (const char* pattern : {"[z-a]", "x[9-0]*", "[!c-a]", "[Z-a]"}) {
        SCOPED_TRACE(pattern);
        QString text;
        // The text "z" could never match "x[9-0]*", as it fails at the x already, yet the error is
        // still expected. A bad range must be reported whatever the text is.
        EXPECT_EQ(testing_support::errorOf([&] { db::JetLike(QStringLiteral("z"), QString::fromLatin1(pattern)); }, &text),
                  db::errSyntax);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Invalid pattern string '") + QString::fromLatin1(pattern))) << text.toStdString();
        // No row is matched here, so the pattern has to be checked while the criteria are being
        // built.
        EXPECT_EQ(testing_support::errorOf([&] { db::Criteria(QStringLiteral("Name LIKE '%1'").arg(QString::fromLatin1(pattern))); }, &text),
                  db::errSyntax);
        EXPECT_TRUE(text.contains(QStringLiteral("runs from a higher to a lower character"))) << text.toStdString();
    }
}

} // namespace
