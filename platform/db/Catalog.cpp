/*
 * Reads and changes the structure of the connected database. The functions in the internal
 * namespace work on a ConnectionState; the Catalog methods fetch that state through stateOf, turn
 * the caller's table name into the stored one and then call them or run a statement themselves.
 * SQLite and MariaDB have their own branches, because each reports its tables through its own
 * statements; other back ends fall through to what Qt's driver can tell. Creating, dropping,
 * renaming and extending a table is followed by invalidateTables, while cachedTableInfo also
 * watches SQLite's schema counter for changes made elsewhere.
 */
#include "platform/db/Catalog.h"

#include "platform/db/Internal.h"
#include "platform/db/SqliteStatements.h"
#include "platform/db/JetStatements.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace internal {

namespace {

// Writes a value as SQL text for a DEFAULT clause. The column's type matters as well as the
// value's own, and text has its quotes doubled: O'Brien becomes 'O''Brien'.
QString literal(const ConnectionState& s, const QVariant& v, ColumnType type)
{
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    // True is stored as -1, as Jet does. The column type counts too, so a plain number meant for a
    // Boolean column is brought to the same two values: 1 and 0.5 both give -1.
    if (type == ColumnType::Boolean || v.typeId() == QMetaType::Bool) {
        const bool b = v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0;
        return b ? QStringLiteral("-1") : QStringLiteral("0");
    }
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        // A date without a time is taken as midnight, so that dateLiteral gets a date and time in
        // both cases.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return s.dialect->dateLiteral(dt);
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        // Seventeen significant digits bring a double back unchanged; 0.1 is written as
        // 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString t = v.toString();
        t.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    }
}

// Builds one column's part of CREATE TABLE or ADD COLUMN, so that a column added later carries the
// same check, NOT NULL and default as one created with its table. An invalid defaultValue means no
// DEFAULT clause at all.
QString columnSql(const ConnectionState& s, const ColumnDef& c)
{
    QString out = s.dialect->quoteIdentifier(c.name) + QLatin1Char(' ') + s.dialect->columnType(c);
    // SQLite keeps any length of text: the declared size is held by a check, as the other back ends do.
    if (s.backEnd == BackEnd::SQLite && c.type == ColumnType::Text)
        out += QStringLiteral(" CHECK (length(%1) <= %2)").arg(s.dialect->quoteIdentifier(c.name)).arg(c.size > 0 ? c.size : 255);
    if (c.required) out += QStringLiteral(" NOT NULL");
    if (c.defaultValue.isValid()) out += QStringLiteral(" DEFAULT ") + literal(s, c.defaultValue, c.type);
    return out;
}

// SQLite index names are global to the file while Jet's belong to their table: they are stored as
// "<table>.<name>" and read back without the prefix.
QString storedIndexName(const ConnectionState& s, const QString& table, const QString& name)
{
    // Two tables may thus each have an index idxCode on SQLite: they are stored as "A.idxCode" and
    // "B.idxCode".
    return s.backEnd == BackEnd::SQLite ? table + QLatin1Char('.') + name : name;
}

QString quotedList(const ConnectionState& s, const QStringList& names)
{
    QStringList q;
    for (const QString& n : names) q << s.dialect->quoteIdentifier(n);
    return q.join(QLatin1String(", "));
}

[[noreturn]] void raiseMissing(const QString& table)
{
    RaiseDb(errInputTableNotFound, textInputTableNotFound(table));
}

// Gives the stored spelling of a table name and raises errInputTableNotFound when there is none,
// so callers never get an empty name to build SQL with.
QString requireTable(ConnectionState& s, const QString& table)
{
    const QString exact = resolveTable(s, table);
    if (exact.isEmpty()) raiseMissing(table);
    return exact;
}

// Maps the type text of SHOW COLUMNS to a column kind by its beginning, so the order of the tests
// matters. `size` stays 0 except for char types with a length, and a type that no test knows is
// read as Text.
ColumnType mariaType(const QString& columnType, int* size, bool* counter, const QString& extra)
{
    const QString t = columnType.toLower();
    *size = 0;
    *counter = extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
    // This has to come before the general tinyint test, which would otherwise take Boolean columns
    // for 16-bit numbers.
    if (t.startsWith(QLatin1String("tinyint(1)"))) return ColumnType::Boolean;
    if (t.startsWith(QLatin1String("tinyint")) || t.startsWith(QLatin1String("smallint"))) return ColumnType::Integer16;
    if (t.startsWith(QLatin1String("int")) || t.startsWith(QLatin1String("mediumint"))) return *counter ? ColumnType::Counter : ColumnType::Integer32;
    if (t.startsWith(QLatin1String("bigint"))) return ColumnType::Double;
    if (t.startsWith(QLatin1String("float"))) return ColumnType::Single;
    if (t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("real"))) return ColumnType::Double;
    // Four decimals mark money: decimal(19,4) is Currency, decimal(10,2) is Double.
    if (t.startsWith(QLatin1String("decimal"))) return t.contains(QLatin1String(",4)")) ? ColumnType::Currency : ColumnType::Double;
    if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("timestamp")))
        return ColumnType::DateTime;
    // Searched anywhere in the text, so that tinytext, mediumtext and longblob are caught along
    // with the plain types.
    if (t.contains(QLatin1String("text")) || t.contains(QLatin1String("blob"))) return ColumnType::Memo;
    // The pattern is not tied to the start and so serves char and varchar alike: varchar(50) gives
    // size 50.
    static const QRegularExpression len(QStringLiteral("char\\((\\d+)\\)"));
    const auto m = len.match(t);
    if (m.hasMatch()) *size = m.captured(1).toInt();
    return ColumnType::Text;
}

// Turns a default reported by the server into a value. Missing text and the word NULL both give an
// invalid value, for which columnSql writes no DEFAULT. With `quotedForm` the text is tried as an
// SQL literal first; what is no literal is converted by the column's kind below.
QVariant defaultFromText(const QString& text, ColumnType type, bool quotedForm)
{
    if (text.isNull() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return {};
    if (quotedForm) {
        const QVariant v = JetLiteralValue(text);
        if (v.isValid()) return v;
    }
    // Text that is no number gives 0 for the number kinds.
    switch (type) {
    case ColumnType::Boolean: case ColumnType::Integer16: case ColumnType::Integer32: case ColumnType::Counter:
        return text.toLongLong();
    case ColumnType::Single: case ColumnType::Double: case ColumnType::Currency:
        return text.toDouble();
    default:
        return text;
    }
}

} // namespace

// Reads the columns from the database on each call; cachedTableInfo is the remembered form. SQLite
// and MariaDB give kinds, sizes and defaults, other back ends only the names.
QList<ColumnDef> tableColumns(ConnectionState& s, const QString& table)
{
    QList<ColumnDef> out;
    QSqlQuery q(s.db());
    if (s.backEnd == BackEnd::SQLite) {
        // A read that fails (the file held by another program) is no table without columns: the caller is told.
        const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(s.dialect->quoteIdentifier(table));
        if (!q.exec(sql)) raiseStatementError(s, q.lastError(), sql);
        static const QRegularExpression len(QStringLiteral("\\((\\d+)\\)"));
        while (q.next()) {
            ColumnDef c;
            c.name = q.value(1).toString();
            const QString decl = q.value(2).toString();
            c.type = sqliteDeclaredType(decl);
            // A column declared INTEGER in the primary key is read as a counter: SQLite numbers
            // such a column by itself when it is the whole key. Column 5 of the answer is the
            // position in the key, 0 outside it.
            if (decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && q.value(5).toInt() > 0)
                c.type = ColumnType::Counter;
            if (c.type == ColumnType::Text) {
                // The length is taken from the brackets of the declaration, 50 from "(50)";
                // without one the column counts as 255 long, the same limit columnSql sets for a
                // size of 0.
                const auto m = len.match(decl);
                c.size = m.hasMatch() ? m.captured(1).toInt() : 255;
            }
            c.required = q.value(3).toInt() != 0;
            // SQLite reports the default as it was written in the DDL, quotes included, hence the
            // quoted form. A null QString stands for no default and must stay distinct from an
            // empty text.
            c.defaultValue = defaultFromText(q.value(4).isNull() ? QString() : q.value(4).toString(), c.type, true);
            out.append(c);
        }
        return out;
    }
    if (s.backEnd == BackEnd::MariaDB) {
        const QString sql = QStringLiteral("SHOW COLUMNS FROM %1").arg(s.dialect->quoteIdentifier(table));
        if (!q.exec(sql)) {
            // A table that is not there has no columns; any other failure is the caller's to tell.
            if (q.lastError().nativeErrorCode() == QLatin1String("1146")) return out;
            raiseStatementError(s, q.lastError(), sql);
        }
        while (q.next()) {
            ColumnDef c;
            c.name = q.value(0).toString();
            bool counter = false;
            c.type = mariaType(q.value(1).toString(), &c.size, &counter, q.value(5).toString());
            // MariaDB makes key columns NOT NULL by itself, so for them the "NO" says nothing
            // about a required column.
            c.required = q.value(2).toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 &&
                         q.value(3).toString() != QLatin1String("PRI");
            c.defaultValue = defaultFromText(q.value(4).isNull() ? QString() : q.value(4).toString(), c.type, false);
            if (c.type == ColumnType::Boolean && c.defaultValue.isValid()) c.defaultValue = c.defaultValue.toLongLong();
            out.append(c);
        }
        return out;
    }
    // The kinds are left Unknown here, so nothing may be concluded from them for these back ends.
    const QSqlRecord rec = s.db().record(table);
    for (int i = 0; i < rec.count(); ++i) out.append({rec.fieldName(i), ColumnType::Unknown, 0, false, {}});
    return out;
}

void followSchema(ConnectionState& s)
{
    // SQLite counts every change of the schema in the file, whichever connection made it.
    if (!s.sqlite) return;
    // The number is compared with the one seen last. When another connection adds a column, it
    // moves on, and both caches are emptied before anything is taken from them.
    const int version = s.sqlite->schemaVersion();
    if (version != s.schemaVersion) {
        s.tableInfo.clear();
        s.recordsetLayouts.clear();
        s.schemaVersion = version;
    }
}

// Remembers columns and key for each table name. The result is a copy, so a later emptying of the
// cache does not touch what a caller holds. `refresh` forgets this table and the recordset
// layouts, and forces a new read.
TableInfo cachedTableInfo(ConnectionState& s, const QString& table, bool refresh)
{
    if (refresh) {
        s.tableInfo.remove(table);
        s.recordsetLayouts.clear();
    }
    // Has to run before the lookup, or a table altered by another program would be answered from
    // the old entry.
    followSchema(s);
    auto it = s.tableInfo.constFind(table);
    if (it != s.tableInfo.cend()) return *it;
    TableInfo info{tableColumns(s, table), primaryKey(s, table)};
    // Keeps the cache bounded without tracking ages: at 200 tables it starts afresh, and the
    // entries come back as they are asked for.
    if (s.tableInfo.size() >= 200) s.tableInfo.clear();
    s.tableInfo.insert(table, info);
    return info;
}

// Returns the key columns in key order, which may differ from table order. The map sorts them by
// their position: for a table with the columns No, Year and the key (Year, No), No is filed under
// 2 and Year under 1, so the result is Year, No.
QStringList primaryKey(ConnectionState& s, const QString& table)
{
    QStringList out;
    QSqlQuery q(s.db());
    if (s.backEnd == BackEnd::SQLite) {
        // A read that fails (the file held by another program) is no table without columns: the caller is told.
        const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(s.dialect->quoteIdentifier(table));
        if (!q.exec(sql)) raiseStatementError(s, q.lastError(), sql);
        QMap<int, QString> byPosition;
        while (q.next())
            if (q.value(5).toInt() > 0) byPosition.insert(q.value(5).toInt(), q.value(1).toString());
        return byPosition.values();
    }
    if (s.backEnd == BackEnd::MariaDB) {
        if (!q.exec(QStringLiteral("SHOW KEYS FROM %1").arg(s.dialect->quoteIdentifier(table)))) return out;
        QMap<int, QString> byPosition;
        // SHOW KEYS gives one row for each column of an index: column 2 is the index name, 3 the
        // position in it, 4 the column's name.
        while (q.next())
            if (q.value(2).toString() == QLatin1String("PRIMARY")) byPosition.insert(q.value(3).toInt(), q.value(4).toString());
        return byPosition.values();
    }
    const QSqlIndex pk = s.db().primaryIndex(table);
    for (int i = 0; i < pk.count(); ++i) out << pk.fieldName(i);
    return out;
}

// Lists the key first, under the fixed name "PrimaryKey", and then the other indexes under the
// names they had before storedIndexName. Back ends other than SQLite and MariaDB yield the key
// alone.
QList<IndexDef> tableIndexes(ConnectionState& s, const QString& table)
{
    QList<IndexDef> out;
    const QStringList pk = primaryKey(s, table);
    if (!pk.isEmpty()) out.append({QStringLiteral("PrimaryKey"), pk, true, true});
    QSqlQuery q(s.db());
    if (s.backEnd == BackEnd::SQLite) {
        if (!q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(s.dialect->quoteIdentifier(table)))) return out;
        QList<IndexDef> found;
        while (q.next()) {
            // An origin of "pk" is the index SQLite made for the primary key; the key is in the
            // list already and would appear twice.
            if (q.value(3).toString() == QLatin1String("pk")) continue;
            IndexDef d;
            d.name = q.value(1).toString();
            d.unique = q.value(2).toInt() != 0;
            found.append(d);
        }
        // The columns are asked for by the stored name, so the name may be shortened only after
        // this query has run.
        for (IndexDef& d : found) {
            QSqlQuery c(s.db());
            c.exec(QStringLiteral("PRAGMA index_info(%1)").arg(s.dialect->quoteIdentifier(d.name)));
            while (c.next()) d.columns << c.value(2).toString();
            // Such a name belongs to an index SQLite made for a UNIQUE constraint. It gets the
            // default name createTable would give, "idx" and the first column; otherwise
            // "Orders.idxCode" is cut to idxCode.
            if (d.name.startsWith(QLatin1String("sqlite_autoindex"))) d.name = QStringLiteral("idx") + d.columns.value(0);
            else if (d.name.contains(u'.')) d.name = d.name.mid(d.name.lastIndexOf(u'.') + 1);
            out.append(d);
        }
        return out;
    }
    if (s.backEnd == BackEnd::MariaDB) {
        if (!q.exec(QStringLiteral("SHOW INDEX FROM %1").arg(s.dialect->quoteIdentifier(table)))) return out;
        // One row arrives per index column, so rows of one name are gathered into one definition.
        // The map sorts by name; `order` keeps the sequence in which the server listed them.
        QMap<QString, IndexDef> byName;
        QStringList order;
        while (q.next()) {
            const QString name = q.value(2).toString();
            if (name == QLatin1String("PRIMARY")) continue;
            if (!byName.contains(name)) {
                order << name;
                // The server's column says "not unique", so 0 stands for a unique index.
                byName[name] = {name, {}, false, q.value(1).toInt() == 0};
            }
            byName[name].columns << q.value(4).toString();
        }
        for (const QString& n : order) out.append(byName[n]);
    }
    return out;
}

// Creates the table and its indexes; the caller has checked that the name is free.
void createTable(ConnectionState& s, const TableDef& t, bool connectionPrivate)
{
    QStringList parts;
    for (const ColumnDef& c : t.columns) parts << columnSql(s, c);
    // The key is written into the CREATE TABLE itself, because SQLite cannot add one afterwards;
    // the other indexes follow as statements of their own.
    QStringList primary;
    for (const IndexDef& i : t.indexes)
        if (i.primary) primary = i.columns;
    if (!primary.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(s, primary));
    const QString word = connectionPrivate ? s.dialect->privateTableWord() + QLatin1Char(' ') : QString();
    run(s, QStringLiteral("CREATE %1TABLE %2 (%3)").arg(word, s.dialect->quoteIdentifier(t.name), parts.join(QLatin1String(", "))), {});
    // Recorded, and the caches invalidated, before the indexes are made: if one of them fails, the
    // table exists all the same and must be known as private.
    if (connectionPrivate && !s.privateTables.contains(t.name)) s.privateTables << t.name;
    invalidateTables(s);
    for (const IndexDef& i : t.indexes) {
        if (i.primary) continue;
        // An unnamed index takes the name of its first column: one on Code, Year becomes idxCode.
        const QString name = i.name.isEmpty() ? QStringLiteral("idx") + i.columns.value(0) : i.name;
        run(s, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                        s.dialect->quoteIdentifier(storedIndexName(s, t.name, name)), s.dialect->quoteIdentifier(t.name),
                        quotedList(s, i.columns)),
            {});
    }
}

TableDef tableDef(ConnectionState& s, const QString& table)
{
    TableDef t;
    t.name = table;
    t.columns = tableColumns(s, table);
    t.indexes = tableIndexes(s, table);
    return t;
}

// SQLite cannot change a column's default or add a primary key in place: the table is built anew under
// a scratch name, filled, and takes the old name, in one transaction.
void rebuildSqliteTable(ConnectionState& s, const TableDef& def)
{
    // The new table must be of the same sort as the old one, or a private table would become
    // visible to other connections.
    const bool isPrivate = s.privateTables.contains(def.name);
    begin(s);
    try {
        TableDef scratch = def;
        scratch.name = def.name + QStringLiteral("__rebuild");
        // Only the key goes with the scratch table. Index names are global in the file, and the
        // old table still holds names such as "Orders.idxCode" until it is dropped, so the others
        // are created after the renaming.
        scratch.indexes.clear();
        for (const IndexDef& i : def.indexes)
            if (i.primary) scratch.indexes.append(i);
        createTable(s, scratch, isPrivate);
        QStringList cols;
        for (const ColumnDef& c : def.columns) cols << c.name;
        // Both sides name the columns in the same order, so values are matched by name. Existing
        // rows keep their values; a changed default only concerns rows inserted later.
        run(s, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(s.dialect->quoteIdentifier(scratch.name), quotedList(s, cols), s.dialect->quoteIdentifier(def.name)),
            {});
        run(s, QStringLiteral("DROP TABLE %1").arg(s.dialect->quoteIdentifier(def.name)), {});
        run(s, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(s.dialect->quoteIdentifier(scratch.name), s.dialect->quoteIdentifier(def.name)), {});
        // createTable entered the scratch name for a private table. The old name was never taken
        // out of the list and is valid again after the renaming.
        s.privateTables.removeAll(scratch.name);
        for (const IndexDef& i : def.indexes) {
            if (i.primary) continue;
            run(s, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(),
                            s.dialect->quoteIdentifier(storedIndexName(s, def.name, i.name)), s.dialect->quoteIdentifier(def.name),
                            quotedList(s, i.columns)),
                {});
        }
        commit(s);
    } catch (...) {
        // Takes back every step, so a copy that fails, for instance on duplicates under a new key,
        // leaves the old table with its rows.
        rollback(s);
        throw;
    }
    invalidateTables(s);
}

// Changes a default, with the column found in any letter case. SQLite only gets the altered
// definition here and is rebuilt at the end; other back ends run an ALTER at once. The literal is
// written for the column's kind, so True becomes -1 in a Boolean column.
void setColumnDefault(ConnectionState& s, const QString& table, const QString& column, const QVariant& value)
{
    const QString exact = requireTable(s, table);
    TableDef def = tableDef(s, exact);
    bool found = false;
    for (ColumnDef& c : def.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) {
            c.defaultValue = value;
            found = true;
            if (s.backEnd != BackEnd::SQLite)
                run(s, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3")
                           .arg(s.dialect->quoteIdentifier(exact), s.dialect->quoteIdentifier(c.name), literal(s, value, c.type)),
                    {});
        }
    if (!found) RaiseDb(errItemNotFound, vb::ErrorText(errItemNotFound));
    if (s.backEnd == BackEnd::SQLite) rebuildSqliteTable(s, def);
}

// Carries out Jet's SELECT ... INTO and returns the number of rows copied. The SELECT runs twice
// with the same parameters: first to learn the names and kinds of its columns, then inside the
// INSERT that fills the new table.
long selectInto(ConnectionState& s, const QString& target, const QString& jetSelect, const QVariantList& params)
{
    if (!resolveTable(s, target).isEmpty()) RaiseDb(errTableExists, textTableExists(target));
    const QString sql = translate(s, jetSelect);
    TableDef def;
    def.name = target;
    {
        // The query lives in a block of its own and is gone before the table is created, so no
        // open read stands in the way of the DDL.
        QSqlQuery q = run(s, sql, params, jetSelect);
        const QSqlRecord rec = q.record();
        const bool hasRow = q.next();
        for (int i = 0; i < rec.count(); ++i) {
            ColumnDef c;
            c.name = rec.fieldName(i);
            c.type = resultColumnType(s, q, i);
            // The new table has no key and takes the numbers as they come, so a counter becomes an
            // ordinary whole number.
            if (c.type == ColumnType::Counter) c.type = ColumnType::Integer32;
            if (c.type == ColumnType::Unknown) {
                // An expression: the kind of its first value.
                const QVariant v = hasRow ? q.value(i) : QVariant();
                // A count yields Integer32 and a product with a fraction Double. With no row, or a
                // first value that is Null, the column becomes Text.
                switch (v.typeId()) {
                case QMetaType::Int: case QMetaType::LongLong: c.type = ColumnType::Integer32; break;
                case QMetaType::Double: c.type = ColumnType::Double; break;
                default: c.type = ColumnType::Text; break;
                }
            }
            if (c.type == ColumnType::Text) c.size = 255;
            def.columns.append(c);
        }
    }
    QStringList cols;
    for (const ColumnDef& c : def.columns) cols << c.name;
    // All three texts go in with one arg call. Chained calls would also replace a %1 or %2
    // standing inside the SELECT, as in a LIKE pattern.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) %3").arg(s.dialect->quoteIdentifier(target), quotedList(s, cols), sql);
    // SQLite runs both in one transaction; MariaDB commits DDL at once, so a failed copy drops the table.
    if (s.backEnd == BackEnd::SQLite) {
        begin(s);
        try {
            createTable(s, def, false);
            QSqlQuery q = run(s, insert, params, jetSelect);
            const long n = q.numRowsAffected();
            commit(s);
            return n;
        } catch (...) {
            rollback(s);
            throw;
        }
    }
    // Stands outside the try: when the creation itself fails, a table of this name is somebody
    // else's and must not be dropped.
    createTable(s, def, false);
    try {
        QSqlQuery q = run(s, insert, params, jetSelect);
        return q.numRowsAffected();
    } catch (...) {
        // Executed directly and its result ignored, so that a failing DROP cannot take the place
        // of the copy's error, which is the one thrown on.
        QSqlQuery drop(s.db());
        drop.exec(QStringLiteral("DROP TABLE %1").arg(s.dialect->quoteIdentifier(target)));
        invalidateTables(s);
        throw;
    }
}

} // namespace internal

using namespace internal;

// A Catalog made without a connection raises error 91 here instead of reaching for a state that is
// not there.
const Connection& Catalog::connection() const
{
    if (m_connection.isNothing()) RaiseDb(errObjectNotSet, vb::ErrorText(errObjectNotSet));
    return m_connection;
}

static ConnectionState& stateOf(const Connection& c) { return checkedOpen(c.state()); }

QStringList Catalog::Tables() const { return tableNames(stateOf(connection()), true); }

// Only SQLite files are examined. A check that cannot run counts as damage just like a bad answer,
// and so does an answer without a row; the message is cut to 200 characters.
QString Catalog::IntegrityProblem() const
{
    ConnectionState& s = stateOf(connection());
    if (s.backEnd != BackEnd::SQLite) return {};
    QSqlQuery q(s.db());
    // The first problem is enough to refuse the file.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)"))) return QStringLiteral("damaged: ") + q.lastError().databaseText();
    const QString answer = q.next() ? q.value(0).toString() : QString();
    return answer == QLatin1String("ok") ? QString() : QStringLiteral("damaged: ") + answer.left(200);
}

// SQLite lets a column hold values of other kinds than declared, so each number column gets an SQL
// condition that is true for an unusable value. All conditions are counted in one pass over the
// table, and the first column in table order with a count above 0 is reported.
QString Catalog::ValueProblem(const QString& table) const
{
    ConnectionState& s = stateOf(connection());
    if (s.backEnd != BackEnd::SQLite) return {};
    const QString exact = requireTable(s, table);
    struct Rule {
        QString column;
        QString what;
        QString unusable; // SQL true for a value the column's kind cannot hold
    };
    QList<Rule> rules;
    for (const ColumnDef& c : tableColumns(s, exact)) {
        const QString v = s.dialect->quoteIdentifier(c.name);
        // Null is allowed. The stored form decides, so a '12' kept as text counts as unusable.
        const QString number = QStringLiteral("typeof(%1) NOT IN ('integer', 'real', 'null')").arg(v);
        // Adds range and wholeness to the number test. With the 16-bit limits 40000 fails the
        // range, 2.5 differs from its cast 2, and 3.0 passes because it equals 3.
        auto whole = [&](const char* low, const char* high) {
            return number + QStringLiteral(" OR (%1 IS NOT NULL AND (%1 < %2 OR %1 > %3 OR %1 <> CAST(%1 AS INTEGER)))")
                                .arg(v, QLatin1String(low), QLatin1String(high));
        };
        switch (c.type) {
        // Booleans share the 16-bit rule, as True is stored as -1; other whole numbers in that
        // range pass too.
        case ColumnType::Boolean:
        case ColumnType::Integer16: rules.append({c.name, QStringLiteral("a 16-bit whole number"), whole("-32768", "32767")}); break;
        case ColumnType::Integer32:
        case ColumnType::Counter:
            rules.append({c.name, QStringLiteral("a 32-bit whole number"), whole("-2147483648", "2147483647")});
            break;
        case ColumnType::Currency:
            rules.append({c.name, QStringLiteral("an amount of money"),
                          number + QStringLiteral(" OR ABS(%1) > 922337203685477").arg(v)});
            break;
        case ColumnType::Single:
        case ColumnType::Double: rules.append({c.name, QStringLiteral("a number"), number}); break;
        default: break;
        }
    }
    // Without number columns there is nothing to test, and the SELECT below would have an empty
    // list.
    if (rules.isEmpty()) return {};
    QStringList counts;
    // On an empty table SUM gives Null, which reads as 0 below and so reports no problem.
    for (const Rule& r : rules) counts << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(r.unusable);
    QSqlQuery q(s.db());
    if (!q.exec(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                s.dialect->quoteIdentifier(exact)) ||
        !q.next())
        return QStringLiteral("the table %1 cannot be read: ").arg(exact) + q.lastError().databaseText();
    for (int i = 0; i < rules.size(); ++i)
        if (q.value(i).toLongLong() > 0)
            return QStringLiteral("the column %1 of the table %2 holds values that are not %3")
                .arg(rules[i].column, exact, rules[i].what);
    return {};
}

bool Catalog::hasTable(const QString& name) const { return !resolveTable(stateOf(connection()), name).isEmpty(); }

QList<ColumnDef> Catalog::Columns(const QString& table) const
{
    ConnectionState& s = stateOf(connection());
    return tableColumns(s, requireTable(s, table));
}

// Ignores letter case in the column name. A missing table raises the error of Columns rather than
// giving false.
bool Catalog::hasColumn(const QString& table, const QString& column) const
{
    for (const ColumnDef& c : Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Unlike Columns, an unknown name or one in other letter case gives an empty list and no error.
QStringList Catalog::PrimaryKey(const QString& table) const
{
    ConnectionState& s = stateOf(connection());
    if (!tableNames(s, true).contains(table)) return {}; // exact name only
    return primaryKey(s, table);
}

QList<IndexDef> Catalog::Indexes(const QString& table) const
{
    ConnectionState& s = stateOf(connection());
    return tableIndexes(s, requireTable(s, table));
}

TableDef Catalog::Table(const QString& table) const
{
    ConnectionState& s = stateOf(connection());
    return tableDef(s, requireTable(s, table));
}

void Catalog::CreateTable(const TableDef& table, bool connectionPrivate)
{
    ConnectionState& s = stateOf(connection());
    // Private and ordinary tables may share a name, so each sort is only checked against its own.
    // A private table may hide an ordinary one, and an ordinary one may be created while a private
    // one has the name.
    const bool exists = connectionPrivate
                            ? s.privateTables.contains(table.name, Qt::CaseInsensitive) ||
                                  (s.backEnd == BackEnd::SQLite && [&] {
                                      QSqlQuery q(s.db());
                                      // Finds temporary tables that are missing from privateTables
                                      // because they were not made through createTable.
                                      q.prepare(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type='table' AND name = ? COLLATE NOCASE"));
                                      q.addBindValue(table.name);
                                      return q.exec() && q.next();
                                  }())
                            : !resolveTable(s, table.name).isEmpty() && !s.privateTables.contains(resolveTable(s, table.name));
    if (exists) RaiseDb(errTableExists, textTableExists(table.name));
    createTable(s, table, connectionPrivate);
}

// Looks the name up itself instead of using requireTable, since a missing table has its own error
// here.
void Catalog::DropTable(const QString& table)
{
    ConnectionState& s = stateOf(connection());
    const QString exact = resolveTable(s, table);
    if (exact.isEmpty()) RaiseDb(errTableDoesNotExist, textTableDoesNotExist(table));
    const bool isPrivate = s.privateTables.contains(exact);
    // With this word MariaDB drops only the private table and leaves a shared one of the same name
    // alone.
    const QString word = isPrivate && s.backEnd == BackEnd::MariaDB ? QStringLiteral("TEMPORARY ") : QString();
    run(s, QStringLiteral("DROP %1TABLE %2").arg(word, s.dialect->quoteIdentifier(exact)), {}, QStringLiteral("DROP TABLE ") + exact);
    if (isPrivate) s.privateTables.removeAll(exact);
    invalidateTables(s);
}

void Catalog::RenameTable(const QString& from, const QString& to)
{
    ConnectionState& s = stateOf(connection());
    const QString exact = requireTable(s, from);
    const QString existing = resolveTable(s, to);
    // A name that resolves to the table itself is no clash, so a change of letter case alone,
    // orders to Orders, is let through.
    if (!existing.isEmpty() && existing.compare(exact, Qt::CaseInsensitive) != 0) RaiseDb(errTableExists, textTableExists(to));
    run(s, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(s.dialect->quoteIdentifier(exact), s.dialect->quoteIdentifier(to)), {});
    // The private list goes by name and has to follow, or DropTable would later treat the table as
    // an ordinary one.
    if (s.privateTables.removeAll(exact) > 0) s.privateTables << to;
    invalidateTables(s);
}

void Catalog::AddColumn(const QString& table, const ColumnDef& column)
{
    ConnectionState& s = stateOf(connection());
    const QString exact = requireTable(s, table);
    run(s, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(s.dialect->quoteIdentifier(exact), columnSql(s, column)), {},
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(exact, column.name));
    invalidateTables(s);
}

void Catalog::CreateIndex(const QString& table, const IndexDef& index)
{
    ConnectionState& s = stateOf(connection());
    const QString exact = requireTable(s, table);
    if (index.primary) {
        if (s.backEnd == BackEnd::SQLite) {
            TableDef def = tableDef(s, exact);
            // A table has one key, so an old one gives way to the new, which comes first in the
            // list. The rebuild fails and is rolled back when existing rows repeat a value of the
            // new key.
            def.indexes.removeIf([](const IndexDef& i) { return i.primary; });
            def.indexes.prepend({QStringLiteral("PrimaryKey"), index.columns, true, true});
            rebuildSqliteTable(s, def);
        } else {
            run(s, QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(s.dialect->quoteIdentifier(exact), quotedList(s, index.columns)), {});
        }
        return;
    }
    const QString name = index.name.isEmpty() ? QStringLiteral("idx") + index.columns.value(0) : index.name;
    run(s, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
               .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), s.dialect->quoteIdentifier(storedIndexName(s, exact, name)),
                    s.dialect->quoteIdentifier(exact), quotedList(s, index.columns)),
        {});
}

// Writes a Jet SELECT and leaves the rest to selectInto. No columns means all of them, a blank
// `where` all rows.
long Catalog::CopyTable(const QString& from, const QString& to, const QStringList& columns, const QString& where,
                        const QVariantList& params)
{
    ConnectionState& s = stateOf(connection());
    const QString exact = requireTable(s, from);
    QStringList cols;
    // Square brackets are Jet's quoting; selectInto translates the text for the back end, so the
    // dialect's own quotes do not belong here.
    for (const QString& c : columns) cols << QLatin1Char('[') + c + QLatin1Char(']');
    QString jet = QStringLiteral("SELECT %1 FROM [%2]").arg(cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1String(", ")), exact);
    if (!where.trimmed().isEmpty()) jet += QStringLiteral(" WHERE ") + where;
    return selectInto(s, to, jet, params);
}

} // namespace db
