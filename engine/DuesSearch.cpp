// The Dues Calculator's estimate of the monthly dues per unit, and the extremes of the ending balances.
#include "engine/DuesSearchMath.h"
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

#include <optional>

namespace {

// The second section of the format is for negative amounts, so -1234.5 reads ($1,234.50) and
// 1234.5 reads $1,234.50.
const QString kMoney = QStringLiteral("$#,##0.00;($#,##0.00)");

QString Money(vb::Currency value) { return vb::Format(QVariant::fromValue(value), kMoney); }

// Only tells the user: it throws nothing and leaves the search running, so the caller has to
// return right after it. The text and the answer go through the shared message globals.
void StopSearch(const QString& reason)
{
    gstrMsgText = reason + QStringLiteral("\r\n") + QStringLiteral("The Estimated Monthly Dues were not calculated.");
    gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

// A box's text as money: its cleaned number (an empty box is 0), or nothing when it is no number or none that
// money holds.
std::optional<vb::Currency> TypedAmount(const QString& text)
{
    // A text the cleaning could not turn into a number comes back as a string; it is turned away
    // here, before the conversion to money is tried.
    const QVariant cleaned = UnformatNumber(text, false);
    if (cleaned.typeId() == QMetaType::QString && !vb::IsNumeric(cleaned)) return std::nullopt;
    try {
        return vb::CCur(cleaned);
    } catch (const vb::VBError& e) {
        // Just these two errors mean "no amount". Any other one goes on to the handlers of the
        // calling routine.
        if (e.number() != vb::errOverflow && e.number() != vb::errTypeMismatch) throw;
        return std::nullopt;
    }
}

} // namespace

// Reads the figures the latest projection left in gcurProjection, so a projection has to come
// first. The starting value is also the ceiling of the result.
vb::Currency GetReserveBalanceLow()
{
    vb::Currency low = vb::Currency(999999999);
    for (int y = 1; y <= engine::kProjectionYears; ++y)
        if (gcurProjection[ReserveOutputEndingBalance][y] < low) low = gcurProjection[ReserveOutputEndingBalance][y];
    return low;
}

// Works on the same shared figures as GetReserveBalanceLow. It starts from zero, so thirty
// balances below zero give 0.
vb::Currency GetReserveBalanceHigh()
{
    vb::Currency high;
    for (int y = 1; y <= engine::kProjectionYears; ++y)
        if (gcurProjection[ReserveOutputEndingBalance][y] > high) high = gcurProjection[ReserveOutputEndingBalance][y];
    return high;
}

// Runs one projection at the current settings, checks the boxes, then lets SearchDues project
// candidates through the callbacks below and shows what it found. Every stop that is told to the
// user returns 0, but 0 is not proof of a stop: a dues box of 0 whose first projection already
// lies within the tolerance is returned as the estimate.
vb::Currency CalculateEstimatedMonthlyDues()
{
    // The stage and the pass count serve the error report at the end alone; they say how far the
    // work had come when an unexpected error was raised.
    short stage = 0;
    short passes = 0;
    // Taken before any projection can open a transaction, so that the handlers can hand the
    // rollback the level the caller was at.
    const int transactionLevel = gcnData ? gcnData.TransactionLevel() : 0;
    try {
        gblnRegenerate = true;
        EngineWindow& window = engineWindow();
        // Stays inside the try: a connection that cannot be reopened is raised as
        // ProjectionWriteFailure, which has its own handler below.
        ReopenLostConnectionForProjection();
        // No candidate dues are passed here. This projection fills gcurProjection, from which the
        // starting balance, the average expenses and the first extremes are taken further down.
        if (!rtnGenerate(window.fieldText(MainWindowField::FYEndingDate), nullptr, true, true)) {
            StopSearch(QStringLiteral("The Reserve Study data could not be generated."));
            return vb::Currency();
        }
        // The boxes hold what the user typed: a text that is no number, or a number the conversion cannot
        // carry, stops the search with a message naming the box.
        const QString unitsText = window.fieldText(MainWindowField::Units);
        const std::optional<vb::Currency> unitCount = TypedAmount(unitsText);
        // The range is tested on the money value because the conversion below goes to a 16-bit
        // number: 40,000 has to be refused first. The lower limit of 1 also keeps the division by
        // the units away from zero.
        if (!unitCount || *unitCount < vb::Currency(1) || *unitCount > vb::Currency(32767)) {
            StopSearch(QStringLiteral("Number of Units in Complex: '") + unitsText
                       + QStringLiteral("' must be a whole number from 1 to 32,767."));
            return vb::Currency();
        }
        const short units = vb::CInt(QVariant::fromValue(*unitCount));
        // What is typed into the minimum is refused when it is no amount, never read as another one.
        const QString minimumText = window.fieldText(MainWindowField::MinReserveBalance);
        const std::optional<vb::Currency> typedMinimum = TypedAmount(minimumText);
        if (!typedMinimum) {
            StopSearch(QStringLiteral("Minimum Recommended Reserve Balance: '") + minimumText
                       + QStringLiteral("' is not an amount of money."));
            return vb::Currency();
        }
        const vb::Currency minimum = *typedMinimum;
        // The amount is written back as it was understood: 5000 becomes $5,000.00, and an empty
        // box shows $0.00.
        window.setFieldText(MainWindowField::MinReserveBalance, Money(minimum));

        stage = 2;
        window.setFieldText(MainWindowField::BeginningBalance,
                            Money(gcurProjection[ReserveOutputStartingBalance][1]));
        // Both rows are subtracted, so outgoings held as negative figures add up to a positive
        // total. With -12,000 and -24,000 in each year the sum over thirty years is 1,080,000.
        vb::Currency expenses;
        for (int y = 1; y <= engine::kProjectionYears; ++y)
            expenses += -gcurProjection[ReserveOutputTotalExpenditures][y] - gcurProjection[ReserveOutputYearlyExpenses][y];
        // Total to years, to months, to units: 1,080,000 / 30 / 12 / 10 units gives $300.00. The
        // 30 has to agree with kProjectionYears, which bounds the sum above.
        window.setFieldText(MainWindowField::AvgExpenses,
                            vb::Format(expenses.toDouble() / 30.0 / 12.0 / double(units), kMoney));

        engine::DuesSearchInput in;
        // Taken before the search starts, since each candidate's projection replaces the figures
        // these two functions read.
        in.first = {GetReserveBalanceLow(), GetReserveBalanceHigh()};
        const QString duesText = window.fieldText(MainWindowField::MonthlyDues);
        const std::optional<vb::Currency> startDues = TypedAmount(duesText);
        if (!startDues) {
            StopSearch(QStringLiteral("Monthly Dues/Unit: '") + duesText + QStringLiteral("' is not a number."));
            return vb::Currency();
        }
        in.startDues = *startDues;
        in.minimum = minimum;
        // The allowed gap grows with the complex: with 120 units the search is content when the
        // lowest balance is within $1.20 of the minimum.
        in.tolerance = vb::Currency::fromDouble(0.01 * double(units));
        // Stage 3 covers the update of the window and stage 4 the projection that follows it. The
        // callbacks hold references to locals of this routine, so they must not be kept beyond it.
        in.progress = [&](int pass) {
            stage = 3;
            passes = short(pass);
            window.setDuesProgress(pass);
            stage = 4;
        };
        // The candidate is passed by reference, so a change the projection makes to it is the
        // value the search goes on with. Returning no value ends the search as not completed.
        in.project = [&](vb::Currency& dues) -> std::optional<engine::Balances> {
            // The date box is read afresh for every projection.
            if (!rtnGenerate(window.fieldText(MainWindowField::FYEndingDate), &dues, true, true)) return std::nullopt;
            stage = 5;
            return engine::Balances{GetReserveBalanceLow(), GetReserveBalanceHigh()};
        };
        // The bracket starts at 0 to 99,999. Dues of 100 that prove too low are followed by 100 +
        // 99,899 / 2 = 50,049.50. Exceptions from a projection pass through the search to the
        // handlers below.
        const engine::DuesSearchResult result = engine::SearchDues(in);
        if (!result.completed) {
            StopSearch(QStringLiteral("The Reserve Study data could not be generated."));
            return vb::Currency();
        }

        stage = 7;
        // The balances come from the result, not from gcurProjection: the last candidate projected
        // need not be the one chosen.
        window.setFieldText(MainWindowField::ReserveBalanceLow, Money(result.balances.low));
        window.setFieldText(MainWindowField::ReserveBalanceHigh, Money(result.balances.high));
        if (!result.minimumMet) {
            // No dues the search may try keep the reserve at the minimum: suggesting any would mislead.
            window.setFieldText(MainWindowField::EstMoDues, QString());
            gstrMsgText = QStringLiteral("The Minimum Recommended Reserve Balance of ") + Money(minimum)
                          + QStringLiteral(" cannot be reached with monthly dues of up to ")
                          + Money(vb::Currency::fromTicks(engine::kUpperDuesTicks))
                          + QStringLiteral(" per unit, so no monthly dues are suggested.  ")
                          + QStringLiteral("The lowest and highest balances shown are those of the highest dues tried.");
            // The balance boxes are already filled at this point and the estimate box is blank,
            // matching what the message says.
            gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return vb::Currency();
        }
        window.setFieldText(MainWindowField::EstMoDues, Money(result.dues));
        gstrMsgText = QStringLiteral("Based on Reserve Funding Requirements and Monthly Expenses, monthly dues of ")
                      + Money(result.dues) + QStringLiteral(" are suggested.  ")
                      + QStringLiteral("Please run the Reserve Funding Analysis Report to see ")
                      + QStringLiteral("how monthly dues affect the Reserve Balances.");
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
        return result.dues;
    } catch (const ProjectionWriteFailure& failure) {
        // The disk filled or the server went away under a projection: told, and no estimate is written.
        RollBackDataTransactions(transactionLevel);
        // Comes after the rollback, so that no transaction of the projection is left waiting while
        // the message box is open.
        WriteLog(QStringLiteral("CalculateEstimatedMonthlyDues: not estimated: ") + failure.error.description());
        gstrMsgText = WriteFailureMessage(failure.error, WriteKind::DuesEstimate);
        gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
        return vb::Currency();
    } catch (const ProjectionTooLarge&) {
        // The user has been told before this exception was thrown, so a message here would be a
        // second one for the same cause.
        RollBackDataTransactions(transactionLevel);
        return vb::Currency();
    } catch (const vb::VBError& e) {
        // An overflow inside a projection arrives as ProjectionTooLarge; one raised by the
        // arithmetic of this routine or of SearchDues arrives here as a plain error and still has
        // to be told.
        if (e.number() == vb::errOverflow) {
            // The sums of the search outgrew money: told as a projection that cannot carry the study.
            RollBackDataTransactions(transactionLevel);
            WriteLog(QStringLiteral("CalculateEstimatedMonthlyDues: the figures are too large: ") + e.description());
            engine::TellProjectionTooLarge();
            return vb::Currency();
        }
        // This call does not come back, which is why no value is returned after it.
        ReportUnexpectedError(QStringLiteral("Module1:CalculateEstimatedMonthlyDues:Rtn") + vb::Str(stage)
                                  + QStringLiteral("Rcnt:") + vb::Str(passes),
                              e);
    }
}
