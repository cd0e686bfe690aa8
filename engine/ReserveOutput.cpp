// The projection table ReserveOutput and the inflation of a replacement cost to a projection year.
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/db/Catalog.h"
#include "platform/vb/Conversions.h"

short CreateReserveOutput(const QString& fiscalYear)
{
    Q_UNUSED(fiscalYear);  // the layout is the same for every year
    try {
        // A missing table is the normal first case; any other failure shows up at the creation below, but a
        // database that cannot be written now (a full disk, a lost server) is told at once.
        gcnData.Execute(QStringLiteral("DROP Table ReserveOutput"));
    } catch (const vb::VBError& e) {
        if (IsOutsideWriteFailure(e)) throw ProjectionWriteFailure{e};
    }
    try {
        engine::PauseAfterTableWork();
        gcnData.catalog().CreateTable(engine::ReserveOutputDef(), true);
    } catch (const vb::VBError& e) {
        engine::ReportProjectionError(QStringLiteral("Module1:CreateReserveOutput"), e);
    }
    return 0;
}

vb::Currency CalculateCurrentCost(const vb::Currency& cost, const short& projectionYear)
{
    try {
        const float rate = vb::CSng(grsReserveParameters.value(QStringLiteral("InflationRate")));
        return engine::InflatedCost(cost, projectionYear, rate);
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("Module1:CalculateCurrentCost"), e);
    }
}
