// Verification and upgrade of older data databases, at every opening.
#include "VerifyFixture.h"

#include "core/core.h"
#include "data/data.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace verify_fixture;

namespace {

class VerifyDatabaseTest : public ::testing::TestWithParam<BackEnd> {
protected:
    void SetUp() override
    {
        // The tables are created from the definitions the program ships with.
        gcnControl = control.open();
        runSeedScript(gcnControl, QStringLiteral("resources/control/30_TableDefinitions.sql"));
        // The opening loads the main window, which reads its field rules.
        runSeedScript(gcnControl, QStringLiteral("resources/control/40_FormFieldsDisabled.sql"));
        gdbControl = gcnControl;
        gstrAppDir = control.folder(); // the log goes beside the scratch databases
        gstrExeName = QStringLiteral("ReserveStudy");

        ASSERT_TRUE(scratch.ok());
        gstrConnectionString = scratch.connectionString();
        gintSQLDialect = DetectSQLDialect(gstrConnectionString);
        gcnData = db::Connection(gstrConnectionString);
    }
    void TearDown() override
    {
        if (!gcnData.isNothing())
            gcnData.Close();
        gcnControl.Close();
        gcnData = db::Connection();
        gcnControl = db::Connection();
        gdbControl = db::Connection();
    }

    db::Connection& data()
    {
        // The fatal report lets go of the data connection once an opening has registered its closing.
        if (gcnData.isNothing())
            gcnData = db::Connection::New();
        if (!gcnData.isOpen())
            gcnData.Open(gstrConnectionString);
        return gcnData;
    }
    QVariant scalar(const QString& sql) { return data().ExecuteScalar(sql); }
    QString location() const
    {
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.first().prompt.section("\r\n", 0, 0);
    }

    testing_support::ServiceScope services;
    testing_support::SqliteScratch control{QStringLiteral("ReserveStudy.CFG")};
    ScratchData scratch{GetParam()};
};

TEST_P(VerifyDatabaseTest, OldDatabaseIsUpgradedInOneOpeningKeepingEveryRow)
{
    buildOldSchema(data());

    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
    db::Catalog catalog = data().catalog();

    // Associations, created and seeded with the sample association.
    ASSERT_TRUE(catalog.hasTable("Associations"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Associations").toInt(), 1);
    db::Recordset a = data().OpenRecordset("SELECT * FROM Associations");
    EXPECT_EQ(a.value("AssociationID").toInt(), 0);
    EXPECT_EQ(a.value("AssociationName").toString(), QString("Sample Data"));
    EXPECT_EQ(a.value("Units").toInt(), 41);
    EXPECT_EQ(a.value("UpdateDate").toDateTime().date(), QDate(2009, 3, 5));
    EXPECT_TRUE(catalog.hasColumn("Associations", "AssociationPicture"));

    // ReserveParameters: keyed with the association, every row kept with its values and the new columns.
    EXPECT_EQ(catalog.PrimaryKey("ReserveParameters"), QStringList({"FYEndingDate", "AssociationID"}));
    EXPECT_FALSE(catalog.hasTable("ReserveParametersSAVE"));
    db::Recordset rp = data().OpenRecordset("SELECT * FROM ReserveParameters ORDER BY FYEndingDate");
    ASSERT_EQ(rp.RecordCount(), 3);
    EXPECT_EQ(rp.value("FYEndingDate").toDateTime().date(), QDate(2010, 12, 31));
    EXPECT_EQ(rp.currency("ReserveBalance"), vb::Currency::fromDouble(10000.25));
    rp.MoveNext();
    EXPECT_EQ(rp.currency("ReserveBalance"), vb::Currency::fromDouble(12345.6789));
    EXPECT_EQ(rp.value("InflationRate").toFloat(), 0.035f);
    for (rp.MoveFirst(); !rp.eof(); rp.MoveNext()) {
        EXPECT_EQ(rp.value("AssociationID").toInt(), 0);
        EXPECT_EQ(rp.currency("MonthlyDues"), vb::Currency());
        EXPECT_EQ(rp.value("TaxRate").toFloat(), 0.0f);
        EXPECT_EQ(rp.value("Contingency").toFloat(), 0.0f);
        EXPECT_EQ(rp.value("InflationDues").toFloat(), rp.value("InflationRate").toFloat());
    }

    // The study tables of the year: association 0, components numbered by their sequence.
    db::Recordset rs = data().OpenRecordset("SELECT * FROM [2011ReserveStudy] ORDER BY Sequence");
    ASSERT_EQ(rs.RecordCount(), 3);
    for (; !rs.eof(); rs.MoveNext()) {
        EXPECT_EQ(rs.value("AssociationID").toInt(), 0);
        EXPECT_EQ(rs.value("ID").toInt(), rs.value("Sequence").toInt());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [2011ExpenseItems] WHERE AssociationID = 0").toInt(), 1);
    EXPECT_FALSE(catalog.hasColumn("2011ExpenseItems", "ID"));
    EXPECT_TRUE(catalog.hasColumn("ExpenseItems", "AssociationID"));
    // Only tables named after a year, and only plain names, are study tables.
    EXPECT_TRUE(catalog.hasColumn("2011Notes", "AssociationID"));
    EXPECT_FALSE(catalog.hasColumn("Notes", "AssociationID"));
    EXPECT_FALSE(catalog.hasColumn("2012 Notes", "AssociationID"));

    EXPECT_TRUE(catalog.hasColumn("IncomeItems", "IncomeItem"));
    EXPECT_EQ(scalar("SELECT LastAssociationID FROM INIFile").toInt(), 0);
    EXPECT_FALSE(scalar("SELECT LastAssociationID FROM INIFile").isNull());

    // The next opening finds nothing to do.
    const QString upgraded = dump(data());
    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(dump(data()).toStdString(), upgraded.toStdString());
}

// The same through the opening itself, which goes on to read the parameters from the rebuilt table.
TEST_P(VerifyDatabaseTest, OpeningAnOldDatabaseUpgradesItAndReadsItsParameters)
{
    buildOldSchema(data());
    gcnData.Close();

    ASSERT_EQ(OpenDataConnection(), 0) << (services.messages.shown.isEmpty()
                                               ? std::string()
                                               : services.messages.shown.first().prompt.toStdString());
    EXPECT_EQ(grsReserveParameters.RecordCount(), 3);
    EXPECT_TRUE(grsReserveParameters.hasField("InflationDues"));
    EXPECT_FALSE(data().catalog().hasTable("ReserveParametersSAVE"));
    grsReserveParameters.Close();
}

// The database the program ships with is current: its first opening changes nothing in it.
TEST_P(VerifyDatabaseTest, ShippedDatabaseIsLeftAsItIs)
{
    runSeedScript(data(), QStringLiteral("resources/data/01-schema.sql"));
    runSeedScript(data(), QStringLiteral("resources/data/02-rows.sql"));
    const QString shipped = dump(data());

    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
    EXPECT_EQ(dump(data()).toStdString(), shipped.toStdString());
}

TEST_P(VerifyDatabaseTest, NullDuesAndLastAssociationBecomeZeroAtEveryOpening)
{
    buildOldSchema(data());
    VerifyDatabase();
    data().Execute("UPDATE ReserveParameters SET MonthlyDues = NULL WHERE Units = 12");
    data().Execute("UPDATE INIFile SET LastAssociationID = NULL");
    data().Execute("UPDATE ReserveParameters SET TaxRate = 0.25");

    VerifyDatabase();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE MonthlyDues = 0").toInt(), 3);
    EXPECT_EQ(scalar("SELECT LastAssociationID FROM INIFile").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE TaxRate = 0.25").toInt(), 3);
}

TEST_P(VerifyDatabaseTest, UpgradeCutOffBetweenAddingAndFillingIsCompletedAtTheNextOpening)
{
    buildOldSchema(data());
    // As a kill after the first rate column and a year table's ids were added, before their fill, leaves it.
    data().catalog().AddColumn(QStringLiteral("ReserveParameters"), col("TaxRate", ColumnType::Single));
    data().catalog().AddColumn(QStringLiteral("2011ReserveStudy"), col("ID", ColumnType::Integer32));

    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE TaxRate = 0 AND Contingency = 0 "
                     "AND InflationDues = InflationRate").toInt(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE ID = Sequence").toInt(), 3);

    // Once a column has values, a Null of one row is the user's and stays; so do the contingencies of rows
    // saved by the program, which never enters one, while the other rates have values.
    data().Execute("UPDATE ReserveParameters SET TaxRate = NULL WHERE Units = 12");
    data().Execute("UPDATE ReserveParameters SET Contingency = NULL");
    data().Execute("UPDATE [2011ReserveStudy] SET ID = NULL WHERE Component = 'Pool'");
    VerifyDatabase();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE TaxRate IS NULL").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE Contingency IS NULL").toInt(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [2011ReserveStudy] WHERE ID IS NULL").toInt(), 1);
}

// An upgrade cut off between the columns it adds to Associations (the picture and the fiscal year added, the
// units and the update date not): the next opening adds the rest, and the one after it finds nothing to do.
TEST_P(VerifyDatabaseTest, AssociationColumnsLeftOutByACutOffUpgradeAreAddedAtTheNextOpening)
{
    buildOldSchema(data());
    data().catalog().CreateTable(table(QStringLiteral("Associations"),
                                       {col("AssociationID", ColumnType::Integer32), col("AssociationName", ColumnType::Text, 255),
                                        col("AssociationPicture", ColumnType::Text, 255),
                                        col("FYEndingDate", ColumnType::Integer16)}));
    data().Execute("INSERT INTO Associations (AssociationID, AssociationName) VALUES (0, 'Sample Data')");

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        VerifyDatabase();
        EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
        for (const char* name : {"AssociationPicture", "FYEndingDate", "Units", "UpdateDate"})
            EXPECT_TRUE(data().catalog().hasColumn("Associations", name)) << name;
    }
    data().Execute("UPDATE Associations SET Units = 41, UpdateDate = #03/05/2009# WHERE AssociationID = 0");
    EXPECT_EQ(scalar("SELECT Units FROM Associations WHERE AssociationID = 0").toInt(), 41);
    EXPECT_EQ(scalar("SELECT UpdateDate FROM Associations WHERE AssociationID = 0").toDate(), QDate(2009, 3, 5));
}

// Rows that cannot move into the rebuilt table stay where they were, and the opening ends in the report.
TEST_P(VerifyDatabaseTest, KeyRebuildThatCannotCopyLeavesTheTableAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(db::Connection&)> spoil;
        const char* refusal; // the column the opening's check names before the rebuild, else the rebuild fails
    };
    const QList<Case> cases = {
        {"a column of the copy is missing",
         [](db::Connection& cn) {
             cn.catalog().DropTable("ReserveParameters");
             cn.catalog().CreateTable(table("ReserveParameters", {col("FYEndingDate", ColumnType::DateTime),
                                                                  col("InflationRate", ColumnType::Single),
                                                                  col("InterestRate", ColumnType::Single),
                                                                  col("ReserveBalance", ColumnType::Currency),
                                                                  col("AnnualProvision", ColumnType::Currency),
                                                                  col("Units", ColumnType::Integer32)}));
             for (int year : {2010, 2011})
                 insert(cn, "ReserveParameters", {"FYEndingDate", "Units"},
                        {QDateTime(QDate(year, 12, 31), QTime()), 41});
         },
         "the column LastUpdate of the table ReserveParameters is missing"},
        {"a keyless table holds one fiscal year twice",
         [](db::Connection& cn) {
             cn.catalog().DropTable("ReserveParameters");
             cn.catalog().CreateTable(table("ReserveParameters", {col("FYEndingDate", ColumnType::DateTime),
                                                                  col("InflationRate", ColumnType::Single),
                                                                  col("InterestRate", ColumnType::Single),
                                                                  col("ReserveBalance", ColumnType::Currency),
                                                                  col("AnnualProvision", ColumnType::Currency),
                                                                  col("Units", ColumnType::Integer32),
                                                                  col("LastUpdate", ColumnType::DateTime)}));
             for (int units : {41, 42})
                 insert(cn, "ReserveParameters", {"FYEndingDate", "Units"},
                        {QDateTime(QDate(2011, 12, 31), QTime()), units});
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& t : data().catalog().Tables())
            data().catalog().DropTable(t);
        buildOldSchema(data());
        c.spoil(data());
        services.messages.shown.clear();

        if (c.refusal) {
            QString text;
            EXPECT_EQ(testing_support::errorOf([] { VerifyDatabase(); }, &text), errUnusableDataFile);
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.refusal))) << text.toStdString();
        } else {
            EXPECT_THROW(VerifyDatabase(), vb::ProgramEnded);
            EXPECT_EQ(location(), QString("Unexpected Error in modOpenDatabases:VerifyDatabase.  Rtn:2"));
        }
        db::Catalog catalog = data().catalog();
        EXPECT_FALSE(catalog.hasTable("ReserveParametersSAVE"));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters").toInt(), 2);
        EXPECT_TRUE(catalog.PrimaryKey("ReserveParameters").isEmpty());
    }
}

TEST_P(VerifyDatabaseTest, RowsLeftInTheSavedTableByAnInterruptedRebuildComeBack)
{
    buildOldSchema(data());
    data().catalog().RenameTable("ReserveParameters", "ReserveParametersSAVE");

    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
    EXPECT_FALSE(data().catalog().hasTable("ReserveParametersSAVE"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 0").toInt(), 3);
}

// A rebuild cut off after the new table was made (table changes commit at once on a server): while the new
// table is empty the saved rows go back and the rebuild runs again; once they have all arrived only the saved
// table goes.
TEST_P(VerifyDatabaseTest, ARebuildCutOffAfterMakingTheNewTableIsCompleted)
{
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled, saved table not dropped" : "made, not filled");
        for (const QString& t : data().catalog().Tables())
            data().catalog().DropTable(t);
        buildOldSchema(data());
        // A saved table that can be copied has the columns of the current layout.
        if (filled)
            VerifyDatabase();
        data().catalog().RenameTable("ReserveParameters", "ReserveParametersSAVE");
        ASSERT_TRUE(CreateTable(data(), "ReserveParameters"));
        const QString columns = "FYEndingDate, InflationRate, InterestRate, ReserveBalance, AnnualProvision, Units, "
                                "LastUpdate, AssociationID, MonthlyDues, TaxRate, Contingency, InflationDues";
        if (filled)
            data().Execute("INSERT INTO ReserveParameters (" + columns + ") SELECT " + columns +
                           " FROM ReserveParametersSAVE");

        VerifyDatabase();
        EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
        EXPECT_FALSE(data().catalog().hasTable("ReserveParametersSAVE"));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = 0 AND MonthlyDues = 0").toInt(), 3);
        EXPECT_TRUE(getPK("ReserveParameters").contains("AssociationID"));
    }
}

// Associations and its seed row are made in one step: a seed row that cannot be written leaves no table
// without it, and the next opening makes both.
TEST_P(VerifyDatabaseTest, AnUpgradeCutOffBeforeTheSeedRowLeavesNoEmptyAssociations)
{
    buildOldSchema(data());
    // A required column that the seed row does not fill: the insert fails after the table was made.
    gcnControl.Execute("INSERT INTO TableDefinitions (TableName, FieldName, FieldType, FieldSize, IndexType, "
                       "FieldSequence, IsLinkOnly, IsActive) VALUES ('Associations', 'Required', 4, Null, 1, 6, False, True)");
    EXPECT_THROW(VerifyDatabase(), vb::ProgramEnded);
    EXPECT_EQ(location(), QString("Unexpected Error in modOpenDatabases:VerifyDatabase.  Rtn:1"));
    EXPECT_FALSE(data().catalog().hasTable("Associations"));

    gcnControl.Execute("DELETE FROM TableDefinitions WHERE FieldName = 'Required'");
    services.messages.shown.clear();
    VerifyDatabase();
    EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Associations").toInt(), 1);
    EXPECT_EQ(scalar("SELECT AssociationName FROM Associations WHERE AssociationID = 0").toString(), "Sample Data");
    EXPECT_EQ(data().catalog().Tables().filter("Associations", Qt::CaseInsensitive), QStringList({"Associations"}));
}

// An earlier release could leave Associations made and empty while the study's rows belong to association 0:
// the seed row is added at the next opening. Associations that the user deleted with their rows stay deleted.
TEST_P(VerifyDatabaseTest, AnAssociationsTableLeftWithoutItsSeedRowIsCompleted)
{
    for (const bool rowsLeft : {true, false}) {
        SCOPED_TRACE(rowsLeft ? "the study's rows under association 0" : "every association deleted with its rows");
        for (const QString& t : data().catalog().Tables())
            data().catalog().DropTable(t);
        buildOldSchema(data());
        VerifyDatabase();
        data().Execute("DELETE FROM Associations");
        if (!rowsLeft)
            data().Execute("DELETE FROM ReserveParameters");

        VerifyDatabase();
        EXPECT_TRUE(services.messages.shown.isEmpty()) << location().toStdString();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Associations").toInt(), rowsLeft ? 1 : 0);
        if (rowsLeft) {
            EXPECT_EQ(scalar("SELECT Units FROM Associations WHERE AssociationID = 0 AND AssociationName = 'Sample Data'")
                          .toInt(),
                      41);
        }
    }
}

// A database chosen by mistake is left as it is; the opening reports it so that the user can choose again.
TEST_P(VerifyDatabaseTest, DatabaseWithoutReserveParametersIsRefusedUnchanged)
{
    data().catalog().CreateTable(table("Contacts", {col("Name", ColumnType::Text, 50)}));
    try {
        VerifyDatabase();
        ADD_FAILURE() << "accepted";
    } catch (const vb::VBError& e) {
        EXPECT_EQ(e.number(), db::errInputTableNotFound);
        EXPECT_TRUE(e.description().contains("'ReserveParameters'"));
    }
    EXPECT_EQ(data().catalog().Tables(), QStringList({"Contacts"}));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// A gap that has no repair, or whose repair did not take, is reported once with its stage; nothing loops.
TEST_P(VerifyDatabaseTest, GapsWithoutRepairEndTheOpeningWithTheirStage)
{
    struct Case {
        const char* what;
        std::function<void(db::Connection&)> spoil;
        int stage; // 0: refused by the opening's column check before any repair, as an unusable file
    };
    const QList<Case> cases = {
        {"no component template", [](db::Connection& cn) { cn.catalog().DropTable("ReserveStudy"); }, 1},
        {"an income template without its item column",
         [](db::Connection& cn) { cn.catalog().CreateTable(table("IncomeItems", {col("Other", ColumnType::Text)})); },
         0},
        {"no program row table", [](db::Connection& cn) { cn.catalog().DropTable("INIFile"); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& t : data().catalog().Tables())
            data().catalog().DropTable(t);
        buildOldSchema(data());
        c.spoil(data());
        services.messages.shown.clear();

        if (c.stage == 0) {
            QString text;
            EXPECT_EQ(testing_support::errorOf([] { VerifyDatabase(); }, &text), errUnusableDataFile);
            EXPECT_TRUE(text.contains(QStringLiteral("of the table IncomeItems is missing"))) << text.toStdString();
            continue;
        }
        EXPECT_THROW(VerifyDatabase(), vb::ProgramEnded);
        EXPECT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(location(), QString("Unexpected Error in modOpenDatabases:VerifyDatabase.  Rtn:") +
                                  QString::number(c.stage));
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, VerifyDatabaseTest, ::testing::Values(BackEnd::SQLite, BackEnd::MariaDB),
                         backEndName);

} // namespace
