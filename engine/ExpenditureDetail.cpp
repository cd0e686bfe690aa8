// ExpenditureDetail: every fiscal year's replacements, one row per replaced component.
#include "engine/EngineInternals.h"
#include "engine/engine.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/vb/Conversions.h"

#include <algorithm>

// Turns the component rows of ReserveOutput (Type 1), which hold one column per projection year,
// into one ExpenditureDetail row per component and year with a cost. All components are read into
// memory and sorted first, then the rows are inserted in a single transaction, so a failed insert
// leaves none of them behind. ReserveOutput must already hold the projection for the year in
// gstrFiscalYear.
short CreateExpenditureData()
{
    int firstYear = 0;
    try {
        // Text that does not convert leaves firstYear at 0, and the rows are then numbered from 0
        // upwards.
        firstYear = vb::CInt(gstrFiscalYear);
    } catch (const vb::VBError&) {
    }
    short stage = 0;
    try {
        // Like the funding tables: a table another connection holds open is emptied and reused.
        engine::RecreateGeneratedTable(engine::ExpenditureDetailDef(), stage, 1);

        struct Component { std::int32_t id; engine::YearValues years; };
        QList<Component> components;
        static const QString sql = [] {
            QString text = QStringLiteral("SELECT [ID]");
            for (int y = 1; y <= engine::kProjectionYears; ++y) text += QStringLiteral(", [Year%1]").arg(y);
            return text + QStringLiteral(" FROM ReserveOutput WHERE [Type] = 1");
        }();
        db::Recordset rs = gcnData.OpenRecordset(sql, {}, db::CursorType::ForwardOnly);
        for (; !rs.eof(); rs.MoveNext()) {
            Component c{vb::CLng(rs.value(QStringLiteral("ID"))), {}};
            for (int y = 1; y <= engine::kProjectionYears; ++y)
                c.years[y] = rs.currency(engine::YearColumnNames()[y]);
            components.append(c);
        }
        rs.Close();
        // The query has no ORDER BY, so the ascending IDs within each year come from this sort
        // alone.
        std::sort(components.begin(), components.end(),
                  [](const Component& a, const Component& b) { return a.id < b.id; });

        // Year by year, and within a year in ascending ID; only replacement years spend anything.
        gcnData.BeginTrans();
        try {
            const QString insert =
                QStringLiteral("INSERT INTO ExpenditureDetail ([FiscalYear], [ID], [Expenditure]) VALUES (?, ?, ?)");
            for (int y = 1; y <= engine::kProjectionYears; ++y)
                for (const Component& c : components) {
                    // Costs are positive in ReserveOutput and negative here: with firstYear 2024,
                    // a Year3 of 500 becomes a row for 2026 with -500, while a Year3 of 0 adds no
                    // row.
                    const vb::Currency expenditure = -c.years[y];
                    if (expenditure < vb::Currency())
                        gcnData.Execute(insert, {firstYear + y - 1, c.id, engine::MoneyParam(expenditure)});
                }
            gcnData.CommitTrans();
        } catch (...) {
            // A rollback that fails as well is swallowed, so the rethrow below still carries the
            // error that stopped the inserts.
            try {
                gcnData.RollbackTrans();
            } catch (const vb::VBError&) {
            }
            throw;
        }
        engine::PauseAfterTableWork();
    } catch (const vb::VBError& e) {
        engine::ReportProjectionError(QStringLiteral("Module1:CreateExpenditureData"), e);
    }
    return 0;
}
