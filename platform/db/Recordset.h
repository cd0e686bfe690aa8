#pragma once
// A client-side recordset: all rows are read when it opens, moves and finds work in memory, and changes
// go out as prepared statements with bound values. Rows are identified by the table's primary key, else
// by the SQLite rowid, else by all of their original values; an update or delete that would reach more
// than one row is refused, so a keyless table is still changed row by row.
// Recordset is a value handle with shared state (copies are the same recordset); a default-constructed
// handle is Nothing and raises error 91 when used.
//
// Values: Null is an invalid/null QVariant. Integers come back as int, Booleans as bool, Single columns as
// float, Double as double, money as double rounded to four places (use currency() for the exact value),
// dates as QDateTime, text as QString.
#include "platform/db/Errors.h"
#include "platform/db/Types.h"
#include "platform/vb/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

class Connection;
struct RecordsetState;

enum class EditMode { None, InProgress, Add };
// How the rows of a recordset are read. Static: all of them when it opens. ForwardOnly, for loops that read
// each row once from the first to EOF: SQLite rows are read as the loop moves on, while the statement stays
// open. Any other use of such a recordset (moving back, bookmarks, counting, finding, filtering, changes)
// first reads the rest of its rows and goes on as a static one; so does a statement of its connection that
// may write, or a transaction. Other back ends read all rows when it opens.
enum class CursorType { Static, ForwardOnly };
enum class SearchDirection { Forward, Backward };

class Recordset {
public:
    Recordset() = default;                        // Nothing
    bool isNothing() const { return !m_state; }
    explicit operator bool() const { return bool(m_state); }
    friend bool operator==(const Recordset& a, const Recordset& b) { return a.m_state == b.m_state; }

    bool isOpen() const;
    void Close();                                 // 3704 when already closed
    // Reads the rows again with the same statement and parameters and stands on the first row.
    void Requery();

    // EOF and BOF: both true when there is no row.
    bool eof() const;
    bool bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();                              // 3021 when already at EOF
    void MovePrevious();                          // 3021 when already at BOF
    void Move(long rows);
    // Rows visible through the filter; counted, never -1.
    long RecordCount() const;
    // 1-based position of the current row; -2 before the first row (or none), -3 after the last, as before.
    long AbsolutePosition() const;
    void setAbsolutePosition(long position);
    // An opaque mark of the current row (3021 at BOF/EOF); setBookmark returns to that row.
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);

    // Finds the next row meeting a criterion "Column op value" (op: =, <>, <, >, <=, >=, LIKE; values
    // 'text', #date#, numbers), from the current row (skipping `skipRows`) in the direction; moves to EOF
    // (or BOF backwards) when none matches. Returns whether one was found. LIKE is Jet's: case-
    // insensitive, * and % any run, ? and _ one character, # one digit.
    bool Find(const QString& criteria, long skipRows = 0, SearchDirection direction = SearchDirection::Forward);
    // Shows only the rows meeting the criteria (conditions joined by AND/OR); empty text removes the filter.
    void setFilter(const QString& criteria);
    QString Filter() const;

    int FieldCount() const;
    QString FieldName(int index) const;           // 3265 when out of range
    QStringList FieldNames() const;
    bool hasField(const QString& name) const;
    ColumnType FieldType(const QString& name) const;
    // Field values of the current row; names ignore case. 3265 for an unknown field, 3021 without a row.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    bool isNull(const QString& name) const;
    // The money value of a field, exact to four places; 94 for Null.
    vb::Currency currency(const QString& name) const;
    // Sets a field of the current row (starting an edit) or of the row being added.
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);

    void AddNew();                                // starts a new row (Update stores it)
    void Update();                                // stores the edited or added row; on failure the edit stays
    void CancelUpdate();
    void Delete();                                // deletes the current row; it stays current until a move
    EditMode editMode() const;
    bool updatable() const;
    // The table this recordset writes to (empty for a read-only query).
    QString Source() const;

    // Internal: built by Connection::OpenRecordset.
    explicit Recordset(std::shared_ptr<RecordsetState> state) : m_state(std::move(state)) {}

private:
    RecordsetState& checked() const;              // 91 for Nothing, 3704 when closed
    std::shared_ptr<RecordsetState> m_state;
};

} // namespace db
