// Opening by connection string: providers, database passwords, refusals, and what error texts may hold.
#include "support/DbScratch.h"

#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using db::Connection;

namespace {

struct Outcome {
    long number = 0;
    QString text;
};

Outcome openOutcome(const QString& cs)
{
    try {
        Connection c(cs);
        return {};
    } catch (const vb::VBError& e) {
        return {e.number(), e.description()};
    }
}

TEST(DbConnection, JetStringsOpenSqliteFilesAndRefuseWhatIsNoDatabase)
{
    testing_support::SqliteScratch scratch;
    for (const char* provider : {"Microsoft.Jet.OLEDB.4.0", "Microsoft.Jet.OLEDB.3.51"}) {
        Connection c(QStringLiteral("Provider=%1;Persist Security Info=False;Data Source=%2;Mode=ReadWrite")
                         .arg(provider, scratch.file()));
        EXPECT_TRUE(c.isOpen());
        EXPECT_EQ(c.backEnd(), db::BackEnd::SQLite);
        EXPECT_EQ(c.DatabaseName(), scratch.file());
    }
    const Outcome missing = openOutcome("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + scratch.folder() + "none.mdb");
    EXPECT_EQ(missing.number, 0x80004005);
    EXPECT_FALSE(QFile::exists(scratch.folder() + "none.mdb")); // opening never creates a file
    QFile junk(scratch.folder() + "junk.mdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(openOutcome("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + junk.fileName()).number, 0x80004005);
    EXPECT_EQ(openOutcome("Persist Security Info=False").number, 0x80004005);
}

TEST(DbConnection, DatabasePasswordIsCheckedAndNeverKept)
{
    const QString pw = "Zq8;Secret";
    testing_support::SqliteScratch locked("Control.CFG", pw);
    testing_support::SqliteScratch open;
    const QString base = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + locked.file();
    Connection good(base + ";JET OLEDB:Database Password=" + db::QuoteConnectionValue(pw, false) + ";Mode=ReadWrite");
    good.Execute("CREATE TABLE INI (A TEXT(10))");
    good.Close();
    for (const QString& cs : {base, base + ";JET OLEDB:Database Password=wrong", base + ";JET OLEDB:Database Password=Zq8"}) {
        const Outcome o = openOutcome(cs);
        EXPECT_EQ(o.number, db::errNotValidPassword) << cs.toStdString();
        EXPECT_EQ(o.text, "Not a valid password.");
    }
    EXPECT_EQ(openOutcome(open.connectionString()).number, 0); // an empty password opens a file that has none
    QFile f(locked.file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains(pw.toUtf8()));
    EXPECT_FALSE(bytes.contains("Secret"));

    // Compaction keeps the password with the data.
    const QString compacted = locked.folder() + "201212Control.CFG";
    Connection::CompactDatabase(locked.file(), compacted, pw);
    EXPECT_EQ(openOutcome("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + compacted).number, db::errNotValidPassword);
    Connection c("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + compacted + ";JET OLEDB:Database Password=\"" + pw + "\"");
    EXPECT_TRUE(c.catalog().hasTable("INI"));
    EXPECT_EQ(c.catalog().Tables(), QStringList{"INI"}); // the password's own table is not listed
}

// A password record a file was crafted with (a huge iteration count would hold the opening for many minutes,
// a hash or count of the wrong kind) is refused at once with the provider's error naming what is wrong.
TEST(DbConnection, ACraftedPasswordRecordIsRefused)
{
    for (const char* change : {"iterations = 2147483647", "iterations = 9223372036854775807", "iterations = 0",
                               "iterations = -5", "iterations = 'many'", "hash = x'00'"}) {
        SCOPED_TRACE(change);
        testing_support::SqliteScratch locked("Crafted.mdb", "pw");
        {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(locked.file()).constData(), &raw), SQLITE_OK);
            const QByteArray sql = QByteArray("UPDATE _db_password SET ") + change;
            EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        const Outcome o = openOutcome("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + locked.file() +
                                      ";JET OLEDB:Database Password=pw");
        EXPECT_EQ(o.number, 0x80004005);
        EXPECT_EQ(o.text, QStringLiteral("The database's password record is not valid in '%1'.").arg(locked.file()));
    }
}

TEST(DbConnection, ProvidersNotInstalledOrUnreachableFailWithoutThePassword)
{
    const Outcome oracle = openOutcome("Provider=MSDAORA.1;Password=Orapw77;User ID=scott;Data Source=ORCL;Persist Security Info=True");
    EXPECT_EQ(oracle.number, db::errProviderNotFound);
    EXPECT_TRUE(oracle.text.contains("not installed")) << oracle.text.toStdString();
    EXPECT_FALSE(oracle.text.contains("Orapw77"));

    // SQL Server through ODBC: tested on its connection string, as no server is there.
    Connection sql = Connection::New();
    sql.setConnectionTimeout(2);
    try {
        sql.Open("UID=sa;PWD=Mss9pw;DRIVER={SQL Server};SERVER=127.0.0.1,1;DATABASE=ReserveDB;");
        ADD_FAILURE() << "opened without a server";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), 0x80004005);
        EXPECT_FALSE(e.description().contains("Mss9pw")) << e.description().toStdString();
    }
    EXPECT_EQ(sql.backEnd(), db::BackEnd::SqlServer);
    EXPECT_FALSE(sql.isOpen());
}

TEST(DbConnection, MariaDbRefusesAWrongPasswordAndTakesAQuotedOne)
{
    testing_support::MariaDbScratch scratch;
    ASSERT_TRUE(scratch.ok());
    // The test user's password holds ";" and braces, so this opens only when the value is quoted.
    Connection c(scratch.connectionString());
    EXPECT_EQ(c.backEnd(), db::BackEnd::MariaDB);
    EXPECT_EQ(c.DatabaseName(), scratch.database());
    QString wrong = scratch.connectionString();
    wrong.replace(db::QuoteConnectionValue(scratch.server().password, true), "Nope4x");
    const Outcome o = openOutcome(wrong);
    EXPECT_EQ(o.number, 0x80004005);
    EXPECT_FALSE(o.text.contains("Nope4x"));
    EXPECT_TRUE(o.text.contains("denied", Qt::CaseInsensitive)) << o.text.toStdString();
}

TEST(DbConnection, NothingAndClosedHandlesRaise)
{
    const auto number = [](const std::function<void()>& f) {
        try { f(); } catch (const vb::VBError& e) { return e.number(); }
        return 0L;
    };
    Connection nothing;
    EXPECT_EQ(number([&] { nothing.Execute("SELECT 1"); }), db::errObjectNotSet);
    Connection closed = Connection::New();
    EXPECT_EQ(number([&] { closed.Execute("SELECT 1"); }), db::errObjectClosed);
    closed.Close(); // closing a closed connection does nothing
    testing_support::SqliteScratch scratch;
    Connection c = scratch.open();
    Connection same = c; // a copy is the same connection
    db::Recordset rs = c.OpenRecordset("SELECT 1 AS One");
    same.Close();
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(rs.value("One").toInt(), 1); // client-side rows outlive the connection
    rs.Close();
    EXPECT_EQ(number([&] { rs.eof(); }), db::errObjectClosed);
    EXPECT_EQ(number([&] { rs.Close(); }), db::errObjectClosed);
}

TEST(DbConnectionString, ValuesParseAndQuoteBackExactly)
{
    struct Case { QString value; bool odbc; QString written; };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"a;b", true, "{a;b}"},
        {"x}y;PWD=z", true, "{x}}y;PWD=z}"},
        {"{brace}", true, "{{brace}}}"},
        {"a;b", false, "\"a;b\""},
        {"say \"hi\";", false, "\"say \"\"hi\"\";\""},
        {" lead", false, "\" lead\""},
    };
    for (const Case& c : cases) {
        const QString q = db::QuoteConnectionValue(c.value, c.odbc);
        EXPECT_EQ(q, c.written) << c.value.toStdString();
        const QString cs = "SERVER=s;PWD=" + q + ";UID=u";
        EXPECT_EQ(db::ConnectionStringValue(cs, "pwd"), c.value) << cs.toStdString();
        EXPECT_EQ(db::ConnectionStringValue(cs, "UID"), "u") << cs.toStdString(); // no key added by the value
    }
    EXPECT_EQ(db::ConnectionStringValue("DRIVER={MySQL ODBC 8.0 Driver};SERVER=h", "driver"), "MySQL ODBC 8.0 Driver");
    EXPECT_EQ(db::RedactedConnectionString("DRIVER={X};UID=u;PWD={a;b};JET OLEDB:Database Password=p"),
              "DRIVER={X};UID=u;PWD=****;JET OLEDB:Database Password=****");
}

// One table for every reader of connection strings: the pair's value, the text the masking leaves, and the
// value's text as a look-up by position reads it.
TEST(DbConnectionString, QuotedAndBracedValuesReadTheSameEverywhere)
{
    struct Case { QString written; QString value; QString masked; };
    const Case cases[] = {
        {"PWD=plain", "plain", "PWD=####"},
        {"PWD=", "", "PWD="},
        {"Password=\"p;w\"", "p;w", "Password=####"},
        {"Password=\"say \"\"hi\"\";\"", "say \"hi\";", "Password=####"},
        {"PWD={a}}b;c}", "{a}b;c}", "PWD=####"},
        {"PWD={semi;colon}", "{semi;colon}", "PWD=####"},
        {"PWD = \" two words \"", " two words ", "PWD =####"},
        {"JET OLEDB:Database Password=\"x;y\"", "x;y", "JET OLEDB:Database Password=####"},
        {"PWD={never closed;UID=u", "{never closed;UID=u;UID=u}", "PWD=####"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        const QString cs = "SERVER=s;" + c.written + ";UID=u";
        const auto pairs = db::ParseConnectionString(cs);
        ASSERT_GE(pairs.size(), 2);
        EXPECT_EQ(pairs[1].value, c.value);
        EXPECT_TRUE(db::IsPasswordKey(pairs[1].key));
        const bool closed = !c.written.contains(QLatin1String("never"));
        if (closed) {
            EXPECT_EQ(cs.mid(pairs[1].valueStart, pairs[1].valueLength), c.written.mid(c.written.indexOf(u'=') + 1));
        }
        EXPECT_EQ(db::ConnectionValueEnd(cs, pairs[1].valueStart), pairs[1].valueStart + pairs[1].valueLength);
        EXPECT_EQ(db::MaskConnectionPasswords(cs, "####"),
                  "SERVER=s;" + c.masked + (closed ? QStringLiteral(";UID=u") : QString()));
        if (closed) {
            EXPECT_EQ(db::ConnectionStringValue(cs, "UID"), "u");
        }
    }
    // In free text a password key starts a word, and a value ends at a line break too.
    EXPECT_EQ(db::MaskConnectionPasswords("Error: pwd={x;y} failed\r\nnext password=z", ""),
              "Error: pwd=\r\nnext password=");
    EXPECT_EQ(db::MaskConnectionPasswords("UPWD=kept;SPASSWORD=kept", "####"), "UPWD=kept;SPASSWORD=kept");
}

} // namespace

// A database this connection may only read, for real: a file the process may not write, and a server account
// that may only select. Either answers IsReadOnly, and every kind of write fails with the read-only error
// (3027), which callers treat as a failure outside the program; reading goes on.
TEST(DbConnection, AnUnwritableFileAndASelectOnlyServerAccountAreReadOnly)
{
    const auto expectReadOnly = [](Connection& c, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(c.IsReadOnly());
        EXPECT_EQ(c.ExecuteScalar("SELECT Name FROM Items WHERE ID = 1").toString(), QStringLiteral("kept"));
        EXPECT_EQ(testing_support::errorOf([&] { c.Execute("UPDATE Items SET Name = ? WHERE ID = 1", {QStringLiteral("x")}); }),
                  db::errReadOnly);
        EXPECT_EQ(testing_support::errorOf([&] { c.Execute("INSERT INTO Items (ID, Name) VALUES (2, 'y')"); }), db::errReadOnly);
        EXPECT_EQ(testing_support::errorOf([&] {
                      db::Recordset rs = c.OpenRecordset("SELECT * FROM Items");
                      rs.setValue("Name", QStringLiteral("z"));
                      rs.Update();
                  }),
                  db::errReadOnly);
        EXPECT_EQ(testing_support::errorOf([&] { c.Execute("CREATE TABLE Other (ID LONG)"); }), db::errReadOnly);
        EXPECT_TRUE(c.IsReadOnly());
        EXPECT_EQ(c.ExecuteScalar("SELECT Name FROM Items WHERE ID = 1").toString(), QStringLiteral("kept"));
    };
    const auto fill = [](Connection c) {
        c.Execute("CREATE TABLE Items (ID LONG PRIMARY KEY, Name TEXT(50))");
        c.Execute("INSERT INTO Items (ID, Name) VALUES (1, 'kept')");
    };

    testing_support::SqliteScratch file;
    fill(file.open());
    EXPECT_FALSE(file.open().IsReadOnly());
    {
        testing_support::UnwritableFile unwritable(file.file());
        ASSERT_TRUE(unwritable.ok());
        Connection c = file.open();
        expectReadOnly(c, "file");
    }

    testing_support::MariaDbScratch server;
    ASSERT_TRUE(server.ok());
    fill(server.open());
    EXPECT_FALSE(server.open().IsReadOnly());
    Connection reader(server.readOnlyConnectionString());
    expectReadOnly(reader, "server account");
    // Opened again, the account's grants are read afresh.
    reader.Open(reader.ConnectionString());
    EXPECT_TRUE(reader.IsReadOnly());
}

// A journal a kill cut off at its first write (its header zeroed, or nothing in it yet) goes at the next opening;
// the journal of a transaction another connection is writing stays, and that transaction commits.
TEST(DbConnection, AJournalLeftWithAZeroedHeaderGoesAtTheOpeningAndALiveOneStays)
{
    testing_support::SqliteScratch scratch;
    {
        Connection c = scratch.open();
        c.Execute("CREATE TABLE Items (ID LONG PRIMARY KEY, Name TEXT(50))");
        c.Execute("INSERT INTO Items (ID, Name) VALUES (1, 'kept')");
    }
    const QString journal = scratch.file() + QStringLiteral("-journal");
    for (const int size : {512, 0}) {
        SCOPED_TRACE(size);
        QFile left(journal);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(QByteArray(size, '\0'));
        left.close();
        Connection c = scratch.open();
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_EQ(c.ExecuteScalar("SELECT Name FROM Items WHERE ID = 1").toString(), QStringLiteral("kept"));
    }

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(scratch.file()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN; UPDATE Items SET Name = 'changed' WHERE ID = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::exists(journal));
    {
        Connection c = scratch.open();
        EXPECT_TRUE(QFile::exists(journal)) << "the writer's journal is its own";
        EXPECT_EQ(c.ExecuteScalar("SELECT Name FROM Items WHERE ID = 1").toString(), QStringLiteral("kept"));
    }
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    EXPECT_EQ(scratch.open().ExecuteScalar("SELECT Name FROM Items WHERE ID = 1").toString(), QStringLiteral("changed"));
}
