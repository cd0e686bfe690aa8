// Statement execution, error mapping and value conversion common to the back ends.
#include "platform/db/Internal.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqliteStatements.h"

#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace db::internal {

// Carries a Jet statement from text to result: runJet has translate turn it into the back end's
// own text, then run binds the parameters and executes it. Parameters pass through toStorage on
// the way in, and fromStorage turns a read value into the form its column type calls for, a type
// that resultColumnType can work out from the query. Failures meet in raiseStatementError, which
// turns driver texts and codes into numbered database errors. ConnectionState is shared throughout
// and holds the table names, statement caches, transaction level and open streams. Open streams
// are settled before a statement runs or a transaction changes, and a failed statement or a
// rollback makes the table names stale.
QString textInputTableNotFound(const QString& table)
{
    return QStringLiteral("The database engine cannot find the input table or query '%1'. "
                          "Make sure it exists and that its name is spelled correctly.").arg(table);
}
QString textTableExists(const QString& table) { return QStringLiteral("Table '%1' already exists.").arg(table); }
QString textTableDoesNotExist(const QString& table) { return QStringLiteral("Table '%1' does not exist.").arg(table); }
QString textDuplicateValues()
{
    return QStringLiteral("The changes you requested to the table were not successful because they would create "
                          "duplicate values in the index, primary key, or relationship. Change the data in the field "
                          "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                          "duplicate entries and try again.");
}
QString textTableInUse(const QString& table)
{
    return QStringLiteral("The database engine could not lock table '%1' because it is already in use by another "
                          "person or process.").arg(table);
}
QString textNoValueGiven() { return QStringLiteral("No value given for one or more required parameters."); }

// A missing state and a closed connection raise different errors. The result refers into the
// shared state, so the caller must keep its pointer for as long as it uses the reference.
ConnectionState& checkedOpen(const std::shared_ptr<ConnectionState>& s)
{
    if (!s) RaiseDb(errObjectNotSet, vb::ErrorText(errObjectNotSet));
    if (!s->open) RaiseDb(errObjectClosed, vb::ErrorText(errObjectClosed));
    return *s;
}

// Only marks the names stale; the old list stays in place until tableNames next reads the back
// end. The statement caches go at the same time, as they may depend on the tables.
void invalidateTables(ConnectionState& s)
{
    s.tableNamesValid = false;
    s.dropStatementCaches();
}

// Answers from the cache until it is invalidated or a refresh is asked for. The new list is built
// apart and stored only once it has been read whole, so a failed read never leaves half a list
// marked as valid.
QStringList tableNames(ConnectionState& s, bool refresh)
{
    if (!s.tableNamesValid || refresh) {
        QStringList names;
        if (s.backEnd == BackEnd::SQLite) {
            QSqlQuery q(s.db());
            // A list that cannot be read (the file held by another program) is no empty database.
            const QString sql = QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='table' UNION "
                                               "SELECT name FROM sqlite_master WHERE type='table'");
            if (!q.exec(sql)) raiseStatementError(s, q.lastError(), sql);
            while (q.next()) {
                const QString n = q.value(0).toString();
                // Tables with these prefixes are internal ones and stay out of the list, so
                // resolveTable does not find them either.
                if (!n.startsWith(QLatin1String("sqlite_")) && !n.startsWith(QLatin1String("_db_"))) names << n;
            }
        } else {
            names = s.db().tables(QSql::Tables);
            // Private tables that the driver's own list lacks are added by hand; without this,
            // resolveTable would treat them as missing.
            for (const QString& p : std::as_const(s.privateTables))
                if (!names.contains(p)) names << p;
        }
        names.sort(Qt::CaseInsensitive);
        // Duplicates are compared exactly, so two names that differ only in case both stay;
        // resolveTable needs both to prefer the exact one.
        names.removeDuplicates();
        // Back-end texts were made with the old names.
        if (s.backEnd == BackEnd::MariaDB) s.translated.clear();
        s.tableNames = names;
        s.tableNamesValid = true;
    }
    return s.tableNames;
}

// Gives the table's stored spelling, or an empty string when there is none. An exact match wins
// over one that ignores case: with "Orders" and "orders" both present, "orders" gives "orders",
// while "ORDERS" gives whichever comes first in the list. With refreshOnMiss, a miss in a cached
// list leads to one new read and a second pass.
QString resolveTable(ConnectionState& s, const QString& name, bool refreshOnMiss)
{
    for (int pass = 0; pass < 2; ++pass) {
        // Must be taken before tableNames, which marks the list valid. A miss in a list that was
        // read just now is final, as reading it again would tell nothing new; this also ends the
        // second pass.
        const bool fresh = !s.tableNamesValid;
        const QStringList names = tableNames(s);
        if (names.contains(name)) return name;
        for (const QString& n : names)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
        if (!refreshOnMiss || fresh) break;
        invalidateTables(s);
    }
    return {};
}

namespace {

// Gives words that match a table name apart from case the spelling the server holds, going down
// into bracketed groups as well. The place of a word in the statement is not looked at, and words
// that match no table stay as they are.
void resolveNames(ConnectionState& s, QList<sql::Node>& nodes)
{
    for (sql::Node& n : nodes) {
        if (n.is(sql::Kind::Group)) {
            resolveNames(s, n.children);
        } else if (n.is(sql::Kind::Word) || n.is(sql::Kind::Bracketed) || n.is(sql::Kind::Backticked)) {
            // Every word of a statement is looked at: only the cached names, no look-up per word.
            const QString r = resolveTable(s, n.text, false);
            if (!r.isEmpty() && r != n.text) n.text = r;
        }
    }
}

// Finds the table name in a driver's message, trying the patterns in turn and dropping a schema or
// database prefix: "Table 'shop.orders' doesn't exist" gives "orders". An empty result sends
// raiseStatementError to the statement's own text instead.
QString tableFromText(const QString& text)
{
    static const QRegularExpression sqlite(QStringLiteral("no such table: (?:main\\.|temp\\.)?(\\S+)"));
    static const QRegularExpression maria(QStringLiteral("Table '(?:[^'.]*\\.)?([^']+)' doesn't exist"));
    static const QRegularExpression exists(QStringLiteral("[Tt]able '?\"?(?:[^'\".]*\\.)?([^'\" ]+)'?\"? already exists"));
    static const QRegularExpression unknown(QStringLiteral("Unknown table '(?:[^'.]*\\.)?([^']+)'"));
    for (const auto* re : {&sqlite, &maria, &exists, &unknown}) {
        const auto m = re->match(text);
        if (m.hasMatch()) return m.captured(1);
    }
    return {};
}

// The table a statement acts on (first name after FROM/INTO/UPDATE/TABLE), for messages.
QString statementTable(const QString& jetSql)
{
    const auto nodes = sql::parse(jetSql);
    bool next = false;
    for (const auto& n : nodes) {
        if (n.is(sql::Kind::Space)) continue;
        if (next && (n.is(sql::Kind::Word) || n.is(sql::Kind::Bracketed) || n.is(sql::Kind::Backticked))) return n.text;
        // Set after the test above, so a name counts only when it directly follows one of these
        // keywords, spaces aside. In "DELETE FROM Orders", FROM sets the flag and Orders is
        // returned. A group after FROM clears it again, and names inside the group are not
        // searched.
        next = n.isWord("FROM") || n.isWord("INTO") || n.isWord("UPDATE") || n.isWord("TABLE");
    }
    return {};
}

// Lets raiseStatementError tell a DROP of a missing table from a query that reads one, since the
// two raise different errors.
bool isDrop(const QString& jetSql)
{
    const QString t = jetSql.trimmed();
    return t.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive);
}

} // namespace

// The cache key is the exact statement text, so the same query with other parameter values is
// translated once. For MariaDB the result contains resolved table names, which is why tableNames
// empties this cache whenever it reads the list again.
QString translate(ConnectionState& s, const QString& jetSql)
{
    const auto hit = s.translated.constFind(jetSql);
    if (hit != s.translated.cend()) return *hit;
    QString out;
    if (s.backEnd == BackEnd::MariaDB) {
        auto nodes = sql::parse(jetSql);
        // A MariaDB server may treat table names as case-sensitive, so the stored spelling goes in
        // before the dialect sees the text. SQLite ignores case in table names and needs no such
        // step.
        resolveNames(s, nodes);
        out = s.dialect->translate(sql::render(nodes));
    } else {
        out = s.dialect->translate(jetSql);
    }
    // Statements built with values in their text would fill the cache without end.
    if (s.translated.size() >= 1000) s.translated.clear();
    s.translated.insert(jetSql, out);
    return out;
}

// The result refers into the cache. A later call with a new text may empty the cache once it holds
// 1000 entries, so use or copy the result before classifying another statement.
const JetStatement& classify(ConnectionState& s, const QString& jetSql)
{
    auto hit = s.classified.constFind(jetSql);
    if (hit != s.classified.cend()) return *hit;
    if (s.classified.size() >= 1000) s.classified.clear();
    return *s.classified.insert(jetSql, ClassifyJetStatement(jetSql));
}

// Every path ends in a raise, so callers need no return after it. SQLite failures are told apart
// by their text in lower case, MariaDB ones mostly by native code. The first test that fits wins,
// so the lock and missing-table cases must stay ahead of the general ones. jetSql serves only to
// name the table, to spot a DROP and to quote the statement in the last message.
void raiseStatementError(ConnectionState& s, const QSqlError& error, const QString& jetSql)
{
    // The engine's own text is preferred because the patterns below are written for it; the
    // general text may have the driver's words mixed in.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString native = error.nativeErrorCode();
    const QString lower = text.toLower();
    const QString detail = QStringLiteral(" [%1]").arg(text);
    QString table = tableFromText(text);
    if (table.isEmpty()) table = statementTable(jetSql);
    // Done for every failure, since a stale list of names may be the very cause; the next look-up
    // reads it again.
    invalidateTables(s);

    const bool maria = s.backEnd == BackEnd::MariaDB;
    // A statement whose wait for another program's lock was given up a moment ago failed for that lock, whatever
    // SQLite says after it (it answers from the schema it kept).
    if (!maria && s.lockGivenUp.isValid()) {
        const bool justNow = s.lockGivenUp.elapsed() < 250;
        // Cleared whether or not it is recent, so one abandoned wait explains at most one failure.
        // At 100 ms the error becomes "table in use"; at 400 ms the failure is judged by its own
        // text.
        s.lockGivenUp.invalidate();
        if (justNow) RaiseDb(errTableInUse, textTableInUse(table) + detail);
    }
    const bool noTable = lower.contains(QLatin1String("no such table")) || (maria && (native == "1146" || native == "1051"));
    if (noTable) {
        // SQLite names a table missing from the schema it holds, even where it could not read the file's schema
        // again because another program holds the file: the table may be there, and the read failed for the lock.
        if (s.backEnd == BackEnd::SQLite && s.sqlite && s.sqlite->schemaHeldByAnother())
            RaiseDb(errTableInUse, textTableInUse(table) + detail);
        if (isDrop(jetSql)) RaiseDb(errTableDoesNotExist, textTableDoesNotExist(table) + detail);
        RaiseDb(errInputTableNotFound, textInputTableNotFound(table) + detail);
    }
    // An unknown column is reported as a missing parameter because Jet takes a name it cannot
    // resolve for a parameter.
    if (lower.contains(QLatin1String("no such column")) || (maria && native == "1054"))
        RaiseDb(errNoValueGiven, textNoValueGiven() + detail);
    if (lower.contains(QLatin1String("duplicate column")) || (maria && native == "1060")) {
        // Fits both engines: "duplicate column name: Price" and "Duplicate column name 'Price'"
        // each give Price.
        static const QRegularExpression col(QStringLiteral("[Dd]uplicate column name:? '?([^' ]+)'?"));
        RaiseDb(3191, QStringLiteral("Field '%1' already exists in table '%2'.").arg(col.match(text).captured(1), table) + detail);
    }
    if (lower.contains(QLatin1String("already exists")) || (maria && native == "1050"))
        RaiseDb(errTableExists, textTableExists(table) + detail);
    if (lower.contains(QLatin1String("unique constraint failed")) || lower.contains(QLatin1String("is not unique")) ||
        (maria && (native == "1062" || native == "1586")))
        RaiseDb(errDuplicateKey, textDuplicateValues() + detail);
    if (lower.contains(QLatin1String("database is locked")) || lower.contains(QLatin1String("table is locked")) ||
        lower.contains(QLatin1String("database table is locked")) ||
        (maria && (native == "1205" || native == "1213")))
        RaiseDb(errTableInUse, textTableInUse(table) + detail);
    // A server that refuses the account a write (a command it may not run on the table, or a table it may not
    // make in the database) holds a database that this connection can only read. A refused read is no such case.
    const bool writeDenied = maria && (native == "1044" || ((native == "1142" || native == "1143") &&
                                                            !text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)));
    // Set before the raise below leaves the function, so the connection remembers the refusal
    // after the error has been handled.
    if (writeDenied) s.writeRefused = true;
    if (lower.contains(QLatin1String("readonly database")) || writeDenied || (maria && (native == "1036" || native == "1290")))
        RaiseDb(errReadOnly, QStringLiteral("Cannot update. Database or object is read-only.") + detail);
    if (lower.contains(QLatin1String("check constraint failed")) || (maria && native == "1406"))
        RaiseDb(3163, QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                                     "Try inserting or pasting less data.") + detail);
    if (lower.contains(QLatin1String("not null constraint failed")) || (maria && (native == "1048" || native == "1364")))
        RaiseDb(3314, QStringLiteral("The field cannot contain a Null value because the Required property for this "
                                     "field is set to True. Enter a value in this field.") + detail);
    if (lower.contains(QLatin1String("database or disk is full")) || (maria && (native == "1021" || native == "1114")))
        RaiseDb(errDiskFull, QStringLiteral("Not enough space on disk.") + detail);
    // Over TLS a connection the server dropped first reads as a TLS error (2026: unexpected end of file).
    if (maria && (native == "2006" || native == "2013" || native == "2055" || native == "1927" || native == "2026")) {
        // Marked on the connection before raising, so code that catches the error can still see
        // that the server is gone.
        s.lost = true;
        RaiseDb(errProviderFailure, text);
    }
    // Damage inside the file (a page that reads as nonsense) is told as a file the engine cannot read.
    if (lower.contains(QLatin1String("malformed")))
        RaiseDb(errProviderFailure, QStringLiteral("The database file is damaged (%1).").arg(text));
    if (lower.contains(QLatin1String("file is not a database")) || lower.contains(QLatin1String("unable to open")) ||
        lower.contains(QLatin1String("disk i/o error")))
        RaiseDb(errProviderFailure, text);
    // Whatever no test recognised is reported as a syntax error, with the statement's white space
    // collapsed and its text cut to 500 characters.
    RaiseDb(errSyntax, text + QStringLiteral(" (in: %1)").arg(jetSql.simplified().left(500)));
}

// Nested transactions are savepoints inside the outermost one, so an inner rollback undoes only its own work.
void begin(ConnectionState& s)
{
    if (!s.streams.isEmpty()) settleStreams(s);
    if (s.transactionLevel == 0) {
        if (!s.db().transaction()) raiseStatementError(s, s.db().lastError(), QStringLiteral("BEGIN TRANSACTION"));
    } else {
        // The savepoint takes its number from the level before it rises: the second begin makes
        // sp1 and moves to level 2, the third makes sp2 and moves to level 3. commit and rollback
        // therefore subtract one to find the matching savepoint.
        run(s, QStringLiteral("SAVEPOINT sp%1").arg(s.transactionLevel), {});
    }
    // Counted only after the back end has agreed; a failed begin raises above and leaves the level
    // unchanged.
    ++s.transactionLevel;
}

// The outermost level commits for real, inner ones only release their savepoint, so their work
// still depends on the outer commit. The level drops only on success: after a failed commit the
// transaction still counts as open and the caller can roll it back.
void commit(ConnectionState& s)
{
    if (!s.streams.isEmpty()) settleStreams(s);
    if (s.transactionLevel == 0) RaiseDb(errSyntax, QStringLiteral("No transaction is active."));
    if (s.transactionLevel == 1) {
        if (!s.db().commit()) raiseStatementError(s, s.db().lastError(), QStringLiteral("COMMIT"));
    } else {
        run(s, QStringLiteral("RELEASE SAVEPOINT sp%1").arg(s.transactionLevel - 1), {});
    }
    --s.transactionLevel;
}

void rollback(ConnectionState& s)
{
    if (!s.streams.isEmpty()) settleStreams(s);
    if (s.transactionLevel == 0) RaiseDb(errSyntax, QStringLiteral("No transaction is active."));
    // The level goes down also when the back end has already undone the work (a full disk, a lost server).
    const int level = s.transactionLevel--;
    // Tables made inside the transaction vanish with it and dropped ones return, so the cached
    // names can no longer be relied on.
    invalidateTables(s);
    if (level == 1) {
        s.db().rollback();
    } else {
        run(s, QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(level - 1), {});
        // Rolling back to a savepoint undoes the work but leaves the savepoint standing. Releasing
        // it removes it, so the next begin at this level can use the same number again.
        run(s, QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level - 1), {});
    }
}

// Executes text already in the back end's dialect and returns the query before its first row.
// jetSql, when given, replaces sql in error handling, so that messages quote the caller's
// statement. Without parameters the text is executed directly, with no prepare step.
QSqlQuery run(ConnectionState& s, const QString& sql, const QVariantList& params, const QString& jetSql,
              bool forwardOnly)
{
    if (!s.streams.isEmpty()) settleStreams(s);
    QSqlQuery q(s.db());
    // Has to be set before execution, as it decides how the driver fetches the rows.
    q.setForwardOnly(forwardOnly);
    // Makes the driver hand over decimals as text instead of doubles, so fromStorage can parse an
    // amount from its exact digits.
    if (s.backEnd == BackEnd::MariaDB) q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            // Values are bound by position, so params must follow the order of the placeholders in
            // the statement.
            for (const QVariant& p : params) q.addBindValue(toStorage(s, p));
            ok = q.exec();
        }
    }
    if (!ok) raiseStatementError(s, q.lastError(), jetSql.isEmpty() ? sql : jetSql);
    return q;
}

// context, when given, stands in for the statement in error handling. Only MariaDB is retried,
// since only its translated text contains resolved table names.
QSqlQuery runJet(ConnectionState& s, const QString& jetSql, const QVariantList& params, const QString& context)
{
    // Noted before translate, which may read the names itself; a list read during this call gives
    // no reason for a second attempt.
    const bool cached = s.tableNamesValid;
    try {
        return run(s, translate(s, jetSql), params, context.isEmpty() ? jetSql : context);
    } catch (const vb::VBError& e) {
        // Another connection may have made the table since the names were read: read them again once.
        if (s.backEnd != BackEnd::MariaDB || e.number() != errInputTableNotFound || !cached) throw;
        // Reading the names again also empties the translation cache; otherwise the next line
        // would get the same failing text back.
        tableNames(s, true);
        return run(s, translate(s, jetSql), params, context.isEmpty() ? jetSql : context);
    }
}

// A variant can hold a null string, byte array or date and still not count as null itself, so the
// held value is asked too. An empty string that is not null does not count as null.
bool bindsAsNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    default: return false;
    }
}

// Tells whether toStorage can give another result for this value when it knows the column type. A
// Double of 2.6 for Integer32 does, as it becomes 3; a Bool does not, as toStorage settles it
// before looking at the type. The two functions must be changed together.
bool kindChangesStorage(const QVariant& v, ColumnType type)
{
    // As toStorage() decides: the kind first, as most kinds keep every value as it is.
    switch (type) {
    case ColumnType::Integer16:
    case ColumnType::Integer32:
    case ColumnType::Counter:
        return v.typeId() == QMetaType::Double;
    case ColumnType::Boolean:
    case ColumnType::Currency:
    case ColumnType::Single:
        break;
    default:
        return false;
    }
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::Float: return false;
    default: return v.metaType() != QMetaType::fromType<vb::Currency>();
    }
}

// The kind of value decides first: Booleans, dates, floats and money are converted alike for every
// column type. Only the remaining kinds reach the second switch. Null and invalid values become an
// invalid variant, which binds as NULL.
QVariant toStorage(const ConnectionState& s, const QVariant& v, ColumnType type)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    const bool sqlite = s.backEnd == BackEnd::SQLite;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1, the same value the Boolean column case below writes for any
        // non-zero number.
        return v.toBool() ? -1 : 0;
    case QMetaType::QDate:
        // A date alone is stored as its ISO text; making a local date-time first costs a time-zone look-up.
        if (sqlite) return v.toDate().toString(Qt::ISODate);
        [[fallthrough]];
    case QMetaType::QDateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!sqlite) return dt;
        // Midnight is written as the date alone and other times to the second, so milliseconds are
        // dropped. parseStoredDate reads both forms back.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Float:
        return double(v.toFloat());
    default:
        // Money is no type of the toolkit's own, so it is none of the above.
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            const vb::Currency c = *static_cast<const vb::Currency*>(v.constData());
            // MariaDB receives the amount as decimal text, which keeps its exact digits; SQLite
            // receives a double.
            return sqlite ? QVariant(c.toDouble()) : QVariant(c.toString());
        }
        break;
    }
    switch (type) {
    case ColumnType::Boolean: {
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return -1;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
        }
        // Text other than true or false is read as a number: "2" gives -1, while text that is no
        // number counts as zero and gives 0.
        return v.toDouble() != 0 ? -1 : 0;
    }
    case ColumnType::Currency: {
        // Money is stored rounded to four places; text is parsed exactly.
        const vb::Currency c = v.typeId() == QMetaType::QString ? vb::Currency::fromString(v.toString().trimmed())
                                                                : vb::Currency::fromDouble(v.toDouble());
        return sqlite ? QVariant(c.toDouble()) : QVariant(c.toString());
    }
    case ColumnType::Single:
        // Cuts the value to single precision before storing it: 0.1 becomes about 0.1000000015,
        // the same value fromStorage later gets when it reads the column as a float.
        return double(float(v.toDouble()));
    case ColumnType::Integer16:
    case ColumnType::Integer32:
    case ColumnType::Counter:
        // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4. Other kinds, text included, are passed on unchanged.
        if (v.typeId() == QMetaType::Double) return qlonglong(std::nearbyint(v.toDouble()));
        return v;
    case ColumnType::DateTime:
        if (v.typeId() == QMetaType::QString && sqlite) return v;
        return v;
    default:
        return v;
    }
}

namespace {

// Ten characters are tried as a plain date first and mean midnight; if that fails, or for other
// lengths, the date-time forms follow in turn. An invalid result tells fromStorage to keep the
// text.
QDateTime parseStoredDate(const QString& t)
{
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return dt;
}

} // namespace

// Here the column type decides first, the reverse of toStorage. Values that do not fit are mostly
// handed back as read or in a wider type, so one odd value does not stop the reading of a row.
// Null gives an invalid variant for every type.
QVariant fromStorage(const ConnectionState& s, const QVariant& v, ColumnType type)
{
    Q_UNUSED(s);
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (type) {
    case ColumnType::Boolean:
        // For text only "0" and the empty string are False. Numbers are True when not zero, so
        // both -1 and 1 read as True.
        if (v.typeId() == QMetaType::QString) return v.toString() != QLatin1String("0") && !v.toString().isEmpty();
        return v.toLongLong() != 0;
    case ColumnType::Integer16:
    case ColumnType::Integer32:
    case ColumnType::Counter: {
        // A stored number beyond 32 bits comes back whole, never wrapped: the reader's own conversion then
        // overflows, and a window shows it as out of range.
        const double whole = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString
                                 ? std::nearbyint(v.toDouble())
                                 : double(v.toLongLong());
        if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
            return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString ? int(whole) : v.toInt();
        // With 3000000000, a stored 64-bit integer comes back as a 64-bit integer, while a double
        // or text comes back as the double 3000000000.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong) return v.toLongLong();
        return whole;
    }
    case ColumnType::Single:
        return v.toFloat();
    case ColumnType::Double:
        return v.toDouble();
    case ColumnType::Currency: {
        // A stored amount beyond the money range is kept as read, so that opening the rows does not fail:
        // reading it as money raises Overflow.
        try {
            // Going through the money type rounds to four places before returning a double:
            // 1.23456 becomes 1.2346.
            if (v.typeId() == QMetaType::QString) return vb::Currency::fromString(v.toString().trimmed()).toDouble();
            return vb::Currency::fromDouble(v.toDouble()).toDouble();
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errOverflow) throw;
            return v.toDouble();
        }
    }
    case ColumnType::DateTime:
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = parseStoredDate(v.toString());
            // Text that fits no date form is returned as it was read, so a caller can meet a
            // string in a date column.
            return dt.isValid() ? QVariant(dt) : v;
        }
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        return v.toDateTime();
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString();
    case ColumnType::Unknown:
        break;
    }
    // Expressions: whole numbers as int when they fit, decimal text from the server as a number.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
        // Unlike an integer column, an expression outside the int range becomes a double:
        // 3000000000 gives 3000000000.0, while 5 stays the int 5.
        return double(n);
    }
    default:
        return v;
    }
}

// The first match wins and most tests look only at the beginning, so lengths in brackets do not
// matter. The order does: plain "TEXT" is Memo and must be tested before the prefix that makes
// "TEXT(50)" Text. Unknown or empty declarations give Unknown, which leaves fromStorage to go by
// the value's own kind.
ColumnType sqliteDeclaredType(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.isEmpty()) return ColumnType::Unknown;
    if (d.startsWith(QLatin1String("CURRENCY")) || d.startsWith(QLatin1String("MONEY"))) return ColumnType::Currency;
    if (d.startsWith(QLatin1String("BOOL")) || d == QLatin1String("BIT") || d == QLatin1String("YESNO")) return ColumnType::Boolean;
    if (d.startsWith(QLatin1String("SMALLINT")) || d.startsWith(QLatin1String("SHORT")) || d == QLatin1String("TINYINT"))
        return ColumnType::Integer16;
    // LONGTEXT is kept out here because its own test comes later; without the exception it would
    // be read as a 32-bit integer.
    if (d.startsWith(QLatin1String("INT")) || (d.startsWith(QLatin1String("LONG")) && !d.startsWith(QLatin1String("LONGTEXT"))))
        return ColumnType::Integer32;
    if (d.startsWith(QLatin1String("FLOAT")) || d.startsWith(QLatin1String("SINGLE"))) return ColumnType::Single;
    if (d.startsWith(QLatin1String("DOUBLE")) || d.startsWith(QLatin1String("REAL"))) return ColumnType::Double;
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIME"))) return ColumnType::DateTime;
    if (d.startsWith(QLatin1String("LONGTEXT")) || d.startsWith(QLatin1String("MEMO")) || d.startsWith(QLatin1String("TEXT COLLATE")) || d == QLatin1String("TEXT"))
        return ColumnType::Memo;
    if (d.contains(QLatin1String("CHAR")) || d.startsWith(QLatin1String("TEXT")) || d.startsWith(QLatin1String("CLOB")))
        return ColumnType::Text;
    // Plain decimals are read as Double; only columns declared as CURRENCY or MONEY are treated as
    // money.
    if (d.startsWith(QLatin1String("NUMERIC")) || d.startsWith(QLatin1String("DECIMAL"))) return ColumnType::Double;
    return ColumnType::Unknown;
}

// A caller that looks at several columns can pass the query's record so that it is not fetched
// again for each one. No path gives Counter; such a column comes back as an ordinary integer type,
// which fromStorage converts in the same way.
ColumnType resultColumnType(const ConnectionState& s, const QSqlQuery& q, int column, const QSqlRecord* record)
{
    if (s.backEnd == BackEnd::SQLite) {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        // The handle's type name is checked before the cast, since the variant's contents may be
        // read as a statement pointer only if it really holds one. The statement still belongs to
        // the query.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
            if (stmt) {
                const char* decl = sqlite3_column_decltype(stmt, column);
                // SQLite has no declared type for an expression such as a sum, so that column is
                // Unknown and its values are converted by kind.
                return decl ? sqliteDeclaredType(QString::fromUtf8(decl)) : ColumnType::Unknown;
            }
        }
        return ColumnType::Unknown;
    }
    const QSqlField f = record ? record->field(column) : q.record().field(column);
    if (s.backEnd == BackEnd::MariaDB) {
        switch (f.typeID()) {
        case 1: return f.length() == 1 ? ColumnType::Boolean : ColumnType::Integer16; // TINYINT(1) is Boolean
        case 2: return ColumnType::Integer16;
        case 3: case 9: return ColumnType::Integer32;
        case 4: return ColumnType::Single;
        case 5: return ColumnType::Double;
        // A precision of 4 marks money, the same four places toStorage rounds to; with any other
        // precision these codes are read as Double.
        case 0: case 246: return f.precision() == 4 ? ColumnType::Currency : ColumnType::Double;
        case 7: case 10: case 12: return ColumnType::DateTime;
        case 252: return ColumnType::Memo;
        case 15: case 253: case 254: return ColumnType::Text;
        default: return ColumnType::Unknown;
        }
    }
    // Other back ends are judged by the toolkit type of the field. Kinds not listed, such as
    // 64-bit integers, give Unknown, and fromStorage then narrows them to int where they fit.
    switch (f.metaType().id()) {
    case QMetaType::Bool: return ColumnType::Boolean;
    case QMetaType::Short: return ColumnType::Integer16;
    case QMetaType::Int: return ColumnType::Integer32;
    case QMetaType::Float: return ColumnType::Single;
    case QMetaType::Double: return ColumnType::Double;
    case QMetaType::QDateTime: case QMetaType::QDate: return ColumnType::DateTime;
    case QMetaType::QString: return ColumnType::Text;
    default: return ColumnType::Unknown;
    }
}

} // namespace db::internal
