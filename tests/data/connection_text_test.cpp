// Connection strings per provider, reading values back, dialect detection and the dialect rewrite,
// as one table of texts.
#include "data/data.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Checks the text functions of the data layer by pairing a deferred call with the exact string it
// must return. The rows go from building a connection string to reading values out of it, masking
// its passwords, detecting the dialect and rewriting SQL for that dialect. Three strings declared
// ahead of the test serve twice: as the expected result of building and as the input for parsing
// and detection, so a change in building shows up against the same text that the readers use. The
// rows change no shared state in the code here, and one loop at the end runs them all.
struct Example {
    const char* what;
    // Held as a callable so that the function under test runs inside the comparison loop, not
    // while the list is being filled. The lambdas capture nothing; they reach the helpers and the
    // sample strings at namespace scope.
    std::function<QString()> actual;
    // Compared as a whole string, so order, case, blanks and a closing semicolon all count. Qt
    // treats a null and an empty QString as equal, so a row expecting QString() accepts either.
    QString expected;
};

// Lets a row leave out trailing arguments, which then arrive as null strings; a {} in the middle
// skips the password while still giving a server. The order is source before password before
// server, which differs from the order in the finished text. Oracle shows why this matters: its
// row passes an empty source and ORCL as the server, and ORCL comes out under Data Source.
QString build(long code, const QString& source, const QString& pwd = {}, const QString& server = {},
              const QString& uid = {}, const QString& driver = {})
{
    return ConnectionStringFor(code, source, pwd, server, uid, driver);
}

// Turns the numeric dialect into decimal text so that detection fits the same QString column as
// the other rows. An unrecognised provider therefore shows as "0", distinct from an empty result.
QString dialect(const QString& cs) { return QString::number(DetectSQLDialect(cs)); }

// The expected text for provider 2 with no password, hence no password pair at all instead of an
// empty one. Each doubled backslash is a single one in the string, and the parsing row for "data
// source=" must return the path with those single backslashes.
const QString jet40 = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=C:\\X\\ReserveDB.mdb;Mode=ReadWrite");
// The one built string here that closes with a semicolon. The braces around SQL Server belong to
// the driver value, and reading "driver=" back returns them too.
const QString sqlServer = QStringLiteral("UID=sa;PWD=pw;DRIVER={SQL Server};SERVER=S1;DATABASE=Reserve;");
// Has no Server= pair, so asking for one must give an empty string even though a server was passed
// in. Its last pair has no semicolon after it, which makes it the input for reading a value that
// runs to the end of the text.
const QString oracle =
    QStringLiteral("Provider=MSDAORA.1;Password=pw;User ID=scott;Data Source=ORCL;Persist Security Info=True");

} // namespace

TEST(ConnectionText, ExamplesOfBuildingParsingDetectingAndCleaning)
{
    // Quoting is the least obvious part. For MySQL, a value with a semicolon is wrapped in braces
    // and a closing brace inside it is doubled: {x} gains an outer pair and becomes {{x}}}.
    // ParseDBConnect returns the quoted form, {a;b}};c}, and UnquoteConnectionValue turns that
    // into a;b};c. Jet values use double quotes instead. Masking must respect both forms: in
    // PWD={x;Server=evil} the inner semicolon ends nothing, so the whole value becomes **** and
    // the real SERVER=S1 stays.
    const QList<Example> examples = {
        // Building, in the exact order of pieces per provider.
        {"jet 4.0 without password", [] { return build(2, QStringLiteral("C:\\X\\ReserveDB.mdb")); }, jet40},
        {"jet 3.51 with password", [] { return build(1, QStringLiteral("/d/r.mdb"), QStringLiteral("pw")); },
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=/d/r.mdb;"
                        "JET OLEDB:Database Password=pw;Mode=ReadWrite")},
        {"sql server ends with ;",
         [] { return build(3, QStringLiteral("Reserve"), QStringLiteral("pw"), QStringLiteral("S1"), QStringLiteral("sa")); },
         sqlServer},
        {"oracle", [] { return build(4, QString(), QStringLiteral("pw"), QStringLiteral("ORCL"), QStringLiteral("scott")); },
         oracle},
        {"mysql takes the driver name as it is",
         [] {
             // The driver name contains blanks yet gets no braces, so blanks alone do not cause
             // quoting. The source, reserve, is the second argument but lands in DATABASE, after
             // SERVER.
             return build(5, QStringLiteral("reserve"), QStringLiteral("pw"), QStringLiteral("db1"), QStringLiteral("rs"),
                          QStringLiteral("MariaDB MySQL Driver"));
         },
         QStringLiteral("DRIVER=MariaDB MySQL Driver;SERVER=db1;DATABASE=reserve;UID=rs;PWD=pw;OPTION=165932")},
        {"mysql without a driver row", [] { return build(5, QStringLiteral("r"), {}, QStringLiteral("h")); },
         QStringLiteral("DRIVER=;SERVER=h;DATABASE=r;UID=;PWD=;OPTION=165932")},
        {"unknown provider", [] { return build(7, QStringLiteral("x")); }, QString()},
        {"a typed value cannot add a pair",
         [] { return build(5, QStringLiteral("r"), QStringLiteral("a;UID=root"), QStringLiteral("h"), QStringLiteral("rs")); },
         QStringLiteral("DRIVER=;SERVER=h;DATABASE=r;UID=rs;PWD={a;UID=root};OPTION=165932")},
        {"a brace in a value is doubled", [] { return build(5, QStringLiteral("r"), QStringLiteral("{x}")); },
         QStringLiteral("DRIVER=;SERVER=;DATABASE=r;UID=;PWD={{x}}};OPTION=165932")},

        // Reading a value back.
        {"server of a sql server string", [] { return ParseDBConnect(sqlServer, QStringLiteral("Server=")); },
         QStringLiteral("S1")},
        {"oracle has no Server= pair", [] { return ParseDBConnect(oracle, QStringLiteral("Server=")); }, QString()},
        {"last pair without ;", [] { return ParseDBConnect(oracle, QStringLiteral("Persist Security Info=")); },
         QStringLiteral("True")},
        {"key ignores case", [] { return ParseDBConnect(jet40, QStringLiteral("data source=")); },
         QStringLiteral("C:\\X\\ReserveDB.mdb")},
        {"driver keeps its braces", [] { return ParseDBConnect(sqlServer, QStringLiteral("driver=")); },
         QStringLiteral("{SQL Server}")},
        {"quoted value read whole",
         [] { return ParseDBConnect(QStringLiteral("UID={a;b}};c};PWD=x"), QStringLiteral("UID=")); },
         QStringLiteral("{a;b}};c}")},
        {"unquoted for a field", [] { return UnquoteConnectionValue(QStringLiteral("{a;b}};c}")); },
         QStringLiteral("a;b};c")},
        {"a path with ; is quoted in the provider's form",
         [] { return ParseDBConnect(build(2, QStringLiteral("/d/a;b.mdb")), QStringLiteral("Data Source=")); },
         QStringLiteral("\"/d/a;b.mdb\"")},
        {"masked passwords keep the other pairs",
         [] { return MaskPasswords(QStringLiteral("UID=sa;PWD={x;Server=evil};SERVER=S1;Password=p")); },
         QStringLiteral("UID=sa;PWD=****;SERVER=S1;Password=****")},
        {"a jet password is masked",
         [] { return MaskPasswords(build(2, QStringLiteral("/r.mdb"), QStringLiteral("s;x"))); },
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/r.mdb;"
                        "JET OLEDB:Database Password=****;Mode=ReadWrite")},
        {"missing key", [] { return ParseDBConnect(jet40, QStringLiteral("UID=")); }, QString()},
        {"a quoted jet password is masked whole",
         [] { return MaskPasswords(QStringLiteral("Data Source=/r.mdb;Password=\"p;w\";Mode=Read")); },
         QStringLiteral("Data Source=/r.mdb;Password=****;Mode=Read")},
        {"a braced password with a doubled brace is masked whole",
         [] { return MaskPasswords(QStringLiteral("UID=a;PWD={a}}b;c};SERVER=s")); },
         QStringLiteral("UID=a;PWD=****;SERVER=s")},

        // Dialect detection: 0 is an unrecognised provider.
        {"no provider or driver is plain", [] { return dialect(QStringLiteral("DSN=reserve")); }, QStringLiteral("1")},
        {"jet 4.0", [] { return dialect(jet40); }, QStringLiteral("2")},
        {"jet 3.51", [] { return dialect(build(1, QStringLiteral("/a.mdb"))); }, QStringLiteral("2")},
        {"oracle", [] { return dialect(oracle); }, QStringLiteral("4")},
        {"oracle in lower case is unknown", [] { return dialect(QStringLiteral("Provider=msdaora.1;Data Source=O")); },
         QStringLiteral("0")},
        {"mysql in any case", [] { return dialect(QStringLiteral("DRIVER={mysql odbc};SERVER=h")); },
         QStringLiteral("5")},
        {"sql server has its own", [] { return dialect(sqlServer); }, QStringLiteral("3")},

        // Rewriting for the dialect.
        {"jet unchanged", [] { return CleanSQLFor(QStringLiteral("SELECT [a] FROM [T] WHERE b = True;"), 2); },
         QStringLiteral("SELECT [a] FROM [T] WHERE b = True;")},
        {"plain unchanged", [] { return CleanSQLFor(QStringLiteral("SELECT a & b FROM T"), 1); },
         QStringLiteral("SELECT a & b FROM T")},
        {"oracle drops brackets and ; everywhere",
         [] { return CleanSQLFor(QStringLiteral("SELECT [Name] FROM T WHERE N = 'a[b';"), 4); },
         QStringLiteral("SELECT Name FROM T WHERE N = 'ab'")},
        {"unknown dialect gives nothing", [] { return CleanSQLFor(QStringLiteral("SELECT 1"), 0); }, QString()},
        {"mysql true", [] { return CleanSQLFor(QStringLiteral("WHERE IsActive = True"), 5); },
         QStringLiteral("WHERE IsActive = -1")},
        {"mysql aliased concatenation",
         [] { return CleanSQLFor(QStringLiteral("SELECT ID, a & ' - ' & b AS Name FROM T"), 5); },
         QStringLiteral("SELECT ID, concat(a , ' - ' , b) AS Name FROM T")},
        {"mysql ordered concatenation",
         [] { return CleanSQLFor(QStringLiteral("SELECT Name FROM T ORDER BY Last & ', ' & First"), 5); },
         QStringLiteral("SELECT Name FROM T ORDER BY Last , First")},
        {"mysql arithmetic stays",
         [] { return CleanSQLFor(QStringLiteral("SELECT MAX(ID) + 1 AS MaxID FROM [2011ReserveStudy];"), 5); },
         QStringLiteral("SELECT MAX(ID) + 1 AS MaxID FROM 2011ReserveStudy;")},
        {"mysql first item keeps SELECT", [] { return CleanSQLFor(QStringLiteral("SELECT a & b AS N FROM T"), 5); },
         QStringLiteral("SELECT concat(a , b) AS N FROM T")},
        {"mysql literals and names untouched",
         [] {
             // Three traps in one statement: the & and the word true sit inside a literal and must
             // stay, and IsTrueValue contains True only as part of a longer name. Just the bare
             // false at the end is replaced, by 0.
             return CleanSQLFor(
                 QStringLiteral("SELECT * FROM T WHERE Name = 'Smith & true' AND IsTrueValue = false"), 5);
         },
         QStringLiteral("SELECT * FROM T WHERE Name = 'Smith & true' AND IsTrueValue = 0")},
        {"mysql trailing literal ends", [] { return CleanSQLFor(QStringLiteral("SELECT N FROM T ORDER BY N & 'x'"), 5); },
         QStringLiteral("SELECT N FROM T ORDER BY N")},
        {"mysql + with a literal is concatenation",
         [] { return CleanSQLFor(QStringLiteral("SELECT Trim(First + ' ' + Last) AS N FROM T"), 5); },
         QStringLiteral("SELECT Trim(concat(First , ' ' , Last)) AS N FROM T")},
        {"mysql unaliased item", [] { return CleanSQLFor(QStringLiteral("SELECT a & b FROM T WHERE c = 1"), 5); },
         QStringLiteral("SELECT concat(a , b) FROM T WHERE c = 1")},
        {"mysql unterminated literal ends", [] { return CleanSQLFor(QStringLiteral("SELECT 'abc & d"), 5); },
         QStringLiteral("SELECT 'abc & d")},
        {"mysql bracketed name with a blank keeps its brackets",
         [] { return CleanSQLFor(QStringLiteral("SELECT [Unit Name], [ID] FROM Units"), 5); },
         QStringLiteral("SELECT [Unit Name], ID FROM Units")},
        {"mysql table definitions query",
         [] {
             // Keywords in capitals are replaced as well: FALSE gives 0 and TRUE gives -1. The
             // alias after COUNT must not be mistaken for a concatenation, since there is no & or
             // + to join, and the blank at the very end has to survive.
             return CleanSQLFor(QStringLiteral("SELECT TableName, COUNT(FieldName) AS FieldCount FROM TableDefinitions "
                                               "WHERE IsLinkOnly = FALSE AND IsActive = TRUE AND TableName = 'X' "
                                               "GROUP BY TableName "),
                                5);
         },
         QStringLiteral("SELECT TableName, COUNT(FieldName) AS FieldCount FROM TableDefinitions "
                        "WHERE IsLinkOnly = 0 AND IsActive = -1 AND TableName = 'X' GROUP BY TableName ")},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every differing row, each under
    // its label. An exception from a call would leave the loop and the remaining rows would not
    // run.
    for (const Example& e : examples) EXPECT_EQ(e.actual(), e.expected) << e.what;
}
