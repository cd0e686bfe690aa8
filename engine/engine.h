#pragma once
// What the reserve projection engine offers the rest of the system: the 30-year projection (array
// `gcurProjection` and table ReserveOutput), the monthly expense total, the funding detail and percent
// funded, the expenditure detail and the estimated-monthly-dues search.
//
// The engine never touches a widget. It reads and writes the main window's fields through EngineWindow,
// which the main window implements and installs with SetEngineWindow (tests install a fake).
#include "engine/ProjectionMath.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QString>
#include <cstdint>

// Row kinds of the projection: the `Type` of ReserveOutput and the first index of gcurProjection.
// Money leaving the reserve is negative, except in kind 1.
enum ReserveOutputType : short {
    ReserveOutputComponent = 1,          // a component's inflated cost in its replacement years
    ReserveOutputTotalExpenditures = 2,  // minus the sum of the kind-1 rows of the year
    ReserveOutputStartingBalance = 3,
    ReserveOutputContribution = 4,       // kind 7 + kind 8
    ReserveOutputInterest = 5,           // after tax, never negative
    ReserveOutputEndingBalance = 6,      // kinds 3 + 4 + 2 + 5
    ReserveOutputYearlyExpenses = 7,     // negative
    ReserveOutputAnnualProvision = 8,    // dues income
};

// The last generated projection, [kind][year], kinds 2 to 8 and years 1 to 30; zeroed by every generation.
extern engine::ProjectionArray gcurProjection;
// Four-digit fiscal year of the last generation ("2011"); report preparation sets it too.
extern QString gstrFiscalYear;

// The main window's fields the engine reads or writes (captions as the window shows them).
enum class MainWindowField {
    FYEndingDate,        // txtFYEndingDate "Fiscal Year Ending Date:" (MM/DD/YYYY)
    Units,               // txtUnits "Number of Units in Complex:"
    MonthlyDues,         // txtMonthlyDues "Monthly Dues/Unit:"
    MinReserveBalance,   // txtMinReserveBalance "Minimum Recommended Reserve Balance:"
    BeginningBalance,    // txtBeginningBalance
    AvgExpenses,         // txtAvgExpenses
    ReserveBalanceLow,   // txtReserveBalanceLow
    ReserveBalanceHigh,  // txtReserveBalanceHigh
    EstMoDues,           // txtEstMoDues
};

class EngineWindow {
public:
    virtual ~EngineWindow() = default;
    virtual QString fieldText(MainWindowField field) const = 0;
    virtual void setFieldText(MainWindowField field, const QString& text) = 0;
    // ProgressBar1 of the Dues Calculator tab: sets the value and repaints the bar at once.
    virtual void setDuesProgress(int value) = 0;
    // glngAssociationID: the association chosen in the window's selector.
    virtual std::int32_t associationID() const = 0;
    // grsReserveStudy: a writing generation hands the window the year's components of the association
    // (ordered by Sequence, standing after its last row); the window releases its previous recordset.
    virtual void replaceReserveStudy(db::Recordset components) = 0;
};

// Installs the window the engine works with (not owned); nullptr removes it. Using the engine without a
// window raises error 91.
void SetEngineWindow(EngineWindow* window);
EngineWindow& engineWindow();

// Drops and recreates the empty ReserveOutput table (private to this connection). Always 0.
short CreateReserveOutput(const QString& fiscalYear);
// A cost in today's money inflated to a projection year with the current parameters row's inflation rate.
vb::Currency CalculateCurrentCost(const vb::Currency& cost, const short& projectionYear);
// One month's operating expenses of the current association in the year's ExpenseItems table (an empty
// text reads the template); 0 when the table does not exist.
vb::Currency CalculateMonthlyExpense(const QString& fiscalYear);

// A projection whose tables could not be written, or whose study could not be read, for a reason outside the
// program: a full disk, a lost server connection, a database that can only be read or that another program
// holds (WriteFailureMessage words it). rtnGenerate, CreateReserveOutput, CreatePercentFunded and
// CreateExpenditureData raise it in place of the fatal-error report, once the transactions they opened are
// undone; the generated tables then hold no complete projection. Not a vb::VBError, so that the routines'
// own handlers pass it on to the request that asked for the projection, which tells the user and stops.
struct ProjectionWriteFailure {
    vb::VBError error;
};

// The largest figure the projection writes for its reports, either way: what every back end keeps to the last of
// its four places, so that every report prints it to the cent. SQLite holds money as a double, whose spacing
// passes a ten-thousandth at 2^38 ($274,877,906,944); MariaDB keeps any amount of money exactly.
constexpr std::int64_t kLargestFigureDollars = 250'000'000'000;
// Its text in the messages and limits that name it.
QString LargestFigureText();

// A figure of the projection grew beyond the largest figure (kLargestFigureDollars): the study's amounts and
// rates are too large for thirty years. Raised like ProjectionWriteFailure by the routines' handler once the
// user was told what to look at; the request that asked for the projection stops, and nothing ends.
struct ProjectionTooLarge {};

// Opens a data connection lost at an earlier attempt again (ReopenLostDataConnection), before a projection; a
// server still away raises ProjectionWriteFailure.
void ReopenLostConnectionForProjection();

// The 30-year projection of the current association for the year of the fiscal-year ending date.
// monthlyDues == nullptr: a writing generation (saved dues, else the dues box when useScreenDues) that
// rebuilds ReserveOutput; otherwise an in-memory generation with those dues (0 becomes 0.001, also in
// *monthlyDues). Unless skipFunding, the funding detail follows. Returns true when the generation
// completed; false after a refused input or the duplicate-sequence warning (the caller stops then). Raises
// ProjectionWriteFailure (see there).
bool rtnGenerate(const QString& fyEndingDate, vb::Currency* monthlyDues, bool useScreenDues, bool skipFunding);

// Rebuilds FundingDetail and PercentFunded from ReserveOutput and the year's components. Always 0.
short CreatePercentFunded(const QString& fiscalYear);
// Rebuilds ExpenditureDetail from the component rows of ReserveOutput. Always 0.
short CreateExpenditureData();

// The Dues Calculator's search for the monthly dues that keep the lowest ending balance at the minimum.
vb::Currency CalculateEstimatedMonthlyDues();
// Lowest ending balance of gcurProjection (from 999,999,999) and highest (from 0).
vb::Currency GetReserveBalanceLow();
vb::Currency GetReserveBalanceHigh();
