#pragma once
// The schema steps of the data database's verification: catalogue questions, the bounded repairs that
// several stages share, and the rebuild of the ReserveParameters key.
#include "platform/db/Connection.h"
#include "platform/db/Types.h"

#include <QString>

class VerifySchema {
public:
    explicit VerifySchema(db::Connection cn) : m_cn(std::move(cn)) {}

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    void AddColumn(const QString& table, const db::ColumnDef& column);
    // Error 3078 for a missing table; a column still missing after its repair is an error too, so that no
    // repair runs twice.
    void RequireTable(const QString& table) const;
    void RequireColumn(const QString& table, const QString& column) const;

    // True when the table has rows and none of them has a value in the column: the state an upgrade leaves
    // when it was cut off between adding a column and filling it.
    bool HasNoValues(const QString& table, const QString& column) const;

    // Adds whichever of TaxRate, Contingency and InflationDues ReserveParameters lacks; the rows get a tax
    // rate and contingency of 0 and a dues increase equal to their inflation rate while no row has a value in
    // any of those columns yet (so that an upgrade cut off before the fill is completed later).
    void AddRateColumns();

    // Gives ReserveParameters its key with AssociationID: the rows move to a new table built from the
    // stored definition, in one transaction, and the table is put back as it was unless every row arrived.
    void RebuildReserveParametersKey();

    // A rebuild that was cut off on a back end whose table changes are not transactional can leave the rows
    // in ReserveParametersSAVE alone, or beside a new ReserveParameters that is still empty: they go back
    // under their own name. A saved table whose rows have all arrived is dropped.
    void RecoverInterruptedRebuild();

private:
    long rowCount(const QString& table) const;
    bool hasExactTable(const QString& table) const;
    void restoreSavedTable();

    mutable db::Connection m_cn; // a handle: reading through it changes nothing of ours
};
