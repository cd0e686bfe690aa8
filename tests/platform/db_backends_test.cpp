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

namespace {

enum class Back { SQLite, MariaDB };
void PrintTo(Back b, std::ostream* os) { *os << (b == Back::SQLite ? "SQLite" : "MariaDB"); }

std::string backName(const ::testing::TestParamInfo<Back>& info)
{
    return info.param == Back::SQLite ? "SQLite" : "MariaDB";
}

class BackEnds : public ::testing::TestWithParam<Back> {
protected:
    void SetUp() override
    {
        if (GetParam() == Back::SQLite) {
            sqlite = std::make_unique<testing_support::SqliteScratch>();
            cs = sqlite->connectionString();
        } else {
            maria = std::make_unique<testing_support::MariaDbScratch>();
            ASSERT_TRUE(maria->ok());
            cs = maria->connectionString();
        }
        cn = Connection(cs);
    }
    void TearDown() override
    {
        if (!cn.isNothing()) cn.Close();
    }

    // The error number a statement raises; 0 when it succeeds.
    long errorOf(const std::function<void()>& f, QString* text = nullptr)
    {
        try {
            f();
        } catch (const vb::VBError& e) {
            if (text) *text = e.description();
            return e.number();
        }
        return 0;
    }

    std::unique_ptr<testing_support::SqliteScratch> sqlite;
    std::unique_ptr<testing_support::MariaDbScratch> maria;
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
    for (; !rs.eof(); rs.MoveNext()) names << rs.value("unitname").toString();
    // Text sorts without regard to case, as in Jet.
    EXPECT_EQ(names, (QStringList{"Day", "Month", "week", "year"}));
    EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_P(BackEnds, MissingTableAndNoCurrentRecordErrors)
{
    QString text;
    EXPECT_EQ(errorOf([&] { cn.OpenRecordset("SELECT * FROM INI"); }, &text), db::errInputTableNotFound);
    EXPECT_TRUE(text.contains("'INI'")) << text.toStdString();
    cn.Execute("CREATE TABLE T (A LONG)");
    Recordset rs = cn.OpenRecordset("T");
    EXPECT_TRUE(rs.eof() && rs.bof());
    EXPECT_EQ(errorOf([&] { rs.MoveLast(); }), db::errNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.value("A"); }), db::errNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { Recordset().eof(); }), db::errObjectNotSet);
}

} // namespace
