#include "reports/ReportCatalogue.h"

#include "data/data.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"

namespace {

QList<ReportCatalogueRow> makeCatalogue()
{
    using S = ReportDataSource;
    return {
        {1, QStringLiteral("rptYearlySummary"), true, 720, 360, 360, 360, {}, S::None},
        {2, QStringLiteral("rptSummary"), false, 360, 360, 360, 360, QStringLiteral(" Reserve Funding Summary"), S::DataDatabase},
        {3, QStringLiteral("rptExpenses"), false, 1440, 720, 1440, 720, QStringLiteral(" Expense Detail"), S::DataDatabase},
        {4, QStringLiteral("rptMonthlyDues"), false, 1440, 720, 1440, 720, {}, S::DataDatabase},
        {5, QStringLiteral("rptPercentFunded"), false, 360, 360, 360, 360, QStringLiteral(" Reserve Percent Funded Detail"), S::DataDatabase},
        {6, QStringLiteral("rptComponentList"), false, 720, 720, 720, 720, QStringLiteral(" Reserve Component List Detail"), S::DataDatabase},
        {7, QStringLiteral("rptContributionBreakdown"), false, 1080, 720, 1080, 720, {}, S::DataDatabase},
        {8, QStringLiteral("rptExecutiveSummary"), false, 360, 360, 360, 360, QStringLiteral(" Executive Summary"), S::DataDatabase},
        // Of the two vertical margins the larger one is on top, under the binding edge of a stapled study.
        {9, QStringLiteral("rptExpenditureDetail"), false, 1080, 1080, 1080, 360, {}, S::DataDatabase},
        {15, QStringLiteral("rptFullReport"), false, 360, 360, 360, 360, {}, S::ControlDatabase},
    };
}

QString bracketed(const QString& table) { return QLatin1Char('[') + table + QLatin1Char(']'); }

// The first projection year's interest income (row kind 5 of the last generated projection).
vb::Currency firstYearInterest()
{
    db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT Year1 FROM ReserveOutput WHERE Type = 5"));
    rs.MoveFirst();
    const vb::Currency interest = vb::CCur(rs.value(QStringLiteral("Year1")));
    rs.Close();
    return interest;
}

// A year table is shared by every association and has no index, so a query that joins it to a generated table
// reads it first, once, and looks the generated table up by its key. SQLite would put the generated table
// first (its key on the year looks selective) and scan the year table once per row; its CROSS JOIN keeps
// the written order. A server's planner finds that order for an inner join itself.
QString yearTableFirstJoin()
{
    return gcnData.backEnd() == db::BackEnd::SQLite ? QStringLiteral("CROSS JOIN") : QStringLiteral("INNER JOIN");
}

} // namespace

const QList<ReportCatalogueRow>& ReportCatalogue()
{
    static const QList<ReportCatalogueRow> rows = makeCatalogue();
    return rows;
}

const ReportCatalogueRow* FindReportCatalogueRow(short number)
{
    for (const ReportCatalogueRow& row : ReportCatalogue())
        if (row.number == number) return &row;
    return nullptr;
}

QString InterestText(double amount) { return vb::Format(amount, QStringLiteral("#0.00")).remove(QLatin1Char(',')); }

ReportQuery BuildReportQuery(short number, const ReportQueryValues& v)
{
    const QString components = bracketed(PerYearTableName(v.fiscalYear, PerYearTable::ReserveStudy));
    const QVariant association = v.associationID;
    switch (number) {
    case 2:
        return {QStringLiteral("SELECT Sequence, AccountNumber, Component, YearNew, EstReplacementCost, EstUsefulYears, "
                               "EstRemainYears FROM ") +
                    components + QStringLiteral(" WHERE AssociationID = ? ORDER BY Sequence, AccountNumber, Component"),
                {association}};
    case 3:
        return {QStringLiteral("SELECT * FROM ") + bracketed(PerYearTableName(v.fiscalYear, PerYearTable::ExpenseItems)) +
                    QStringLiteral(" WHERE AssociationID = ? ORDER BY ExpenseItem"),
                {association}};
    case 4: {
        QStringList columns;
        for (int year = 1; year <= 30; ++year)
            columns << QStringLiteral("[Year%1]/[Units]/12 AS MonthlyDues%1").arg(year);
        return {QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" From ReserveOutput WHERE ReserveOutput.Type=8"),
                {}};
    }
    case 5:
        return {QStringLiteral("SELECT [Year], StartReserveBalance, FullyFundedBalance, PercentFunded, "
                               "AnnualReserveContribution, SpecialAssessments, InterestIncome, ReserveExpenses "
                               "FROM PercentFunded ORDER BY Year"),
                {}};
    case 6:
        return {QStringLiteral("SELECT ID,AccountNumber, Component,EstUsefulYears, EstRemainYears, EstReplacementCost "
                               "FROM ") +
                    components + QStringLiteral(" WHERE AssociationID = ? ORDER BY Sequence, Component"),
                {association}};
    case 7:
        // The association's components first, each finding its funding row by the funding table's key: the
        // condition on the components' AssociationID keeps only matched rows, so this is the same set as the
        // funding rows joined to their components.
        return {QStringLiteral("SELECT [Year], [FundingDetail].[ID], AccountNumber, Component, EstUsefulYears, "
                               "FundingDetail.EstRemainYears, FundingDetail.EstReplacementCost, "
                               "FundingDetail.FullyFundedBalance, FundingDetail.CurrentFundBal, "
                               "FundingDetail.ReserveContributions FROM ") +
                    components + QLatin1Char(' ') + yearTableFirstJoin() + QStringLiteral(" FundingDetail ON [FundingDetail].[ID] = ") +
                    components +
                    QStringLiteral(".[ID] WHERE AssociationID = ? AND [Year] = ? ORDER BY [Year], [FundingDetail].[ID]"),
                {association, v.fiscalYear}};
    case 8: {
        // The interest is a constant column of the one parameters row, to two places as it prints.
        const double interest = vb::CDbl(InterestText(vb::CDbl(firstYearInterest())));
        return {QStringLiteral("SELECT FYEndingDate, Units, InflationRate, InterestRate, InflationDues, TaxRate, "
                               "Contingency, ReserveBalance, AnnualProvision, ? AS AnnualInterest "
                               "FROM ReserveParameters WHERE AssociationID = ? AND FYEndingDate = ?"),
                {interest, association, QDateTime(v.fyEndingDate, QTime(0, 0))}};
    }
    case 9:
        return {QStringLiteral("SELECT FiscalYear, ExpenditureDetail.ID, AccountNumber, Component, Expenditure "
                               "FROM ExpenditureDetail LEFT JOIN ") +
                    components + QStringLiteral(" ON [ExpenditureDetail].[ID] = ") + components +
                    QStringLiteral(".[ID] WHERE AssociationID = ? AND Expenditure < 0 ORDER BY FiscalYear, Component"),
                {association}};
    case 15:
        return {QStringLiteral("SELECT Formatting, Description FROM ReportItems WHERE Type = 1 ORDER BY Type, Sequence"),
                {}};
    default: return {};
    }
}
