#pragma once
// What the files of a client-side recordset share: reading its rows, finding its current row and fields, and
// the errors its uses raise. Not for use outside platform/db.
#include "platform/db/RecordsetState.h"

namespace db::recordset {

[[noreturn]] void raiseNoCurrent();
[[noreturn]] void raiseReadOnly();

// Reads the rows with the recordset's statement and parameters, standing on the first one.
void fetch(RecordsetState& r);
// Gives a forward-only recordset's statement back: its rows are all read, or no longer wanted.
void endStream(RecordsetState& r);
// A forward-only recordset holds the row after the current one, so that EOF is known at the last row and
// the statement (with its read lock on the file) ends as early as it can.
void keepAhead(RecordsetState& r);
// A use that a forward-only read does not serve: the rest of the rows are read first.
RecordsetState& allRows(RecordsetState& r);

// A field of a row as the caller reads it.
inline QVariant fieldValue(const RecordsetState& r, const RecordsetRow& row, int field)
{
    if (!row.cells) return row.values.value(field);
    if (!row.changes.isEmpty())
        if (const RecordsetRow::Change* c = row.change(field)) return c->value;
    return internal::storedValueAs(*r.connection, r.stored, row.cells[field], r.fields[field].type);
}

inline bool onRow(const RecordsetState& r) { return r.pos >= 0 && r.pos < r.view.size(); }

// Reads go through the rows unchanged (no copy-on-write checks).
inline const RecordsetRow& currentRow(const RecordsetState& r)
{
    if (!onRow(r)) raiseNoCurrent();
    const RecordsetRow& row = r.rows.at(r.view.at(r.pos));
    if (row.deleted) raiseNoCurrent();
    return row;
}

inline RecordsetRow& currentRow(RecordsetState& r)
{
    if (!onRow(r) || r.rows[r.view[r.pos]].deleted) raiseNoCurrent();
    return r.rows[r.view[r.pos]];
}

} // namespace db::recordset
