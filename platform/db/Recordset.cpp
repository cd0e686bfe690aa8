/*
 * Keeps a cursor over fetched rows: r.rows holds the rows, r.view lists the indexes of those the
 * filter lets through, and r.pos is a place in that view, from -1 (before the first) to the view's
 * size (past the last). checked() guards the state, and operations that need the whole result go
 * through allRows(), while MoveNext() steps and then calls keepAhead(). Written values gather in
 * r.edit and r.changed until Update(), which moves, searches and filter changes call first when an
 * edit is pending. Deleted rows are dropped from the view but not from r.rows, because bookmarks
 * are indexes into r.rows.
 */
#include "platform/db/Recordset.h"

#include "platform/db/Criteria.h"
#include "platform/db/RecordsetRows.h"
#include "platform/db/SqliteStatements.h"

#include <cstring>
#include <iterator>

namespace db {

namespace recordset {

[[noreturn]] void raiseNoCurrent()
{
    RaiseDb(errNoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                               "Requested operation requires a current record."));
}

[[noreturn]] void raiseReadOnly()
{
    RaiseDb(errReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
}

} // namespace recordset

using namespace recordset;

namespace {

// What AbsolutePosition() returns at the two ends. r.pos itself never takes these values: it uses
// -1 and the view's size there.
constexpr long kPosBOF = -2;
constexpr long kPosEOF = -3;

int fieldIndex(const RecordsetState& r, const QString& name);
// Loops read the fields of a row in the same order row after row: the field after the one last found, that
// one again, and the few last found by the index (a loop that reads some fields, or writes some) are tried
// by their names as spelt before the index is asked.
int cachedFieldIndex(const RecordsetState& r, const QString& name)
{
    // The bounds test lets callers pass guesses such as lastField + 1 past the end. The match is
    // case-sensitive, and comparing sizes first keeps memcmp within both strings. Of several
    // fields with one name only the one marked firstOfName can match.
    const auto spelt = [&](int i) {
        if (i < 0 || i >= r.fields.size()) return false;
        const RecordsetField& f = r.fields[i];
        return f.firstOfName && f.name.size() == name.size() &&
               std::memcmp(f.name.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0;
    };
    // With fields Id, Name, Sum read in turn, after Name (1) the guess 2 hits Sum. Back at Id,
    // guess 3 is out of range and 2 is Sum, so the recent fields are tried next and then the
    // index.
    for (const int i : {r.lastField + 1, r.lastField})
        if (spelt(i)) return r.lastField = i;
    for (const int i : r.recentFields)
        if (spelt(i)) return r.lastField = i;
    const int i = fieldIndex(r, name);
    if (i >= 0) {
        r.lastField = i;
        // Only fields found by the index enter this ring; the oldest entry is overwritten once it
        // is full. A failed look-up leaves both caches as they were.
        r.recentFields[r.recentNext] = i;
        r.recentNext = (r.recentNext + 1) % int(std::size(r.recentFields));
    }
    return i;
}

int fieldIndex(const RecordsetState& r, const QString& name)
{
    // The name as spelt is tried first, so the lower-case copy is made only on a miss.
    auto hit = r.fieldIndex.constFind(name);
    if (hit == r.fieldIndex.cend()) hit = r.fieldIndex.constFind(name.toLower());
    if (hit != r.fieldIndex.cend()) return *hit;
    // A qualified name (Table.Field) finds the field by its own name.
    const qsizetype dot = name.lastIndexOf(u'.');
    // Cutting at the last dot leaves no dot, so this recurses once at most: "Orders.Id" is looked
    // up as "Id", then "id". A name whose only dot comes first is not cut.
    if (dot > 0) return fieldIndex(r, name.mid(dot + 1));
    return -1;
}

[[noreturn]] Q_NEVER_INLINE void raiseItemNotFound() { RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound)); }

int checkedIndex(const RecordsetState& r, const QString& name)
{
    const int i = cachedFieldIndex(r, name);
    if (i < 0) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    return i;
}

// Drops deleted rows from the view, keeping the position on the row after the current one.
void purgeDeleted(RecordsetState& r)
{
    // Runs from the back so that a removal does not shift places still to be visited. With five
    // rows, pos 3 and places 1 and 3 deleted, removing 3 leaves pos on the old place 4, and
    // removing 1 lowers pos to 2, still that same row.
    for (int i = int(r.view.size()) - 1; i >= 0; --i)
        if (r.rows[r.view[i]].deleted) {
            r.view.removeAt(i);
            if (i < r.pos) --r.pos;
        }
}

bool matchesFilter(const RecordsetState& r, const Criteria& c, const RecordsetRow& row)
{
    return c.matches([&](const QString& name) { return fieldValue(r, row, checkedIndex(r, name)); });
}

} // namespace

RecordsetState& Recordset::checked() const
{
    if (!m_state) RaiseDb(errObjectNotSet, vb::ErrorText(errObjectNotSet));
    if (!m_state->open) RaiseDb(errObjectClosed, vb::ErrorText(errObjectClosed));
    return *m_state;
}

bool Recordset::isOpen() const { return m_state && m_state->open; }

// A pending edit is dropped, not stored, since the mode is reset without Update(). Closing a
// second time raises errObjectClosed from checked().
void Recordset::Close()
{
    RecordsetState& r = checked();
    if (r.stream) endStream(r);
    r.open = false;
    r.rows.clear();
    r.stored.clear();
    r.view.clear();
    r.mode = EditMode::None;
}

void Recordset::Requery()
{
    RecordsetState& r = checked();
    fetch(r);
    // The view must be built again from the new rows; setFilter() also puts the position on the
    // first match.
    if (!r.filter.isEmpty()) setFilter(r.filter);
}

bool Recordset::eof() const
{
    // An empty view is at both ends at once, so eof() and bof() are then both true.
    const RecordsetState& r = checked();
    return r.view.isEmpty() || r.pos >= r.view.size();
}

bool Recordset::bof() const
{
    const RecordsetState& r = checked();
    return r.view.isEmpty() || r.pos < 0;
}

// A move stores a pending edit first, as the old recordsets did.
static void settleEdit(Recordset& rs, RecordsetState& r)
{
    if (r.mode != EditMode::None) rs.Update();
}

void Recordset::MoveFirst()
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
    purgeDeleted(r);
    if (r.view.isEmpty()) raiseNoCurrent();
    r.pos = 0;
}

void Recordset::MoveLast()
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
    purgeDeleted(r);
    if (r.view.isEmpty()) raiseNoCurrent();
    r.pos = int(r.view.size()) - 1;
}

void Recordset::MoveNext()
{
    RecordsetState& r = checked();
    if (r.view.isEmpty() || r.pos >= r.view.size()) raiseNoCurrent();
    settleEdit(*this, r);
    // Only deleted rows at the place being left and right after it are removed here; the view as a
    // whole is not purged. From before the first row (pos -1) the test on pos prevents indexing
    // and the step leads to 0.
    if (r.pos >= 0 && r.rows[r.view[r.pos]].deleted) {
        r.view.removeAt(r.pos); // the next row moves into this place
    } else {
        ++r.pos;
    }
    while (r.pos < r.view.size() && r.rows[r.view[r.pos]].deleted) r.view.removeAt(r.pos);
    keepAhead(r);
}

void Recordset::MovePrevious()
{
    RecordsetState& r = allRows(checked());
    if (r.view.isEmpty() || r.pos < 0) raiseNoCurrent();
    settleEdit(*this, r);
    // Removing the current place leaves the previous row at pos - 1, so the step back below is
    // right whether or not a row was removed.
    if (r.pos < r.view.size() && r.rows[r.view[r.pos]].deleted) r.view.removeAt(r.pos);
    --r.pos;
    while (r.pos >= 0 && r.rows[r.view[r.pos]].deleted) {
        r.view.removeAt(r.pos);
        --r.pos;
    }
}

void Recordset::Move(long rows)
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
    purgeDeleted(r);
    // Landing just outside either end is allowed, further is an error: with three rows and pos 1,
    // Move(2) gives 3 (EOF), Move(-2) gives -1 (BOF) and Move(3) raises. By then a pending edit
    // has already been stored.
    const long target = long(r.pos) + rows;
    if (r.view.isEmpty() || target < -1 || target > long(r.view.size())) raiseNoCurrent();
    r.pos = int(target);
}

long Recordset::RecordCount() const
{
    // Counts within the current filter. Deleted rows may still be in the view, so its size is not
    // enough.
    const RecordsetState& r = allRows(checked());
    long n = 0;
    for (int i : r.view)
        if (!r.rows[i].deleted) ++n;
    return n;
}

long Recordset::AbsolutePosition() const
{
    const RecordsetState& r = allRows(checked());
    if (r.view.isEmpty() || r.pos < 0) return kPosBOF;
    if (r.pos >= r.view.size()) return kPosEOF;
    // The position is 1-based and skips deleted rows, except that the current row counts even when
    // deleted. At pos 2 with place 0 deleted the result is 2.
    long n = 0;
    for (int i = 0; i <= r.pos; ++i)
        if (!r.rows[r.view[i]].deleted || i == r.pos) ++n;
    return n;
}

void Recordset::setAbsolutePosition(long position)
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
    // Purging first makes places in the view agree with the numbers AbsolutePosition() gives.
    purgeDeleted(r);
    if (position < 1 || position > r.view.size()) raiseNoCurrent();
    r.pos = int(position - 1);
}

// Bookmarks are row ordinals: they stay valid across filters and, like a client cursor's, name the row at
// the same place after a requery.
QVariant Recordset::Bookmark() const
{
    RecordsetState& r = allRows(checked());
    if (r.mode == EditMode::Add) raiseNoCurrent();
    currentRow(r);
    return double(r.view[r.pos] + 1);
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    RecordsetState& r = allRows(checked());
    bool ok = false;
    // The ordinal counts in r.rows, not in the view, and any fraction is cut off.
    const int ordinal = int(bookmark.toDouble(&ok));
    if (!ok || ordinal < 1 || ordinal > r.rows.size() || r.rows[ordinal - 1].deleted)
        RaiseDb(errNoCurrentRecord, QStringLiteral("The bookmark is not valid."));
    settleEdit(*this, r);
    purgeDeleted(r);
    // A row can exist and still be hidden by the filter, which raises too. With the view holding
    // rows 1 and 3, bookmark 4 means row 3 and sets pos to 1.
    const int at = int(r.view.indexOf(ordinal - 1));
    if (at < 0) RaiseDb(errNoCurrentRecord, QStringLiteral("The bookmark is not valid."));
    r.pos = at;
}

bool Recordset::Find(const QString& criteria, long skipRows, SearchDirection direction)
{
    RecordsetState& r = allRows(checked());
    const Criteria c(criteria);
    // Checked before searching, so an unknown field raises even when no row would be compared, and
    // before a pending edit is stored.
    for (const QString& f : c.fields()) checkedIndex(r, f);
    settleEdit(*this, r);
    purgeDeleted(r);
    const bool forward = direction == SearchDirection::Forward;
    int i = r.pos;
    if (forward && i < 0) i = 0;
    if (!forward && i >= r.view.size()) i = int(r.view.size()) - 1;
    if ((forward && i >= r.view.size()) || (!forward && i < 0)) raiseNoCurrent();
    // With skipRows 0 the current row is itself tested; 1 starts at its neighbour in the search
    // direction. Before the first row a forward search counts from place 0, so a skip of 1 starts
    // at the second row.
    i += int(forward ? skipRows : -skipRows);
    for (; forward ? i < r.view.size() : i >= 0; i += forward ? 1 : -1) {
        // A negative skipRows can start the search beyond the opposite end; the loop then walks
        // back into the view.
        if (i < 0 || i >= r.view.size()) continue;
        if (matchesFilter(r, c, r.rows[r.view[i]])) {
            r.pos = i;
            return true;
        }
    }
    // A failed search leaves the cursor at EOF or BOF, not on the row where it began.
    r.pos = forward ? int(r.view.size()) : -1;
    return false;
}

void Recordset::setFilter(const QString& criteria)
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
    r.view.clear();
    if (criteria.trimmed().isEmpty()) {
        r.filter.clear();
        for (int i = 0; i < r.rows.size(); ++i)
            if (!r.rows[i].deleted) r.view.append(i);
    } else {
        const Criteria c(criteria);
        for (const QString& f : c.fields()) checkedIndex(r, f);
        r.filter = criteria;
        // Goes through all rows rather than the old view, so a new filter replaces the previous
        // one instead of narrowing it.
        for (int i = 0; i < r.rows.size(); ++i)
            if (!r.rows[i].deleted && matchesFilter(r, c, r.rows[i])) r.view.append(i);
    }
    // When nothing matched, 0 equals the view's size and both eof() and bof() are true.
    r.pos = 0;
}

QString Recordset::Filter() const { return checked().filter; }

int Recordset::FieldCount() const { return int(checked().fields.size()); }

QString Recordset::FieldName(int index) const
{
    const RecordsetState& r = checked();
    if (index < 0 || index >= r.fields.size()) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    return r.fields[index].name;
}

QStringList Recordset::FieldNames() const
{
    QStringList out;
    for (const auto& f : checked().fields) out << f.name;
    return out;
}

// Asks the index directly, so a test for a field does not disturb the reading-order guesses of
// cachedFieldIndex().
bool Recordset::hasField(const QString& name) const { return fieldIndex(checked(), name) >= 0; }

ColumnType Recordset::FieldType(const QString& name) const
{
    const RecordsetState& r = checked();
    return r.fields[checkedIndex(r, name)].type;
}

QVariant Recordset::value(const QString& name) const
{
    RecordsetState& r = checked();
    return value(checkedIndex(r, name));
}

QVariant Recordset::value(int index) const
{
    // Every field of every row read comes here: the usual case is checked first and the errors are
    // raised out of the way.
    const RecordsetState* r = m_state.get();
    // checked() is called only when it is going to raise, to pick the right error for a missing or
    // a closed state.
    if (!r || !r->open) r = &checked();
    if (index < 0 || index >= r->fields.size()) raiseItemNotFound();
    // An edit holds the fields it changed; the others read as the row does.
    if (r->mode != EditMode::None &&
        (r->mode == EditMode::Add || (r->mode == EditMode::InProgress && r->changed.value(index))))
        return r->edit.value(index);
    return fieldValue(*r, currentRow(*r), index);
}

bool Recordset::isNull(const QString& name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

vb::Currency Recordset::currency(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull()) RaiseDb(errInvalidUseOfNull, vb::ErrorText(errInvalidUseOfNull));
    // Text is parsed as currency directly, without passing through a double.
    if (v.typeId() == QMetaType::QString) return vb::Currency::fromString(v.toString().trimmed());
    return vb::Currency::fromDouble(v.toDouble());
}

void Recordset::setValue(const QString& name, const QVariant& v)
{
    RecordsetState& r = checked();
    setValue(checkedIndex(r, name), v);
}

void Recordset::setValue(int index, const QVariant& v)
{
    RecordsetState& r = allRows(checked());
    if (index < 0 || index >= r.fields.size()) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    // A field without a stored column, or a recordset without a table, has nowhere to write to.
    if (r.table.isEmpty() || r.fields[index].column.isEmpty()) raiseReadOnly();
    if (r.mode == EditMode::None) {
        currentRow(r);
        // The first write to a row starts the edit. Both buffers get one entry per field before
        // the mode changes, because value() indexes them as soon as it is InProgress. Later
        // writes, and those to a row being added, keep what is already there.
        r.edit.fill(QVariant(), r.fields.size());
        r.changed.fill(false, r.fields.size());
        r.mode = EditMode::InProgress;
    }
    const ColumnType t = r.fields[index].type;
    // The value as it will read back: money rounded, single through float, Booleans as such.
    r.edit[index] = internal::fromStorage(*r.connection, internal::toStorage(*r.connection, v, t), t);
    r.changed[index] = true;
}
} // namespace db
