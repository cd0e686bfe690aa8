// Changes a client-side recordset makes to its table: the row's condition that finds it again, and the
// statements that add, update and delete rows.
#include "platform/db/Recordset.h"

#include "platform/db/MariaDbStatements.h"
#include "platform/db/RecordsetRows.h"
#include "platform/db/SqliteStatements.h"
#include "platform/vb/Currency.h"

#include <QHash>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace db {

using namespace recordset;

namespace {

ColumnType tableColumnType(const RecordsetState& r, const QString& column);

// The fields a row's condition compares, in their order: worked out once per layout (fetch() forgets it), as
// every change of every row needs it.
const QList<RecordsetState::ConditionColumn>& conditionPlan(RecordsetState& r)
{
    if (r.conditionReady) return r.condition;
    r.condition.clear();
    // Key columns first, so that the back end finds the row by them; then the others.
    QStringList cols = r.key;
    for (const auto& f : std::as_const(r.fields))
        if (!f.column.isEmpty() && !cols.contains(f.column, Qt::CaseInsensitive)) cols << f.column;
    for (const QString& col : std::as_const(cols)) {
        int fi = -1;
        for (int i = 0; i < r.fields.size(); ++i)
            if (r.fields[i].column == col || r.fields[i].column.compare(col, Qt::CaseInsensitive) == 0) { fi = i; break; }
        if (fi < 0) continue;
        const QString& column = r.fields[fi].column;
        r.condition.append({fi, tableColumnType(r, column), r.key.contains(column, Qt::CaseInsensitive)});
    }
    r.conditionReady = true;
    return r.condition;
}

// The values of a change's statement in the order of its placeholders: values, (SQLite) cells of the rows
// as read, bound as they are stored without a value made of each, and (MariaDB) values of the rows as read,
// bound where they are held.
struct ChangeParams {
    QVariantList values;
    QVarLengthArray<const internal::StoredCell*, 64> cells; // per placeholder: its cell, or nullptr for the next value
    QVarLengthArray<const QVariant*, 64> held;              // per placeholder: the row's value, or nullptr
    const internal::StoredRows* rows = nullptr;             // the cells' rows
    bool anyHeld = false;
    void add(QVariant v)
    {
        values << std::move(v);
        cells << nullptr;
        held << nullptr;
    }
    void add(const internal::StoredCell* cell, const internal::StoredRows& of)
    {
        cells << cell;
        held << nullptr;
        rows = &of;
    }
    void addHeld(const QVariant* value)
    {
        cells << nullptr;
        held << value;
        anyHeld = true;
    }
    // Every placeholder's value.
    QVariantList all() const
    {
        if (!rows && !anyHeld) return values;
        QVariantList out;
        qsizetype next = 0;
        for (qsizetype i = 0; i < cells.size(); ++i)
            out << (cells[i] ? internal::storedValue(*rows, *cells[i]) : held[i] ? *held[i] : values.at(next++));
        return out;
    }
};

// The condition that finds a row again, with its values appended to `params`: its key (or SQLite rowid)
// and every column it was read with, holding the values it was read with. Changes are optimistic: a row
// that another connection changed or deleted since is not found, and the change is refused. `shape` (when
// given) gets a letter per condition that tells the text apart (Null, value, exact text): the same shape is
// the same text.
QString whereForRow(RecordsetState& r, ConnectionState& c, const RecordsetRow& row, ChangeParams& params,
                    QByteArray* shape = nullptr, bool wantText = true)
{
    const Dialect& d = *c.dialect;
    QStringList parts;
    if (r.rowidKey) {
        params.add(row.rowid);
        if (shape) *shape += 'r';
        if (wantText) parts << QStringLiteral("rowid = ?");
    }
    // SQLite rows as read are compared as they are stored, exactly (their cells bound as they are); rows
    // this recordset stored, by what it stored.
    const bool asStored = c.sqlite && (row.cells || !row.stored.isEmpty());
    // MariaDB finds a row of a keyed table by its key, then compares the other columns as one row of values:
    // the server sets up and checks one comparison instead of one for every column, each execution of the
    // kept statement again (a tenth of an update of 34 columns). The values and their order are the same.
    const bool asOneRow = c.backEnd == BackEnd::MariaDB && !r.key.isEmpty();
    QStringList rowColumns, rowValues;
    for (const RecordsetState::ConditionColumn& cc : conditionPlan(r)) {
        const int fi = cc.field;
        const internal::StoredCell* cell = nullptr;
        const QVariant* heldValue = nullptr;
        QVariant v;
        bool null = false;
        if (asStored && row.cells && !row.change(fi)) {
            cell = &row.cells[fi];
            // As storedValue() of it would be: a Null, or the null array of an empty blob.
            null = cell->kind == internal::StoredCell::Null || (cell->kind == internal::StoredCell::Blob && !cell->bytes);
        } else if (c.maria && !row.cells && fi < row.values.size()) {
            // A MariaDB row's value is bound where the row holds it when it is stored as it is.
            heldValue = &row.values.at(fi);
            null = !heldValue->isValid() || heldValue->isNull();
            if (!null && internal::kindChangesStorage(*heldValue, cc.type)) {
                v = *heldValue;
                heldValue = nullptr;
            }
        } else {
            v = !asStored ? fieldValue(r, row, fi) : row.cells ? row.change(fi)->stored : row.stored.value(fi);
            null = !v.isValid() || v.isNull();
        }
        const auto bindIt = [&] {
            if (cell) params.add(cell, r.stored);
            else if (heldValue) params.addHeld(heldValue);
            else if (asStored || !internal::kindChangesStorage(v, cc.type)) params.add(std::move(v));
            else if (c.maria && cc.type == ColumnType::Currency && v.typeId() == QMetaType::Double)
                // An amount read as its number goes as money, which the statement sends as its exact text.
                params.add(QVariant::fromValue(vb::Currency::fromDouble(*static_cast<const double*>(v.constData()))));
            else params.add(internal::toStorage(c, v, cc.type));
        };
        if (null) {
            if (shape) *shape += 'n';
            if (wantText) parts << d.quoteIdentifier(r.fields[fi].column) + QStringLiteral(" IS NULL");
        } else if (asOneRow && !cc.key) {
            // Texts compare as their bytes: letter case and trailing blanks count.
            const bool text = cc.type == ColumnType::Text || cc.type == ColumnType::Memo;
            if (shape) *shape += text ? 'b' : 'v';
            if (wantText) {
                rowColumns << d.quoteIdentifier(r.fields[fi].column);
                rowValues << (text ? QStringLiteral("BINARY ?") : QStringLiteral("?"));
            }
            bindIt();
        } else if ((cc.type == ColumnType::Text || cc.type == ColumnType::Memo) && !cc.key) {
            // Texts that differ only in letter case are different values.
            if (shape) *shape += 'b';
            if (wantText)
                parts << (c.backEnd == BackEnd::MariaDB ? QStringLiteral("BINARY %1 = BINARY ?")
                                                        : QStringLiteral("%1 = ? COLLATE BINARY"))
                             .arg(d.quoteIdentifier(r.fields[fi].column));
            bindIt();
        } else {
            if (shape) *shape += 'v';
            if (wantText) parts << d.quoteIdentifier(r.fields[fi].column) + QStringLiteral(" = ?");
            bindIt();
        }
    }
    if (!rowColumns.isEmpty())
        parts << QStringLiteral("(%1) = (%2)").arg(rowColumns.join(QLatin1String(", ")), rowValues.join(QLatin1String(", ")));
    return parts.join(QLatin1String(" AND "));
}

// Runs a change the recordset makes on its table; the number of rows it changed, and the key the back end
// gave an inserted row (invalid when none).
long runChange(ConnectionState& c, const QString& sql, const ChangeParams& params, QVariant* insertId = nullptr)
{
    if (c.sqlite) {
        internal::SqliteQuery q(c, sql, sql);
        if (q.ok()) {
            if (params.anyHeld) q.bind(params.all());
            else if (params.rows) q.bind(params.values, params.cells.constData(), params.cells.size(), *params.rows);
            else q.bind(params.values);
            while (q.next()) {
            }
            if (insertId) {
                const qint64 id = sqlite3_last_insert_rowid(c.sqlite->handle());
                *insertId = id ? QVariant(id) : QVariant();
            }
            return q.changes();
        }
    }
    if (c.maria && !params.rows && !params.cells.isEmpty()) {
        QVarLengthArray<const QVariant*, 64> bound;
        qsizetype next = 0;
        for (const QVariant* v : params.held) bound << (v ? v : &params.values.at(next++));
        return internal::runMariaDb(c, sql, bound.constData(), bound.size(), insertId);
    }
    const QVariantList values = params.all();
    QSqlQuery q = internal::run(c, sql, values);
    if (insertId) *insertId = q.lastInsertId();
    return q.numRowsAffected();
}

ColumnType tableColumnType(const RecordsetState& r, const QString& column)
{
    for (const auto& tc : r.tableColumns)
        if (tc.name == column) return tc.type;
    return ColumnType::Unknown;
}

} // namespace

void Recordset::AddNew()
{
    RecordsetState& r = allRows(checked());
    if (r.table.isEmpty()) raiseReadOnly();
    if (r.mode != EditMode::None) Update();
    r.edit = QVariantList(r.fields.size());
    r.changed = QList<bool>(r.fields.size(), false);
    // Defaults of the table show in the new row, as they will be stored.
    for (int i = 0; i < r.fields.size(); ++i)
        for (const auto& tc : std::as_const(r.tableColumns))
            if (tc.name == r.fields[i].column && tc.defaultValue.isValid())
                r.edit[i] = internal::fromStorage(*r.connection, internal::toStorage(*r.connection, tc.defaultValue, tc.type), tc.type);
    r.mode = EditMode::Add;
}

void Recordset::Update()
{
    RecordsetState& r = checked();
    if (r.mode == EditMode::None) return;
    ConnectionState& c = internal::checkedOpen(r.connection);
    const Dialect& d = *c.dialect;
    QVarLengthArray<int, 16> changed;
    ChangeParams params;
    params.values.reserve(r.fields.size() * 2 + 1);
    // The changed fields' values, then the condition's: a key column may stand in both.
    for (int i = 0; i < r.fields.size(); ++i) {
        if (!r.changed.value(i)) continue;
        changed << i;
        params.add(internal::toStorage(c, r.edit[i], tableColumnType(r, r.fields[i].column)));
    }
    const auto quotedColumns = [&] {
        QStringList cols;
        for (int i : std::as_const(changed)) cols << d.quoteIdentifier(r.fields[i].column);
        return cols;
    };
    if (r.mode == EditMode::Add) {
        QString sql;
        const QStringList cols = quotedColumns();
        if (cols.isEmpty()) {
            sql = c.backEnd == BackEnd::MariaDB ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(d.quoteIdentifier(r.table))
                                                : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.quoteIdentifier(r.table));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(d.quoteIdentifier(r.table), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        QVariant id;
        runChange(c, sql, params, &id);
        RecordsetRow row;
        row.values = r.edit;
        if (r.rowidKey) row.rowid = id;
        // A counter column takes the number the back end gave the row.
        for (int i = 0; i < r.fields.size(); ++i)
            if (r.fields[i].type == ColumnType::Counter && !r.changed.value(i) && id.isValid()) row.values[i] = id.toInt();
        r.rows.append(row);
        r.view.append(int(r.rows.size()) - 1);
        r.pos = int(r.view.size()) - 1;
        r.mode = EditMode::None;
        return;
    }
    RecordsetRow& row = currentRow(r);
    if (!changed.isEmpty()) {
        // The text is made once for each set of changed fields and shape of the condition.
        // Its key is built in a buffer kept by the recordset, which spares an allocation per row.
        QByteArray& shape = r.updateShape;
        shape.resize(0);
        for (int i = 0; i < r.fields.size(); ++i) shape += r.changed.value(i) ? '1' : '0';
        shape += ':';
        // The condition's values follow those of the changed fields.
        whereForRow(r, c, row, params, &shape, false);
        auto kept = r.updateSql.constFind(shape);
        if (kept == r.updateSql.cend()) {
            QStringList sets;
            for (const QString& col : quotedColumns()) sets << col + QStringLiteral(" = ?");
            ChangeParams unused;
            const QString where = whereForRow(r, c, row, unused);
            QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(d.quoteIdentifier(r.table), sets.join(QLatin1String(", ")), where);
            // Without a key, identical rows are interchangeable: exactly one of them is changed.
            if (r.key.isEmpty() && !r.rowidKey && c.backEnd == BackEnd::MariaDB) sql += QStringLiteral(" LIMIT 1");
            if (r.updateSql.size() >= 64) r.updateSql.clear();
            kept = r.updateSql.insert(QByteArray(shape.constData(), shape.size()), sql);
        }
        if (runChange(c, *kept, params) == 0)
            RaiseDb(errUpdateConflict, QStringLiteral("Row cannot be located for updating. Some values may have been "
                                                      "changed since it was last read."));
    }
    if (row.cells) {
        // A row as read keeps its cells: the changed fields are kept beside them, as they read and as they
        // were stored, for reading and for the next change of the row.
        for (qsizetype k = 0; k < changed.size(); ++k) {
            const int field = changed[k];
            RecordsetRow::Change* kept = row.change(field);
            if (!kept) kept = &row.changes.emplace_back(RecordsetRow::Change{field, {}, {}});
            kept->value = r.edit[field];
            kept->stored = params.values[k];
        }
    } else {
        if (c.sqlite) {
            // What the table holds now, for the next change of the row.
            if (row.stored.isEmpty()) {
                row.stored.reserve(r.fields.size());
                for (int i = 0; i < r.fields.size(); ++i)
                    row.stored << internal::toStorage(c, row.values.value(i), tableColumnType(r, r.fields[i].column));
            }
            for (qsizetype k = 0; k < changed.size(); ++k) row.stored[changed[k]] = params.values[k];
        }
        for (const int field : std::as_const(changed)) row.values[field] = r.edit[field];
    }
    r.mode = EditMode::None;
}

void Recordset::CancelUpdate()
{
    RecordsetState& r = checked();
    r.mode = EditMode::None;
    r.edit.clear();
    r.changed.clear();
}

void Recordset::Delete()
{
    RecordsetState& r = allRows(checked());
    if (r.table.isEmpty()) raiseReadOnly();
    if (r.mode != EditMode::None) CancelUpdate();
    ConnectionState& c = internal::checkedOpen(r.connection);
    RecordsetRow& row = currentRow(r);
    ChangeParams params;
    const QString where = whereForRow(r, c, row, params);
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(c.dialect->quoteIdentifier(r.table), where);
    if (r.key.isEmpty() && !r.rowidKey && c.backEnd == BackEnd::MariaDB) sql += QStringLiteral(" LIMIT 1");
    if (runChange(c, sql, params) == 0)
        RaiseDb(errUpdateConflict, QStringLiteral("Row cannot be located for updating. Some values may have been "
                                                  "changed since it was last read."));
    row.deleted = true;
}

EditMode Recordset::editMode() const { return checked().mode; }
bool Recordset::updatable() const { return !checked().table.isEmpty(); }
QString Recordset::Source() const { return checked().table; }

} // namespace db
