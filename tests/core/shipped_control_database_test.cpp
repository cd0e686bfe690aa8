// The control database as the build ships it in the program folder.
#include "ControlDatabaseFixture.h"
#include "core/BuildInfo.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace control_db_test {
namespace {

using Shipped = ControlDatabaseTest;

// Checks the built control database against what the build options and the program's readers
// require. The tests open the file through the shared fixture and read its tables row by row,
// comparing them with expected lists written here or derived from the RS_PROVIDERS setting. The
// first test instead builds its own connection strings, because it has to try a missing and a
// wrong password before the right one.
TEST_F(Shipped, OpensWithTheInstallationPasswordOnly)
{
    const QString password = installation(QStringLiteral("ControlDatabase/Password"));
    EXPECT_EQ(password.size(), 8);

    const QString base = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + cfgFile();
    for (const QString& wrong : {QString(), QStringLiteral(";JET OLEDB:Database Password=wrong123")}) {
        try {
            db::Connection cn(base + wrong);
            ADD_FAILURE() << "opened without the installation password";
        } catch (const vb::VBError& e) {
            // Comparing the error number keeps another failure, such as a file that isn't there,
            // from passing as a refused password.
            EXPECT_EQ(e.number(), db::errNotValidPassword);
        }
    }
    db::Connection cn(base + QStringLiteral(";JET OLEDB:Database Password=") + password);
    EXPECT_TRUE(cn.isOpen());
    cn.Close();

    // The password is kept beside the program, readable by every user of the installation (each copy needs
    // it) and changed by its owner only; never inside the database.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask drops the owner's bits, so only group and other access is compared: both may read,
    // neither may write.
    EXPECT_EQ(QFileInfo(QStringLiteral(RS_TEST_PROGRAM_DIR "/ReserveStudy.ini")).permissions() & others,
              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile file(cfgFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(password.toUtf8()));
}

TEST_F(Shipped, SupportedProvidersFollowTheBuildOption)
{
    // Code 4 is left out even when the option lists it, so "1;4;5" gives {1, 5}. Empty parts are
    // skipped because toInt() would turn them into 0.
    QSet<int> expected;
    for (const QString& code : QStringLiteral(RS_PROVIDERS).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (code.toInt() != 4)
            expected.insert(code.toInt());
    }
    db::Connection cn = openFile(cfgFile());
    db::Recordset rs = cn.OpenRecordset(QStringLiteral("SELECT * FROM DataProviders ORDER BY ID"));
    QSet<int> supported;
    // A list beside the set, because a set would hide a repeated ID.
    QList<int> ids;
    for (; !rs.eof(); rs.MoveNext()) {
        const int id = rs.value(QStringLiteral("ID")).toInt();
        ids.append(id);
        EXPECT_FALSE(rs.value(QStringLiteral("Description")).toString().isEmpty()) << id;
        if (rs.value(QStringLiteral("IsSupported")).toBool())
            supported.insert(id);
        if (id == 5) {
            EXPECT_TRUE(rs.value(QStringLiteral("ProviderName")).toString().contains(QLatin1String("MySQL")));
        }
    }
    // All five rows must be present whatever the build option says; the option changes only which
    // of them are marked as supported.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(supported, expected);
}

// The stored definitions must build the tables with the columns and keys the data database needs.
TEST_F(Shipped, TableDefinitionsDescribeTheCreatableTables)
{
    // Column order matters here: each list is compared with the rows sorted by FieldSequence, so a
    // column's position is its slot number, as with InflationRate in slot 1.
    const QMap<QString, QStringList> columns{
        {QStringLiteral("ReserveParameters"),
         {"FYEndingDate", "InflationRate", "InterestRate", "ReserveBalance", "AnnualProvision", "Units", "LastUpdate",
          "AssociationID", "MonthlyDues", "TaxRate", "Contingency", "InflationDues"}},
        {QStringLiteral("Associations"),
         {"AssociationID", "AssociationName", "AssociationPicture", "FYEndingDate", "Units", "UpdateDate"}},
        {QStringLiteral("IncomeItems"),
         {"AssociationID", "AccountNumber", "IncomeItem", "IncomeAmount", "Unit", "LastUpdate"}},
    };
    // Key columns appear in field order too: in ReserveParameters, FYEndingDate is slot 0 and
    // AssociationID slot 7. IncomeItems is listed with no key so that a key added to it is
    // noticed.
    const QMap<QString, QStringList> keys{
        {QStringLiteral("ReserveParameters"), {"FYEndingDate", "AssociationID"}},
        {QStringLiteral("Associations"), {"AssociationID"}},
        {QStringLiteral("IncomeItems"), {}},
    };
    db::Connection cn = openFile(cfgFile());
    db::Recordset rs = cn.OpenRecordset(
        QStringLiteral("SELECT * FROM TableDefinitions WHERE IsActive = True ORDER BY TableName, FieldSequence"));
    QMap<QString, QStringList> seenColumns, seenKeys;
    for (; !rs.eof(); rs.MoveNext()) {
        const QString table = rs.value(QStringLiteral("TableName")).toString();
        const QString field = rs.value(QStringLiteral("FieldName")).toString();
        EXPECT_FALSE(rs.value(QStringLiteral("IsLinkOnly")).toBool()) << field.toStdString();
        // Field slots are numbered 0 to N-1 without gaps or repeats.
        EXPECT_EQ(rs.value(QStringLiteral("FieldSequence")).toInt(), seenColumns[table].size()) << field.toStdString();
        const int type = rs.value(QStringLiteral("FieldType")).toInt();
        EXPECT_TRUE(QList<int>({1, 3, 4, 5, 6, 7, 8, 10}).contains(type)) << field.toStdString();
        // A size is required for type 10 and must be null for the other types.
        EXPECT_EQ(rs.isNull(QStringLiteral("FieldSize")), type != 10) << field.toStdString();
        // Must come after the slot check, which uses the list's size before this field is added as
        // the expected number: 0 for a table's first row.
        seenColumns[table].append(field);
        if (rs.value(QStringLiteral("IndexType")).toInt() == 1)
            seenKeys[table].append(field);
    }
    // Compares whole maps, so an active definition for a fourth table fails as surely as a missing
    // column.
    EXPECT_EQ(seenColumns, columns);
    // Looked up table by table, since seenKeys has no entry for a table without key rows; value()
    // then returns an empty list, which matches IncomeItems, where comparing the maps would fail.
    for (auto key = keys.cbegin(); key != keys.cend(); ++key)
        EXPECT_EQ(seenKeys.value(key.key()), key.value()) << key.key().toStdString();
}

TEST_F(Shipped, CatalogueTablesHaveTheColumnsTheirReadersUse)
{
    db::Connection cn = openFile(cfgFile());
    db::Catalog catalog = cn.catalog();
    // Only presence is tested, so further columns or another order in these tables do no harm.
    const QMap<QString, QStringList> expected{
        {QStringLiteral("Reports"),
         {"ReportNumber", "ReportForm", "ReportName", "IsActive", "DateRange", "UseStartDate", "UseEndDate"}},
        {QStringLiteral("ReportItems"), {"Type", "Sequence", "Formatting", "Description"}},
    };
    for (auto table = expected.cbegin(); table != expected.cend(); ++table) {
        for (const QString& column : table.value())
            EXPECT_TRUE(catalog.hasColumn(table.key(), column)) << table.key().toStdString() << "." << column.toStdString();
    }
}

} // namespace
} // namespace control_db_test
