/*
 * Holds the state the projection routines share (the figures, the fiscal year and the window) and
 * gives them their table layouts, the recreation of those tables, the limit on money figures and
 * the sorting of errors. A routine passes a layout to RecreateGeneratedTable and binds its amounts
 * through MoneyParam, whose overflow ends up in ReportProjectionError. That function turns an
 * error into one of two exceptions, or into the fatal report, and callers such as the dues search
 * catch the exceptions. The window has to be set before a routine asks for it.
 */
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/db/Catalog.h"
#include "platform/forms/Services.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

// Indexed by kind of figure, then by year from 1 to 30. It is shared, so a reader gets the figures
// of whichever projection ran last.
engine::ProjectionArray gcurProjection{};
QString gstrFiscalYear;

namespace {
// Borrowed, not owned: nothing here deletes it, and it is null until SetEngineWindow is called.
EngineWindow* g_window = nullptr;
}

// The window has to outlive its use by the engine. Passing null detaches it, after which
// engineWindow raises an error instead of handing out a dead object.
void SetEngineWindow(EngineWindow* window) { g_window = window; }

// Built from the same constant MoneyParam tests against, so the limit named to the user stays the
// limit applied.
QString LargestFigureText()
{
    return vb::Format(QVariant::fromValue(vb::Currency::fromTicks(kLargestFigureDollars * vb::Currency::kScale)),
                      QStringLiteral("$#,##0.00"));
}

// Callers need no null test of their own: without a window this raises "object not set", which
// their VBError handlers can report.
EngineWindow& engineWindow()
{
    if (!g_window) vb::Raise(vb::errObjectNotSet);
    return *g_window;
}

namespace engine {
namespace {

// Sets the name and type alone; whatever else a column definition holds keeps its default.
db::ColumnDef Column(const QString& name, db::ColumnType type)
{
    db::ColumnDef c;
    c.name = name;
    c.type = type;
    return c;
}

// The columns are unique in combination, not singly: with Type and ID as the key, the same ID may
// appear once under each Type.
db::IndexDef PrimaryKey(QStringList columns)
{
    db::IndexDef key;
    key.name = QStringLiteral("PrimaryKey");
    key.columns = std::move(columns);
    key.primary = true;
    key.unique = true;
    return key;
}

} // namespace

const std::array<QString, kProjectionYears + 1>& YearColumnNames()
{
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid. Slot 0 is left empty so that a year can be used as the index without
    // subtracting one.
    static const std::array<QString, kProjectionYears + 1> names = [] {
        std::array<QString, kProjectionYears + 1> n;
        for (int y = 1; y <= kProjectionYears; ++y) n[y] = QStringLiteral("Year%1").arg(y);
        return n;
    }();
    return names;
}

// One row for each kind of figure and ID, with the years side by side: 4 fixed columns and 30 for
// the years make 34.
db::TableDef ReserveOutputDef()
{
    db::TableDef t;
    t.name = QStringLiteral("ReserveOutput");
    t.columns = {Column(QStringLiteral("Type"), db::ColumnType::Integer16), Column(QStringLiteral("ID"), db::ColumnType::Integer32),
                 Column(QStringLiteral("Sequence"), db::ColumnType::Integer16), Column(QStringLiteral("Units"), db::ColumnType::Integer16)};
    // Takes the names from YearColumnNames, so statements built from that list match the table.
    for (int y = 1; y <= kProjectionYears; ++y)
        t.columns.append(Column(YearColumnNames()[y], db::ColumnType::Currency));
    t.indexes = {PrimaryKey({QStringLiteral("Type"), QStringLiteral("ID")})};
    return t;
}

// Here the years run down the table instead of across: the key allows one row for each ID in each
// year.
db::TableDef FundingDetailDef()
{
    db::TableDef t;
    t.name = QStringLiteral("FundingDetail");
    // ID is 32-bit like the components' own key: IDs run past 32,767 across associations.
    t.columns = {Column(QStringLiteral("Year"), db::ColumnType::Integer16),
                 Column(QStringLiteral("ID"), db::ColumnType::Integer32),
                 Column(QStringLiteral("Sequence"), db::ColumnType::Integer16),
                 Column(QStringLiteral("EstRemainYears"), db::ColumnType::Integer16),
                 Column(QStringLiteral("EstReplacementCost"), db::ColumnType::Currency),
                 Column(QStringLiteral("FullyFundedBalance"), db::ColumnType::Currency),
                 Column(QStringLiteral("CurrentFundBal"), db::ColumnType::Currency),
                 Column(QStringLiteral("ReserveContributions"), db::ColumnType::Currency)};
    t.indexes = {PrimaryKey({QStringLiteral("Year"), QStringLiteral("ID")})};
    return t;
}

// The year alone is the key, so these are totals for a whole year and a second row for it is
// refused.
db::TableDef PercentFundedDef()
{
    db::TableDef t;
    t.name = QStringLiteral("PercentFunded");
    t.columns = {Column(QStringLiteral("Year"), db::ColumnType::Integer16),
                 Column(QStringLiteral("StartReserveBalance"), db::ColumnType::Currency),
                 Column(QStringLiteral("FullyFundedBalance"), db::ColumnType::Currency),
                 Column(QStringLiteral("PercentFunded"), db::ColumnType::Single),
                 Column(QStringLiteral("AnnualReserveContribution"), db::ColumnType::Currency),
                 Column(QStringLiteral("SpecialAssessments"), db::ColumnType::Currency),
                 Column(QStringLiteral("InterestIncome"), db::ColumnType::Currency),
                 Column(QStringLiteral("ReserveExpenses"), db::ColumnType::Currency)};
    t.indexes = {PrimaryKey({QStringLiteral("Year")})};
    return t;
}

// The key allows one row per ID and fiscal year, so several expenditures of one ID in a year have
// to be summed before they are written.
db::TableDef ExpenditureDetailDef()
{
    db::TableDef t;
    t.name = QStringLiteral("ExpenditureDetail");
    t.columns = {Column(QStringLiteral("FiscalYear"), db::ColumnType::Integer16), Column(QStringLiteral("ID"), db::ColumnType::Integer32),
                 Column(QStringLiteral("Expenditure"), db::ColumnType::Currency)};
    t.indexes = {PrimaryKey({QStringLiteral("FiscalYear"), QStringLiteral("ID")})};
    return t;
}

// The calling thread stands still for the second, so the wait adds up with every table a routine
// recreates.
void PauseAfterTableWork()
{
    vb::Sleep(1000);
    vb::pauses().repaintOnly();
}

// What happens after a failed drop is decided by the wording of the error, not its number, so the
// two phrases tested below have to match what the database layer reports.
void RecreateGeneratedTable(const db::TableDef& def, short& stage, short dropStage)
{
    stage = dropStage;
    try {
        gcnData.Execute(QStringLiteral("DROP Table ") + def.name);
    } catch (const vb::VBError& e) {
        if (e.description().contains(QLatin1String("already in use"), Qt::CaseInsensitive)) {
            // Another connection holds the table open: empty it and keep its structure.
            gcnData.Execute(QStringLiteral("DELETE * FROM ") + def.name);
            // The kept table has its old columns, as `def` is not applied to it. Returning here
            // avoids creating a table whose name is still taken, and leaves `stage` at dropStage.
            PauseAfterTableWork();
            return;
        }
        // A missing table is the normal case on a first run and goes on to the creation; any other
        // error leaves with `stage` still naming the drop.
        if (!e.description().contains(QLatin1String("does not exist"), Qt::CaseInsensitive)) throw;
    }
    PauseAfterTableWork();
    stage = short(dropStage + 1);
    gcnData.catalog().CreateTable(def, true);
}

QVariant MoneyParam(vb::Currency value)
{
    constexpr std::int64_t largest = kLargestFigureDollars * vb::Currency::kScale;
    // Compared in whole ticks, so no rounding blurs the limit: a figure exactly at it passes, and
    // one tick beyond it, in either direction, is refused.
    if (value.ticks() > largest || value.ticks() < -largest)
        vb::Raise(vb::errOverflow, QStringLiteral("the figure ") + value.toString() +
                                       QStringLiteral(" is beyond the largest the reports print to the cent"));
    return QVariant::fromValue(value);
}

// Shows the message and returns. Leaving the work is up to the caller: ReportProjectionError
// throws afterwards, the dues search returns 0.
void TellProjectionTooLarge()
{
    gstrMsgText = QStringLiteral("The figures of this study grow beyond what the projection can carry (") +
                  LargestFigureText() +
                  QStringLiteral(") within its thirty years, so the Reserve Study data has not "
                                 "been generated.\r\nCheck the Estimated Replacement Costs on the 'Reserve Detail' tab "
                                 "and the amounts and rates on the 'Reserve Summary' tab.");
    gintReturn = short(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

void ReportProjectionError(const QString& location, const vb::VBError& e)
{
    // Not told here, because the words depend on what was being done. The error travels inside the
    // exception, and the catcher picks the message for its own kind of write.
    if (IsOutsideWriteFailure(e)) throw ProjectionWriteFailure{e};
    if (e.number() == vb::errOverflow) {
        WriteLog(location + QStringLiteral(": the projection's figures are too large: ") + e.description());
        // Told before the throw, so whoever catches ProjectionTooLarge has to clean up without a
        // message of its own.
        TellProjectionTooLarge();
        throw ProjectionTooLarge{};
    }
    ReportUnexpectedError(location, e);
}

// The caption, the refused text in quotes and the requirement form one sentence: Units, abc and
// "must be a number." give: Units 'abc' must be a number.
QString FieldRefusedText(const QString& caption, const QString& text, const QString& requirement)
{
    return caption + QStringLiteral(" '") + text + QStringLiteral("' ") + requirement + QStringLiteral("\r\n")
           + QStringLiteral("The Reserve Study data has not been generated.");
}

BusyPointer::BusyPointer() { vb::SetBusyPointer(true); }
// Runs on a return and on a throw alike, so the pointer is also put back when a projection's
// exception passes through the owner's scope.
BusyPointer::~BusyPointer() { vb::SetBusyPointer(false); }

} // namespace engine

// Gives a failed reconnection the same exception as a failed write, so one handler in the caller
// serves both. Errors without an outside reason pass unchanged.
void ReopenLostConnectionForProjection()
{
    try {
        ReopenLostDataConnection();
    } catch (const vb::VBError& e) {
        if (!IsOutsideWriteFailure(e)) throw;
        throw ProjectionWriteFailure{e};
    }
}
