// Reading the rows of a client-side recordset: the statement it opens with, its fields and the table it
// writes to, and the rows a forward-only recordset reads as a loop moves on.
#include "platform/db/Recordset.h"

#include "platform/db/MariaDbStatements.h"
#include "platform/db/RecordsetRows.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqliteStatements.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>

namespace db {

using sql::Kind;
using namespace recordset;

namespace {

const char* const kRowidAlias = "__rs_rowid";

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
// Keeps the current row of the statement as the recordset's next row.
void storeRow(RecordsetState& r, internal::SqliteQuery& q)
{
    const int first = r.rowidKey ? 1 : 0;
    const int n = int(r.fields.size());
    RecordsetRow& row = r.rows.emplace_back();
    if (r.rowidKey) row.rowid = q.value(0);
    internal::StoredCell* cells = r.stored.newRow(n);
    row.cells = cells;
    q.storeRow(first, n, cells, r.stored);
    const QList<RecordsetField>& fields = r.fields;
    for (int i = 0; i < n; ++i) {
        // Text that is no amount in a money field fails the reading, as it did when rows were read as values.
        const auto kind = cells[i].kind;
        if ((kind == internal::StoredCell::Ascii || kind == internal::StoredCell::Text) &&
            fields[i].type == ColumnType::Currency)
            internal::storedValueAs(*r.connection, r.stored, cells[i], ColumnType::Currency);
    }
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

} // namespace

namespace recordset {

// Gives a forward-only recordset's statement back: its rows are all read, or no longer wanted.
void endStream(RecordsetState& r)
{
    r.stream.reset();
    r.connection->streams.removeOne(&r);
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
    std::fill(std::begin(r.recentFields), std::end(r.recentFields), -1);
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

RecordsetState& allRows(RecordsetState& r)
{
    finishStream(r);
    return r;
}

} // namespace recordset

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

} // namespace db
