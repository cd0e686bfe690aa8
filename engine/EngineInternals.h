#pragma once
// Helpers shared by the engine's routines: the generated tables' layouts, their recreation, the pause after
// each drop, the busy pointer and the value conversions at the database boundary.
#include "platform/db/Recordset.h"
#include "platform/db/Types.h"
#include "platform/vb/Currency.h"

#include "engine/ProjectionMath.h"

#include <array>

#include <QString>
#include <QVariant>

namespace engine {

// The generated tables, each private to this program's own data connection so that copies sharing one
// database never see or replace each other's projection.
db::TableDef ReserveOutputDef();
db::TableDef FundingDetailDef();
db::TableDef PercentFundedDef();
db::TableDef ExpenditureDetailDef();

// The pause after a drop and after a filled table: 1,000 ms, then a repaint that lets no user input in
// while the engine owns the data.
void PauseAfterTableWork();

// Drops `table` and creates it again from `def`. A table that does not exist is simply created; one that
// another connection holds open ("already in use") is emptied and kept. `stage` is set to dropStage while
// dropping and to dropStage + 1 while creating, for the caller's error location.
void RecreateGeneratedTable(const db::TableDef& def, short& stage, short dropStage);

// The projection's year columns by year: "Year1" to "Year30" at index 1 to 30 (index 0 is empty), built
// once so that the loops over every row and year make no names of their own.
const std::array<QString, kProjectionYears + 1>& YearColumnNames();

// Money as a bound parameter of the projection's tables, which the reports print: the exact amount (the back
// end keeps what it can of it). A figure beyond the largest the reports print to the cent raises Overflow,
// which the routines' handler tells as a projection too large.
QVariant MoneyParam(vb::Currency value);

// The handler of the routines that write the projection's tables or read the study for them: an error with a
// reason outside the program (one WriteFailureMessage has words for) is raised again as ProjectionWriteFailure;
// an overflow of a figure is told and raised as ProjectionTooLarge; any other ends in the fatal-error report
// at `location`.
[[noreturn]] void ReportProjectionError(const QString& location, const vb::VBError& e);
// Tells the user that the study's figures grow beyond what the projection can carry.
void TellProjectionTooLarge();
// CalculateMonthlyExpense for the projection: an error with a reason outside the program is raised as
// ProjectionWriteFailure.
vb::Currency ProjectionMonthlyExpense(const QString& fiscalYear);

// The dialog texts the engine builds itself.
QString FieldRefusedText(const QString& caption, const QString& text, const QString& requirement);

// The hourglass for the lifetime of the object.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace engine
