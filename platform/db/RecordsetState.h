#pragma once
// The rows and position of a client-side recordset; not for use outside platform/db.
#include "platform/db/Internal.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatements.h"

#include <QHash>
#include <QList>
#include <QVariantList>

namespace db {

// A row as read (its fields' cells, kept by the recordset's stored rows) or as last stored by the recordset
// (`values`, without cells). Either form is also the row's last known content, by which it is found again
// when the table has no key.
struct RecordsetRow {
    const internal::StoredCell* cells = nullptr;
    QVariantList values;
    // SQLite: each field as the table holds it, once the recordset changed a row it read (the stored form
    // of the fields it did not change, what it bound for the others); the row's condition compares these.
    QVariantList stored;
    QVariant rowid;        // SQLite rowid when the table has no primary key
    bool deleted = false;
    // A row as read that the recordset changed since keeps its cells: each changed field's value as it reads
    // now and as the table holds it (what was bound for it); the other fields read from the cells still.
    struct Change {
        int field;
        QVariant value;
        QVariant stored;
    };
    QList<Change> changes;
    const Change* change(int field) const
    {
        for (const Change& c : changes)
            if (c.field == field) return &c;
        return nullptr;
    }
    Change* change(int field) { return const_cast<Change*>(std::as_const(*this).change(field)); }
};

} // namespace db

// Rows are moved as bytes when the list of rows grows (their members all may be).
Q_DECLARE_TYPEINFO(db::RecordsetRow, Q_RELOCATABLE_TYPE);

namespace db {

struct RecordsetState {
    std::shared_ptr<ConnectionState> connection;
    QString jetSql;                 // the statement as opened (a table name becomes SELECT * FROM it)
    QVariantList params;
    QString table;                  // the table written to; empty for a read-only recordset
    QList<ColumnDef> tableColumns;  // its columns
    QStringList key;                // primary-key columns
    bool rowidKey = false;          // rows found by SQLite rowid
    QList<RecordsetField> fields;
    QHash<QString, int> fieldIndex; // lower-case name, and each name as spelt -> first field of that name
    mutable int lastField = -1;     // the field last found by its name
    mutable int recentFields[4] = {-1, -1, -1, -1}; // the last fields found by the index of names, in turn
    mutable int recentNext = 0;
    // How a row's condition is made, worked out once per layout: the key's fields first, then every other
    // field read from a column of the table, each with its column's kind.
    struct ConditionColumn {
        int field = -1;
        ColumnType type = ColumnType::Unknown;
        bool key = false;
    };
    QList<ConditionColumn> condition;
    bool conditionReady = false;
    QHash<QByteArray, QString> updateSql; // UPDATE texts by changed fields and shape of the condition
    QByteArray updateShape;         // the key of the update being made (never shared with the texts')
    QList<RecordsetRow> rows;       // every row read or added; deleted ones stay, marked
    internal::StoredRows stored;    // SQLite: the cells of the rows as read
    QList<int> view;                // rows visible through the filter, in order
    int pos = 0;                    // index in view; -1 before the first, view.size() after the last
    bool open = true;
    EditMode mode = EditMode::None;
    QVariantList edit;              // values of the row being added, or the changed ones of the row being edited
    QList<bool> changed;
    QString filter;
    // Forward-only: the statement whose rows are still to be read (kept one row ahead of the position).
    bool forwardOnly = false;
    std::unique_ptr<internal::SqliteQuery> stream;

    RecordsetState() = default;
    RecordsetState(const RecordsetState&) = delete;
    RecordsetState& operator=(const RecordsetState&) = delete;
    ~RecordsetState();
};

// A kept layout's table, key and fields given to a recordset opening the same text, and the recordset's
// worked-out ones kept for the next opening.
inline void useLayout(RecordsetState& r, const RecordsetLayout& l)
{
    r.table = l.table;
    r.tableColumns = l.tableColumns;
    r.key = l.key;
    r.rowidKey = l.rowidKey;
    r.fields = l.fields;
    r.fieldIndex = l.fieldIndex;
}
inline void keepLayout(RecordsetLayout& l, const RecordsetState& r)
{
    l.table = r.table;
    l.tableColumns = r.tableColumns;
    l.key = r.key;
    l.rowidKey = r.rowidKey;
    l.fields = r.fields;
    l.fieldIndex = r.fieldIndex;
}

} // namespace db
