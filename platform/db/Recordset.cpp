#include "platform/db/Recordset.h"

#include "platform/db/Criteria.h"
#include "platform/db/MariaDbStatements.h"
#include "platform/db/RecordsetState.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqliteStatements.h"

#include <QHash>
#include <QSqlRecord>
#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>

namespace db {

using sql::Kind;

namespace {

constexpr long kPosBOF = -2;
constexpr long kPosEOF = -3;
const char* const kRowidAlias = "__rs_rowid";

[[noreturn]] void raiseNoCurrent()
{
    RaiseDb(errNoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                               "Requested operation requires a current record."));
}

[[noreturn]] void raiseReadOnly()
{
    RaiseDb(errReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
}

QList<sql::Node> solid(const QList<sql::Node>& nodes)
{
    QList<sql::Node> out;
    for (const auto& n : nodes)
        if (!n.is(Kind::Space)) out.append(n);
    return out;
}

bool isName(const sql::Node& n) { return n.is(Kind::Word) || n.is(Kind::Bracketed) || n.is(Kind::Backticked); }

// The one table a plain SELECT reads (no join, grouping, DISTINCT, aggregate or union); empty otherwise.
QString singleSourceTable(const QString& jetSql)
{
    const auto t = solid(sql::parse(jetSql));
    if (t.isEmpty() || !t[0].isWord("SELECT")) return {};
    qsizetype from = -1;
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i].isWord("DISTINCT") || t[i].isWord("DISTINCTROW") || t[i].isWord("UNION") || t[i].isWord("GROUP") ||
            t[i].isWord("JOIN") || t[i].isWord("INTO"))
            return {};
        static const char* aggregates[] = {"COUNT", "SUM", "MAX", "MIN", "AVG", "FIRST", "LAST", "STDEV", "VAR"};
        if (from < 0 && i + 1 < t.size() && t[i + 1].is(Kind::Group))
            for (const char* a : aggregates)
                if (t[i].isWord(a)) return {};
        if (from < 0 && t[i].isWord("FROM")) from = i;
    }
    if (from < 0 || from + 1 >= t.size() || !isName(t[from + 1])) return {};
    qsizetype i = from + 2;
    if (i < t.size() && t[i].isWord("AS")) i += 2;
    else if (i < t.size() && t[i].is(Kind::Word) && !t[i].isWord("WHERE") && !t[i].isWord("ORDER") &&
             !t[i].isWord("HAVING"))
        i += 1; // alias without AS
    if (i < t.size() && !(t[i].isWord("WHERE") || t[i].isWord("ORDER") || t[i].is(Kind::Semicolon))) return {};
    return t[from + 1].text;
}

// The Jet text with the SQLite rowid as the first column, after SELECT and any TOP n.
QString withRowid(const QString& jetSql)
{
    auto nodes = sql::parse(jetSql);
    qsizetype i = 0;
    while (i < nodes.size() && !nodes[i].isWord("SELECT")) ++i;
    qsizetype at = i + 1;
    qsizetype j = at;
    while (j < nodes.size() && nodes[j].is(Kind::Space)) ++j;
    if (j < nodes.size() && nodes[j].isWord("TOP")) {
        ++j;
        while (j < nodes.size() && nodes[j].is(Kind::Space)) ++j;
        if (j < nodes.size() && nodes[j].is(Kind::Number)) at = j + 1;
    }
    nodes.insert(at, sql::Node{Kind::Raw, QStringLiteral(" rowid AS %1,").arg(QLatin1String(kRowidAlias)), {}});
    return sql::render(nodes);
}

bool isBareName(const QString& text)
{
    // Most texts are statements: no need to tokenise those.
    if (text.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)) return false;
    const auto t = solid(sql::parse(text));
    return t.size() == 1 && isName(t[0]);
}

// A field of a row as the caller reads it.
QVariant fieldValue(const RecordsetState& r, const RecordsetRow& row, int field)
{
    if (!row.cells) return row.values.value(field);
    if (const RecordsetRow::Change* c = row.change(field)) return c->value;
    return internal::storedValueAs(*r.connection, r.stored, row.cells[field], r.fields[field].type);
}

// Keeps the current row of the statement as the recordset's next row.
void storeRow(RecordsetState& r, internal::SqliteQuery& q)
{
    const int first = r.rowidKey ? 1 : 0;
    const int n = int(r.fields.size());
    RecordsetRow& row = r.rows.emplace_back();
    if (r.rowidKey) row.rowid = q.value(0);
    internal::StoredCell* cells = r.stored.newRow(n);
    row.cells = cells;
    for (int i = 0; i < n; ++i) {
        q.store(i + first, cells[i], r.stored);
        // Text that is no amount in a money field fails the reading, as it did when rows were read as values.
        if (r.fields[i].type == ColumnType::Currency &&
            (cells[i].kind == internal::StoredCell::Ascii || cells[i].kind == internal::StoredCell::Text))
            internal::storedValueAs(*r.connection, r.stored, cells[i], ColumnType::Currency);
    }
}

// Gives a forward-only recordset's statement back: its rows are all read, or no longer wanted.
void endStream(RecordsetState& r)
{
    r.stream.reset();
    r.connection->streams.removeOne(&r);
}

// Reads one more row of a forward-only recordset; the statement ends with its last row.
void readAhead(RecordsetState& r)
{
    try {
        if (r.stream->next()) {
            storeRow(r, *r.stream);
            r.view.append(int(r.rows.size()) - 1);
            return;
        }
    } catch (...) {
        endStream(r);
        throw;
    }
    endStream(r);
}

// From here on the recordset is a static one: the rest of its rows are read.
void finishStream(RecordsetState& r)
{
    while (r.stream) readAhead(r);
}

// A forward-only recordset holds the row after the current one, so that EOF is known at the last row and
// the statement (with its read lock on the file) ends as early as it can.
void keepAhead(RecordsetState& r)
{
    while (r.stream && r.pos + 1 >= r.view.size()) readAhead(r);
}

void fetch(RecordsetState& r)
{
    if (r.stream) endStream(r);
    ConnectionState& c = internal::checkedOpen(r.connection);
    r.rows.clear();
    r.stored.clear();
    r.view.clear();
    r.fields.clear();
    r.table.clear();
    r.key.clear();
    r.rowidKey = false;
    r.tableColumns.clear();
    r.fieldIndex.clear();
    r.lastField = -1;
    r.updateSql.clear();
    r.condition.clear();
    r.conditionReady = false;
    r.mode = EditMode::None;

    // Dates repeat down a column and each local-time conversion asks the system for the time zone:
    // each distinct stored text is converted once.
    QHash<QString, QVariant> dates;
    const auto convert = [&](const QVariant& raw, ColumnType type) {
        if (type == ColumnType::DateTime && raw.typeId() == QMetaType::QString) {
            auto it = dates.constFind(raw.toString());
            if (it == dates.cend()) it = dates.insert(raw.toString(), internal::fromStorage(c, raw, ColumnType::DateTime));
            return *it;
        }
        return internal::fromStorage(c, raw, type);
    };
    // Rows are kept as SQLite stored them: a field becomes a value when it is read. A forward-only
    // recordset reads two (its first and the one after) and keeps the statement while there may be more.
    std::unique_ptr<internal::SqliteQuery> more;
    const auto readRows = [&](std::unique_ptr<internal::SqliteQuery>& q, bool row) {
        for (int read = 0; row; row = q->next()) {
            storeRow(r, *q);
            if (r.forwardOnly && ++read == 2) {
                more = std::move(q);
                return;
            }
        }
    };
    const auto keepStream = [&] {
        if (!more) return;
        r.stream = std::move(more);
        c.streams.append(&r);
    };
    const auto showAll = [&] {
        r.view.reserve(r.rows.size());
        for (int i = 0; i < r.rows.size(); ++i) r.view.append(i);
        r.pos = 0;
    };

    // A text opened before runs as it did then, unless its columns changed meanwhile.
    if (c.sqlite) {
        const auto kept = c.recordsetLayouts.constFind(r.jetSql);
        if (kept != c.recordsetLayouts.cend()) {
            const RecordsetLayout layout = *kept; // a copy: a failing run drops the connection's caches
            auto q = std::make_unique<internal::SqliteQuery>(c, layout.sql, r.jetSql);
            if (q->ok()) {
                q->bind(r.params);
                const bool row = q->next();
                // Whether any connection changed the schema is asked after the first step: while the
                // statement stands on a row its read transaction is open, and the question needs no locking.
                const int version = c.schemaVersion;
                internal::followSchema(c);
                if (c.schemaVersion == version && q->columnCount() == layout.columns) {
                    useLayout(r, layout);
                    readRows(q, row);
                    showAll();
                    keepStream();
                    return;
                }
            }
        }
    }

    // MariaDB: a text runs as a statement kept on the client handle (its rows come in binary, numbers as
    // numbers, not as texts to convert), and a text opened before reads as it did then while the statement's
    // result has the same columns.
    std::unique_ptr<internal::MariaDbQuery> maria;
    if (c.maria) {
        maria = internal::runMariaDbJet(c, r.jetSql, r.params);
        if (internal::takeKeptMariaDbLayout(c, r, *maria)) {
            internal::readMariaDbRows(*maria, r);
            showAll();
            return;
        }
    }

    // What the text says of its source is worked out once per text and connection.
    auto shape = c.recordsetShapes.constFind(r.jetSql);
    if (shape == c.recordsetShapes.cend()) {
        if (c.recordsetShapes.size() >= 1000) c.recordsetShapes.clear();
        const QString table = singleSourceTable(r.jetSql);
        shape = c.recordsetShapes.insert(r.jetSql, {table, table.isEmpty() ? QString() : withRowid(r.jetSql)});
    }
    const QString source = shape->table;
    const QString sqlWithRowid = shape->withRowid;
    if (!source.isEmpty()) r.table = internal::resolveTable(c, source);
    QString jet = r.jetSql;
    if (!r.table.isEmpty()) {
        const TableInfo info = internal::cachedTableInfo(c, r.table);
        r.tableColumns = info.columns;
        r.key = info.key;
        if (r.key.isEmpty() && c.backEnd == BackEnd::SQLite) {
            r.rowidKey = true;
            jet = sqlWithRowid;
        }
    }
    const int first = r.rowidKey ? 1 : 0;
    // Fields first get the kinds of the result; the table's columns add what the result cannot tell.
    const auto addField = [&](const QString& name, ColumnType type) {
        RecordsetField f;
        f.name = name;
        f.type = type;
        r.fields.append(f);
    };
    QList<ColumnType> resultTypes;
    const auto mapColumns = [&] {
        bool unmapped = false;
        for (qsizetype i = 0; i < r.fields.size(); ++i) {
            RecordsetField& f = r.fields[i];
            f.column.clear();
            f.type = resultTypes[i];
            for (const ColumnDef& col : std::as_const(r.tableColumns))
                if (col.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.column = col.name;
                    if (f.type == ColumnType::Unknown) f.type = col.type;
                    if (col.type == ColumnType::Counter) f.type = ColumnType::Counter;
                }
            if (f.column.isEmpty()) unmapped = true;
        }
        return unmapped;
    };
    // A field of the table that the kept definition lacks was added by another connection: read it again.
    const auto mapFields = [&] {
        for (const RecordsetField& f : std::as_const(r.fields)) resultTypes.append(f.type);
        if (mapColumns() && !r.table.isEmpty()) {
            const TableInfo info = internal::cachedTableInfo(c, r.table, true);
            r.tableColumns = info.columns;
            r.key = info.key;
            mapColumns();
        }
    };
    bool done = false;
    RecordsetLayout layout;
    if (c.sqlite) {
        layout.sql = internal::translate(c, jet);
        auto q = std::make_unique<internal::SqliteQuery>(c, layout.sql, r.jetSql);
        if (q->ok()) {
            q->bind(r.params);
            // The first step compiles the statement again when another connection changed the schema:
            // only then do its columns say what the table holds now.
            const bool row = q->next();
            layout.columns = q->columnCount();
            for (int i = first; i < q->columnCount(); ++i) addField(q->columnName(i), q->columnType(i));
            mapFields();
            readRows(q, row);
            done = true;
        }
    }
    // MariaDB: the text ran as a statement kept on the client handle.
    if (maria) {
        for (int i = 0; i < maria->columnCount(); ++i) addField(maria->column(i).name, maria->column(i).type);
        if (!r.table.isEmpty() && !internal::mariaDbTableStillMatches(c, r.table, *maria)) {
            const TableInfo info = internal::cachedTableInfo(c, r.table, true);
            r.tableColumns = info.columns;
            r.key = info.key;
        }
        mapFields();
        internal::readMariaDbRows(*maria, r);
        layout.serverLayout = maria->layoutId();
        done = true;
    }
    if (!done) {
        QSqlQuery q = internal::runJet(c, jet, r.params, r.jetSql);
        const QSqlRecord rec = q.record();
        for (int i = first; i < rec.count(); ++i) addField(rec.fieldName(i), internal::resultColumnType(c, q, i, &rec));
        if (!r.table.isEmpty() && !internal::mariaDbTableStillMatches(c, r.table, q)) {
            const TableInfo info = internal::cachedTableInfo(c, r.table, true);
            r.tableColumns = info.columns;
            r.key = info.key;
        }
        mapFields();
        while (q.next()) {
            RecordsetRow row;
            if (r.rowidKey) row.rowid = q.value(0);
            row.values.reserve(r.fields.size());
            for (int i = 0; i < r.fields.size(); ++i) row.values.append(convert(q.value(i + first), r.fields[i].type));
            r.rows.append(std::move(row));
        }
    }
    for (int i = int(r.fields.size()) - 1; i >= 0; --i) r.fieldIndex.insert(r.fields[i].name.toLower(), i);
    // The names as spelt too, each to the field its lower-case form finds: most look-ups need no lower-casing.
    for (int i = 0; i < r.fields.size(); ++i) {
        RecordsetField& f = r.fields[i];
        const int first = r.fieldIndex.value(f.name.toLower());
        r.fieldIndex.insert(f.name, first);
        f.firstOfName = first == i;
    }
    // Every key column must be in the recordset to find its rows again; else all values are compared.
    for (const QString& k : std::as_const(r.key)) {
        bool present = false;
        for (const auto& f : std::as_const(r.fields))
            if (f.column.compare(k, Qt::CaseInsensitive) == 0) present = true;
        if (!present) { r.key.clear(); break; }
    }
    if ((c.sqlite && !layout.sql.isEmpty() && layout.columns > 0) || layout.serverLayout) {
        keepLayout(layout, r);
        if (c.recordsetLayouts.size() >= 1000) c.recordsetLayouts.clear();
        c.recordsetLayouts.insert(r.jetSql, layout);
    }
    showAll();
    keepStream();
}

int fieldIndex(const RecordsetState& r, const QString& name);

// Loops read the fields of a row in the same order row after row: the field after the one last found, and
// that one again, are tried by their names as spelt before the index is asked.
int cachedFieldIndex(const RecordsetState& r, const QString& name)
{
    for (const int i : {r.lastField + 1, r.lastField}) {
        if (i < 0 || i >= r.fields.size()) continue;
        const RecordsetField& f = r.fields[i];
        if (f.firstOfName && f.name.size() == name.size() &&
            std::memcmp(f.name.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
            return r.lastField = i;
    }
    const int i = fieldIndex(r, name);
    if (i >= 0) r.lastField = i;
    return i;
}

int fieldIndex(const RecordsetState& r, const QString& name)
{
    auto hit = r.fieldIndex.constFind(name);
    if (hit == r.fieldIndex.cend()) hit = r.fieldIndex.constFind(name.toLower());
    if (hit != r.fieldIndex.cend()) return *hit;
    // A qualified name (Table.Field) finds the field by its own name.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) return fieldIndex(r, name.mid(dot + 1));
    return -1;
}

int checkedIndex(const RecordsetState& r, const QString& name)
{
    const int i = cachedFieldIndex(r, name);
    if (i < 0) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    return i;
}

bool onRow(const RecordsetState& r) { return r.pos >= 0 && r.pos < r.view.size(); }

// Reads go through the rows unchanged (no copy-on-write checks).
const RecordsetRow& currentRow(const RecordsetState& r)
{
    if (!onRow(r)) raiseNoCurrent();
    const RecordsetRow& row = r.rows.at(r.view.at(r.pos));
    if (row.deleted) raiseNoCurrent();
    return row;
}

RecordsetRow& currentRow(RecordsetState& r)
{
    if (!onRow(r) || r.rows[r.view[r.pos]].deleted) raiseNoCurrent();
    return r.rows[r.view[r.pos]];
}

// Drops deleted rows from the view, keeping the position on the row after the current one.
void purgeDeleted(RecordsetState& r)
{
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

// The values of a change's statement in the order of its placeholders: values, and (SQLite) cells of the rows
// as read, bound as they are stored without a value made of each.
struct ChangeParams {
    QVariantList values;
    QVarLengthArray<const internal::StoredCell*, 64> cells; // per placeholder: its cell, or nullptr for the next value
    const internal::StoredRows* rows = nullptr;             // the cells' rows
    void add(const QVariant& v)
    {
        values << v;
        cells << nullptr;
    }
    void add(const internal::StoredCell* cell, const internal::StoredRows& of)
    {
        cells << cell;
        rows = &of;
    }
    // Every placeholder's value.
    QVariantList all() const
    {
        if (!rows) return values;
        QVariantList out;
        qsizetype next = 0;
        for (const internal::StoredCell* cell : cells) out << (cell ? internal::storedValue(*rows, *cell) : values.at(next++));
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
    for (const RecordsetState::ConditionColumn& cc : conditionPlan(r)) {
        const int fi = cc.field;
        const internal::StoredCell* cell = nullptr;
        QVariant v;
        bool null = false;
        if (asStored && row.cells && !row.change(fi)) {
            cell = &row.cells[fi];
            // As storedValue() of it would be: a Null, or the null array of an empty blob.
            null = cell->kind == internal::StoredCell::Null || (cell->kind == internal::StoredCell::Blob && !cell->bytes);
        } else {
            v = !asStored ? fieldValue(r, row, fi) : row.cells ? row.change(fi)->stored : row.stored.value(fi);
            null = !v.isValid() || v.isNull();
        }
        const auto bindIt = [&] {
            if (cell) params.add(cell, r.stored);
            else params.add(asStored ? v : internal::toStorage(c, v, cc.type));
        };
        if (null) {
            if (shape) *shape += 'n';
            if (wantText) parts << d.quoteIdentifier(r.fields[fi].column) + QStringLiteral(" IS NULL");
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
    return parts.join(QLatin1String(" AND "));
}

// Runs a change the recordset makes on its table; the number of rows it changed, and the key the back end
// gave an inserted row (invalid when none).
long runChange(ConnectionState& c, const QString& sql, const ChangeParams& params, QVariant* insertId = nullptr)
{
    if (c.sqlite) {
        internal::SqliteQuery q(c, sql, sql);
        if (q.ok()) {
            if (params.rows) q.bind(params.values, params.cells.constData(), params.cells.size(), *params.rows);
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
    const QVariantList values = params.all();
    if (c.maria && !values.isEmpty()) return internal::runMariaDb(c, sql, values, insertId);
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

namespace internal {

Recordset openRecordset(const std::shared_ptr<ConnectionState>& s, const QString& tableOrJetSql, const QVariantList& params,
                        CursorType cursor)
{
    auto r = std::make_shared<RecordsetState>();
    r->connection = s;
    r->params = params;
    r->forwardOnly = cursor == CursorType::ForwardOnly && s->sqlite;
    r->jetSql = isBareName(tableOrJetSql) ? QStringLiteral("SELECT * FROM [%1]").arg(solid(sql::parse(tableOrJetSql))[0].text)
                                          : tableOrJetSql;
    fetch(*r);
    return Recordset(r);
}

void settleStreams(ConnectionState& s)
{
    const QList<RecordsetState*> streams = s.streams;
    for (RecordsetState* r : streams) finishStream(*r);
}

} // namespace internal

RecordsetState::~RecordsetState()
{
    if (stream) endStream(*this);
}

// A use that a forward-only read does not serve: the rest of the rows are read first.
static RecordsetState& allRows(RecordsetState& r)
{
    finishStream(r);
    return r;
}

RecordsetState& Recordset::checked() const
{
    if (!m_state) RaiseDb(errObjectNotSet, vb::ErrorText(errObjectNotSet));
    if (!m_state->open) RaiseDb(errObjectClosed, vb::ErrorText(errObjectClosed));
    return *m_state;
}

bool Recordset::isOpen() const { return m_state && m_state->open; }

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
    if (!r.filter.isEmpty()) setFilter(r.filter);
}

bool Recordset::eof() const
{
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
    const long target = long(r.pos) + rows;
    if (r.view.isEmpty() || target < -1 || target > long(r.view.size())) raiseNoCurrent();
    r.pos = int(target);
}

long Recordset::RecordCount() const
{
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
    long n = 0;
    for (int i = 0; i <= r.pos; ++i)
        if (!r.rows[r.view[i]].deleted || i == r.pos) ++n;
    return n;
}

void Recordset::setAbsolutePosition(long position)
{
    RecordsetState& r = allRows(checked());
    settleEdit(*this, r);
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
    const int ordinal = int(bookmark.toDouble(&ok));
    if (!ok || ordinal < 1 || ordinal > r.rows.size() || r.rows[ordinal - 1].deleted)
        RaiseDb(errNoCurrentRecord, QStringLiteral("The bookmark is not valid."));
    settleEdit(*this, r);
    purgeDeleted(r);
    const int at = int(r.view.indexOf(ordinal - 1));
    if (at < 0) RaiseDb(errNoCurrentRecord, QStringLiteral("The bookmark is not valid."));
    r.pos = at;
}

bool Recordset::Find(const QString& criteria, long skipRows, SearchDirection direction)
{
    RecordsetState& r = allRows(checked());
    const Criteria c(criteria);
    for (const QString& f : c.fields()) checkedIndex(r, f);
    settleEdit(*this, r);
    purgeDeleted(r);
    const bool forward = direction == SearchDirection::Forward;
    int i = r.pos;
    if (forward && i < 0) i = 0;
    if (!forward && i >= r.view.size()) i = int(r.view.size()) - 1;
    if ((forward && i >= r.view.size()) || (!forward && i < 0)) raiseNoCurrent();
    i += int(forward ? skipRows : -skipRows);
    for (; forward ? i < r.view.size() : i >= 0; i += forward ? 1 : -1) {
        if (i < 0 || i >= r.view.size()) continue;
        if (matchesFilter(r, c, r.rows[r.view[i]])) {
            r.pos = i;
            return true;
        }
    }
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
        for (int i = 0; i < r.rows.size(); ++i)
            if (!r.rows[i].deleted && matchesFilter(r, c, r.rows[i])) r.view.append(i);
    }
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
    RecordsetState& r = checked();
    if (index < 0 || index >= r.fields.size()) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    // An edit holds the fields it changed; the others read as the row does.
    if (r.mode == EditMode::Add || (r.mode == EditMode::InProgress && r.changed.value(index))) return r.edit.value(index);
    return fieldValue(r, currentRow(std::as_const(r)), index);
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
    if (r.table.isEmpty() || r.fields[index].column.isEmpty()) raiseReadOnly();
    if (r.mode == EditMode::None) {
        currentRow(r);
        r.edit.fill(QVariant(), r.fields.size());
        r.changed.fill(false, r.fields.size());
        r.mode = EditMode::InProgress;
    }
    const ColumnType t = r.fields[index].type;
    // The value as it will read back: money rounded, single through float, Booleans as such.
    r.edit[index] = internal::fromStorage(*r.connection, internal::toStorage(*r.connection, v, t), t);
    r.changed[index] = true;
}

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
