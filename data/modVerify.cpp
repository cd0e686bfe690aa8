// Verification and in-place upgrade of the data database, run by every opening of the data connection.
// What is missing is learnt from the catalogue; each gap has one repair, after which the catalogue is
// asked again, and a gap that is still there is an unexpected error (a repair is never repeated).
#include "data/data.h"

#include "core/core.h"
#include "data/SqlNames.h"
#include "data/modCreateTable.h"
#include "data/modVerifySchema.h"
#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "platform/forms/Services.h"

namespace {

const QString kAssociations = QStringLiteral("Associations");
const QString kReserveParameters = QStringLiteral("ReserveParameters");
const QString kIncomeItems = QStringLiteral("IncomeItems");
const QString kINIFile = QStringLiteral("INIFile");
// Associations while it is made and filled on a back end whose table changes commit at once.
const QString kAssociationsWorking = QStringLiteral("AssociationsNEW");

// Slots 1 to 4 hold the fixed tables; the per-year tables fill the rest of the 1,000 slots.
const QStringList kFixedTables = {kAssociations, kReserveParameters, QStringLiteral("ExpenseItems"),
                                  QStringLiteral("ReserveStudy")};
constexpr int kTableSlots = 1000;

// The value of the name's first four characters read as a number: the leading digits among them.
int leadingYear(const QString& name)
{
    int value = 0;
    for (int i = 0; i < 4 && i < name.size() && name.at(i).isDigit(); ++i)
        value = value * 10 + name.at(i).digitValue();
    return value;
}

db::ColumnDef column(const QString& name, db::ColumnType type, int size = 0, QVariant defaultValue = {})
{
    db::ColumnDef c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.defaultValue = std::move(defaultValue);
    return c;
}

class Verifier {
public:
    explicit Verifier(db::Connection cn) : m_cn(std::move(cn)), m_schema(m_cn) {}

    int stage = 0;


    // Stage 0, before anything changes: a rebuild cut off earlier is put right, and a database without
    // ReserveParameters is no data database of this program.
    bool prepare()
    {
        stage = 0;
        m_schema.RecoverInterruptedRebuild();
        return m_schema.hasTable(kReserveParameters);
    }

    void run()
    {
        stage = 0;
        listTables();

        stage = 1;
        for (const QString& table : m_tables)
            verifyAssociationKey(table);

        stage = 2;
        if (!m_schema.hasColumn(kReserveParameters, QStringLiteral("MonthlyDues"))) {
            m_schema.AddColumn(kReserveParameters, column(QStringLiteral("MonthlyDues"), db::ColumnType::Currency));
            m_schema.RequireColumn(kReserveParameters, QStringLiteral("MonthlyDues"));
        }
        resetNulls(kReserveParameters, QStringLiteral("MonthlyDues"));
        if (!getPK(kReserveParameters).contains(QLatin1String("AssociationID"))) {
            m_schema.RebuildReserveParametersKey();
            if (!getPK(kReserveParameters).contains(QLatin1String("AssociationID")))
                vb::Raise(vb::errInvalidCall, QStringLiteral("The key of ReserveParameters still lacks AssociationID"));
        }

        stage = 3;
        for (int slot = 3; slot < m_tables.size(); ++slot)
            if (m_tables.at(slot).endsWith(QLatin1String("ReserveStudy")))
                verifyComponentID(m_tables.at(slot));

        stage = 4;
        if (!m_schema.hasTable(kIncomeItems)) {
            CreateTable(m_cn, kIncomeItems);
            m_schema.RequireTable(kIncomeItems);
        }
        m_schema.RequireColumn(kIncomeItems, QStringLiteral("IncomeItem"));

        stage = 5;
        m_schema.AddRateColumns();

        stage = 6;
        // Each column on its own: an upgrade cut off between them (or a back end whose table changes commit
        // one by one) leaves some added and some not, and the next opening adds the rest.
        const QList<db::ColumnDef> pictureColumns = {
            column(QStringLiteral("AssociationPicture"), db::ColumnType::Text, 255),
            column(QStringLiteral("FYEndingDate"), db::ColumnType::Integer16),
            column(QStringLiteral("Units"), db::ColumnType::Integer16),
            column(QStringLiteral("UpdateDate"), db::ColumnType::DateTime)};
        for (const db::ColumnDef& c : pictureColumns) {
            if (m_schema.hasColumn(kAssociations, c.name))
                continue;
            m_schema.AddColumn(kAssociations, c);
            m_schema.RequireColumn(kAssociations, c.name);
        }
        completeAssociations();

        stage = 7;
        m_schema.RequireTable(kINIFile);
        if (!m_schema.hasColumn(kINIFile, QStringLiteral("LastAssociationID"))) {
            m_schema.AddColumn(kINIFile, column(QStringLiteral("LastAssociationID"), db::ColumnType::Integer32));
            m_schema.RequireColumn(kINIFile, QStringLiteral("LastAssociationID"));
        }
        resetNulls(kINIFile, QStringLiteral("LastAssociationID"));
    }

private:
    // Sets the column's Nulls to 0, writing only when a row has one: an opening that writes fails on a
    // database that another program holds locked or that the user may only read.
    void resetNulls(const QString& table, const QString& column)
    {
        const QString where = QStringLiteral(" WHERE ISNULL(") + column + QStringLiteral(")");
        if (m_cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + where).toLongLong() > 0)
            m_cn.Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = 0") +
                         where);
    }

    // Stage 0: the fixed tables, then every table whose first four characters give a year above zero.
    // Those names come from a database that other copies share, so only plain names are taken.
    void listTables()
    {
        m_tables = kFixedTables;
        for (const QString& name : m_cn.catalog().Tables()) {
            if (leadingYear(name) <= 0)
                continue;
            if (!IsPlainTableName(name)) {
                WriteLog(QStringLiteral("VerifyDatabase: table name not usable, skipped"));
                continue;
            }
            if (m_tables.size() >= kTableSlots)
                RefuseDataFile(QStringLiteral("it has more than %1 year tables").arg(kTableSlots - kFixedTables.size()));
            m_tables.append(name);
        }
    }

    // Stage 1: every listed table carries the association key; rows without one belong to association 0.
    void verifyAssociationKey(const QString& table)
    {
        if (table == kAssociations && !m_schema.hasTable(kAssociations))
            createAssociations();
        m_schema.RequireTable(table);
        if (m_schema.hasColumn(table, QStringLiteral("AssociationID")))
            return;
        m_schema.AddColumn(table, column(QStringLiteral("AssociationID"), db::ColumnType::Integer32, 0, 0));
        m_cn.Execute(QStringLiteral("UPDATE ") + QuotedTableName(table) + QStringLiteral(" SET AssociationID = 0"));
        m_schema.RequireColumn(table, QStringLiteral("AssociationID"));
    }

    // The table of associations, from its stored definition, with association 0 "Sample Data", in one step
    // (an opening that finds the table made but empty would never seed it). Where table changes are
    // transactional the two commit together; elsewhere the table is made and filled under a working name and
    // then takes its own, and a working table left by an interrupted opening is made again.
    void createAssociations()
    {
        if (m_cn.backEnd() == db::BackEnd::SQLite) {
            db::Transaction transaction(m_cn);
            CreateTable(m_cn, kAssociations);
            m_schema.RequireTable(kAssociations);
            insertSampleAssociation(kAssociations);
            transaction.commit();
            return;
        }
        db::Catalog catalog = m_cn.catalog();
        if (catalog.Tables().contains(kAssociationsWorking))
            catalog.DropTable(kAssociationsWorking);
        CreateTableAs(m_cn, kAssociations, kAssociationsWorking);
        m_schema.RequireTable(kAssociationsWorking);
        insertSampleAssociation(kAssociationsWorking);
        catalog.RenameTable(kAssociationsWorking, kAssociations);
        m_schema.RequireTable(kAssociations);
    }

    void insertSampleAssociation(const QString& table)
    {
        m_cn.Execute(QStringLiteral("INSERT INTO ") + table +
                     QStringLiteral(" ( AssociationID, AssociationName, Units, UpdateDate ) ") +
                     QStringLiteral("SELECT 0 AS AssociationID, 'Sample Data' AS AssociationName, ") +
                     QStringLiteral("41 AS Units, #03/05/2009# AS UpdateDate"));
    }

    // An earlier release's upgrade could be cut off between making Associations and its seed row: the
    // study's rows then belong to an association 0 that is not there, and the selector offers none of them.
    // The seed row is added; a database whose associations were all deleted has no such rows.
    void completeAssociations()
    {
        const auto count = [this](const QString& table) {
            return m_cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                      QStringLiteral(" WHERE AssociationID = 0"))
                .toLongLong();
        };
        if (count(kAssociations) > 0 || count(kReserveParameters) == 0)
            return;
        WriteLog(QStringLiteral("VerifyDatabase: adding association 0, which the study's rows belong to"));
        insertSampleAssociation(kAssociations);
    }

    // Stage 3: a component table without ids numbers its components by their sort sequence. The numbering is
    // done whenever no row has an id yet, so that an upgrade cut off after adding the column completes.
    void verifyComponentID(const QString& table)
    {
        if (!m_schema.hasColumn(table, QStringLiteral("ID"))) {
            m_schema.AddColumn(table, column(QStringLiteral("ID"), db::ColumnType::Integer32));
            m_schema.RequireColumn(table, QStringLiteral("ID"));
        }
        if (m_schema.HasNoValues(table, QStringLiteral("ID")))
            m_cn.Execute(QStringLiteral("UPDATE ") + QuotedTableName(table) + QStringLiteral(" SET ID = Sequence"));
    }

    db::Connection m_cn;
    VerifySchema m_schema;
    QStringList m_tables; // slot 1 is index 0
};

// A database that another program holds locked, that can only be read or whose file is damaged cannot be
// checked or repaired now: the opening reports it, and the user can try again or choose another database.
bool isRefusedAccess(const vb::VBError& e)
{
    return e.number() == db::errTableInUse || e.number() == db::errReadOnly || IsDamagedDatabase(e) ||
           e.number() == errUnusableDataFile;
}

} // namespace

void VerifyDatabase()
{
    Verifier verifier(gcnData);
    bool isDataDatabase = false;
    try {
        // A file the program cannot use is refused before anything is written to it.
        CheckDataFilePages();
        CheckDataFileColumns(gcnData.catalog().Tables());
        isDataDatabase = verifier.prepare();
    } catch (const vb::VBError& e) {
        if (isRefusedAccess(e))
            throw;
        ReportUnexpectedError(QStringLiteral("modOpenDatabases:VerifyDatabase.  Rtn:0"), e);
    }
    // Nothing is created in a database chosen by mistake: the opening reports it, and the user can choose
    // another one.
    if (!isDataDatabase)
        db::RaiseDb(db::errInputTableNotFound,
                    QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it "
                                   "exists and that its name is spelled correctly.")
                        .arg(kReserveParameters));
    try {
        verifier.run();
    } catch (const vb::VBError& e) {
        if (isRefusedAccess(e))
            throw;
        ReportUnexpectedError(QStringLiteral("modOpenDatabases:VerifyDatabase.  Rtn:") + QString::number(verifier.stage),
                              e);
    }
}
