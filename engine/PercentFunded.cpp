// FundingDetail and PercentFunded: each component's fully funded balance, its share of the reserve and of
// the contributions, and the percent funded of every projection year.
#include "engine/EngineInternals.h"
#include "engine/FundingMath.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"

namespace {

// Turns a table with one row per kind into one record per year, so each row read fills a single
// field in all thirty records. Index 0 is never filled, which keeps an array index equal to the
// number in the Year column's name. A kind that has no row leaves its field at the default in
// every year.
std::array<engine::FundingYear, engine::kProjectionYears + 1> ReadProjection()
{
    std::array<engine::FundingYear, engine::kProjectionYears + 1> years{};
    // Built once, on the first call, and reused afterwards. The bounds 2 and 5 are the numeric
    // values of the four kinds in the switch below, so handling another kind there means widening
    // this range as well.
    static const QString sql = [] {
        QString text = QStringLiteral("SELECT [Type]");
        for (int y = 1; y <= engine::kProjectionYears; ++y) text += QStringLiteral(", [Year%1]").arg(y);
        return text + QStringLiteral(" FROM ReserveOutput WHERE [Type] >= 2 AND [Type] <= 5");
    }();
    db::Recordset rs = gcnData.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
    for (; !rs.eof(); rs.MoveNext()) {
        const short type = vb::CInt(rs.value(QStringLiteral("Type")));
        for (int y = 1; y <= engine::kProjectionYears; ++y) {
            const vb::Currency v = rs.currency(engine::YearColumnNames()[y]);
            switch (type) {
            // Expenditures are stored as money leaving the reserve, hence negative; the sign is
            // turned here so that a stored -1,200.00 becomes expenses of 1,200.00. The other three
            // kinds keep their sign.
            case ReserveOutputTotalExpenditures: years[y].expenses = -v; break;
            case ReserveOutputStartingBalance: years[y].startBalance = v; break;
            case ReserveOutputContribution: years[y].contribution = v; break;
            case ReserveOutputInterest: years[y].interest = v; break;
            default: break;
            }
        }
    }
    rs.Close();
    return years;
}

// The fiscal year selects the table, and a table name cannot be a bound parameter, so it goes into
// the text while the association is bound. ID settles the order of components that share a
// Sequence. No matching rows give an empty list, which CreatePercentFunded handles before
// computing.
QList<engine::FundingComponent> ReadComponents(int fiscalYear)
{
    QList<engine::FundingComponent> components;
    // A fixed order keeps the allocation of equal rows the same on every back end.
    db::Recordset rs = gcnData.OpenRecordset(
        QStringLiteral("SELECT ID, EstReplacementCost, EstUsefulYears, EstRemainYears FROM [%1] "
                       "WHERE AssociationID = ? ORDER BY Sequence, ID")
            .arg(PerYearTableName(fiscalYear, PerYearTable::ReserveStudy)),
        {engineWindow().associationID()}, db::CursorType::ForwardOnly);
    for (; !rs.eof(); rs.MoveNext()) {
        engine::FundingComponent c;
        c.id = vb::CLng(rs.value(QStringLiteral("ID")));
        c.cost = vb::CSng(rs.value(QStringLiteral("EstReplacementCost")));
        c.useful = vb::CSng(rs.value(QStringLiteral("EstUsefulYears")));
        c.remain = vb::CSng(rs.value(QStringLiteral("EstRemainYears")));
        components.append(c);
    }
    rs.Close();
    return components;
}

// Both tables are filled in one transaction, so a failure at any insert keeps neither the detail
// rows nor the percent rows.
void WriteFunding(const engine::FundingResult& result)
{
    gcnData.BeginTrans();
    try {
        const QString detailSql = QStringLiteral(
            "INSERT INTO FundingDetail ([Year], [ID], [Sequence], [EstRemainYears], [EstReplacementCost], "
            "[FullyFundedBalance], [CurrentFundBal], [ReserveContributions]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const engine::FundingDetailRow& r : result.detail)
            gcnData.Execute(detailSql, {r.year, r.id, r.sequence, r.remain, engine::MoneyParam(r.cost),
                                        engine::MoneyParam(r.fullyFunded), engine::MoneyParam(r.currentFundBal),
                                        engine::MoneyParam(r.reserveContributions)});
        const QString percentSql = QStringLiteral(
            "INSERT INTO PercentFunded ([Year], [StartReserveBalance], [FullyFundedBalance], [PercentFunded], "
            "[AnnualReserveContribution], [SpecialAssessments], [InterestIncome], [ReserveExpenses]) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // SpecialAssessments is written as 0 for every year, and the percentage is passed as a
        // plain number, not through the money conversion.
        for (const engine::PercentFundedRow& r : result.percent)
            gcnData.Execute(percentSql, {r.year, engine::MoneyParam(r.startBalance),
                                         engine::MoneyParam(r.fullyFunded), QVariant(r.percentFunded),
                                         engine::MoneyParam(r.contribution), QVariant(0.0),
                                         engine::MoneyParam(r.interest), engine::MoneyParam(r.expenses)});
        gcnData.CommitTrans();
    } catch (...) {
        // A VBError from the rollback is dropped so that the rethrow below still carries the first
        // error, the one that explains why the write failed.
        try {
            gcnData.RollbackTrans();
        } catch (const vb::VBError&) {
        }
        throw;
    }
}

} // namespace

// Works from the ReserveOutput rows already stored, so the projection must be written before this
// runs.
short CreatePercentFunded(const QString& fiscalYear)
{
    // Names the step reached in the error text; declared outside the try block so the handler can
    // still read it.
    short stage = 1;
    try {
        // Both tables are recreated before any input is read, so the early return for a study
        // without components leaves no funding rows behind.
        engine::RecreateGeneratedTable(engine::FundingDetailDef(), stage, 1);
        engine::RecreateGeneratedTable(engine::PercentFundedDef(), stage, 4);

        stage = 6;
        const std::array<engine::FundingYear, engine::kProjectionYears + 1> years = ReadProjection();
        const float inflation = vb::CSng(grsReserveParameters.value(QStringLiteral("InflationRate")));
        // One number serves twice: "2011" becomes 2011, which picks the component table and is the
        // first year handed to the computation.
        const int firstYear = vb::CInt(fiscalYear);
        const QList<engine::FundingComponent> components = ReadComponents(firstYear);
        // Having no components is told to the user and is not an error. The return value is 0 here
        // too, so a caller cannot tell this case from a full run.
        if (components.isEmpty()) {
            gstrMsgText = QStringLiteral("No Reserve Component data has been entered.\r\n"
                                         "Fully Funded Balance will not be calculated.");
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
            vb::pauses().repaintOnly();
            vb::Sleep(1000);
            return 0;
        }
        WriteFunding(engine::ComputeFunding(firstYear, inflation, components, years));
        vb::pauses().repaintOnly();
        vb::Sleep(1000);
    } catch (const vb::VBError& e) {
        engine::ReportProjectionError(QStringLiteral("Module1:CreatePercentFunded: ") + QString::number(stage), e);
    }
    return 0;
}
