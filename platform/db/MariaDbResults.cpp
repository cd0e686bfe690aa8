/*
 * Takes the result of an executed MariaDB statement and turns its columns into variants.
 * takeMariaDbResult has to succeed before the first row is read: it compares the columns with
 * those of the last run, lays out the buffers anew if they differ, stores the result on the client
 * and binds the buffers. Each next() then writes one row into these same buffers, so value() and
 * valueAs() see the current row only. value() gives a column in the toolkit driver's kind, while
 * valueAs() gives it in the layer's, straight from the buffer where possible and otherwise through
 * value() and fromStorage.
 */
#include "platform/db/MariaDbStatement.h"

#include "platform/db/Internal.h"

#include "platform/vb/Currency.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace db::internal {

namespace {

// The toolkit driver's kind of a server column (the driver's values are of these kinds).
QMetaType::Type qtTypeOf(enum_field_types t, unsigned flags)
{
    const bool u = flags & UNSIGNED_FLAG;
    switch (t) {
    case MYSQL_TYPE_TINY: return u ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT: return u ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return u ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR: return QMetaType::Int;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_LONGLONG: return u ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return QMetaType::Double;
    case MYSQL_TYPE_DATE: return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return QMetaType::QDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    // Text and byte columns share these type codes, and only the binary flag tells them apart.
    case MYSQL_TYPE_JSON: return (flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default: return QMetaType::QString; // TIME (beyond a day's range), ENUM, SET
    }
}

// The kinds that takeMariaDbResult fetches in binary form into an 8-byte buffer.
bool isInteger(QMetaType::Type t)
{
    return t == QMetaType::Char || t == QMetaType::UChar || t == QMetaType::Short || t == QMetaType::UShort ||
           t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong;
}

// Columns whose declared length can be huge. Their buffer follows the longest value in the result
// instead of that length.
bool isBlob(enum_field_types t)
{
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB ||
           t == MYSQL_TYPE_LONG_BLOB || t == MYSQL_TYPE_JSON;
}

// Types that are fetched as a MYSQL_TIME. TIME is not among them and comes as text.
bool isDate(enum_field_types t) { return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_TIMESTAMP; }

// The layer's kind of a result column, as read from the toolkit's description of it.
ColumnType layerType(const MYSQL_FIELD& f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY: return f.length == 1 ? ColumnType::Boolean : ColumnType::Integer16; // TINYINT(1)
    case MYSQL_TYPE_SHORT: return ColumnType::Integer16;
    case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24: return ColumnType::Integer32;
    case MYSQL_TYPE_FLOAT: return ColumnType::Single;
    case MYSQL_TYPE_DOUBLE: return ColumnType::Double;
    // Four decimals mark money, in line with the DECIMAL(19,4) that MariaDbDialect::columnType
    // writes; a DECIMAL(10,2) reads as Double.
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL: return f.decimals == 4 ? ColumnType::Currency : ColumnType::Double;
    case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_DATE: case MYSQL_TYPE_DATETIME: return ColumnType::DateTime;
    case MYSQL_TYPE_BLOB: return ColumnType::Memo;
    case MYSQL_TYPE_BIT: case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_STRING: return ColumnType::Text;
    default: return ColumnType::Unknown;
    }
}

// Needs a column for which isInteger holds and a value that is not Null. Exactly the width of the
// server's type is read, since the other bytes of the buffer are not written by the fetch. A
// ULongLong beyond the range of qint64 would come out negative, so valueAs keeps that kind away
// from here.
qint64 integerOf(const OutField& o)
{
    const char* p = o.buffer.data();
    switch (o.qtType) {
    case QMetaType::Char: return *reinterpret_cast<const signed char*>(p);
    case QMetaType::UChar: return *reinterpret_cast<const unsigned char*>(p);
    case QMetaType::Short: { short v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::UShort: { ushort v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::Int: { int v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::UInt: { uint v; std::memcpy(&v, p, sizeof v); return v; }
    default: { qint64 v; std::memcpy(&v, p, sizeof v); return v; }
    }
}

// The server's text of a number, read as the toolkit's text-to-number conversion reads it; false for
// anything but a plain number.
bool parseNumber(const OutField& o, double* out)
{
    // The buffer of a FLOAT or DOUBLE column holds a binary double, not text.
    if (o.real) {
        std::memcpy(out, o.buffer.data(), sizeof *out);
        return std::isfinite(*out);
    }
    const char* begin = o.buffer.data();
    const char* end = begin + o.length;
    if (begin == end || *begin == '+') return false;
    const auto r = std::from_chars(begin, end, *out);
    // The number must use up the whole text: "12.5x" parses as 12.5 but stops before the x and is
    // refused. from_chars also accepts "inf" and "nan", which isfinite turns away.
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*out);
}

// Money as the server writes DECIMAL(19,4): [-]digits[.digits], read exactly; false when out of the
// plain form or beyond what fits without the overflow checks.
bool parseMoney(const OutField& o, vb::Currency* out)
{
    // A binary double has no decimal text that could be read exactly.
    if (o.real) return false;
    const char* p = o.buffer.data();
    const char* end = p + o.length;
    bool negative = false;
    if (p < end && *p == '-') { negative = true; ++p; }
    // Ticks are ten-thousandths. "-12.5" gives 12, then 125, is padded three times to 125000 and
    // is negated at the end.
    qint64 ticks = 0;
    int whole = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++whole) ticks = ticks * 10 + (*p - '0');
    // An accepted amount has at most 14 whole and 4 fraction digits, and any 18 digits fit in a
    // qint64. A text without a whole digit, such as ".5", is refused.
    if (whole == 0 || whole > 14) return false;
    int fraction = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++fraction) {
            // A fifth decimal is refused rather than rounded, which leaves the value to the
            // caller's other route.
            if (fraction >= 4) return false;
            ticks = ticks * 10 + (*p - '0');
        }
    }
    if (p != end) return false;
    for (; fraction < 4; ++fraction) ticks *= 10;
    *out = vb::Currency::fromTicks(negative ? -ticks : ticks);
    return true;
}

} // namespace

// n is the number of columns in the result. False means that a client library call failed;
// st.hasResult can already be true by then, so the return value must be checked before rows are
// read.
bool takeMariaDbResult(MYSQL* db, MariaDbStatement& st, unsigned n)
{
    // The columns of this result, which may differ from the last one's when another connection made the
    // table again: the server then prepares the statement afresh and describes the new columns with the
    // result, while the statement's own description keeps the old names.
    MYSQL_RES* meta = nullptr;
    // These descriptions belong to the connection: they are not freed here, and the names are
    // copied because they do not outlast its next use. If their count is not n they are not those
    // of this result, and the statement's own are asked for.
    const MYSQL_FIELD* fields = db->fields && db->field_count == n ? db->fields : nullptr;
    if (!fields) {
        meta = mysql_stmt_result_metadata(st.stmt);
        if (!meta) return false;
        fields = mysql_fetch_fields(meta);
    }
    // Names count as well as types, because the same buffers could otherwise serve a column of
    // another name. A repeated run with equal columns keeps its buffers and its layoutId.
    bool same = st.columns.size() == n;
    for (unsigned i = 0; same && i < n; ++i) {
        const MariaDbColumn& c = st.columns[i];
        const OutField& o = st.out[i];
        same = c.serverType == int(fields[i].type) && c.flags == fields[i].flags && c.length == fields[i].length &&
               c.decimals == fields[i].decimals && o.rawName == fields[i].name && o.rawTable == fields[i].org_table &&
               o.rawColumn == fields[i].org_name;
    }
    // Speaks of the latest run only; mariaDbTableStillMatches skips its comparison while this is
    // false.
    st.layoutChanged = !same;
    if (!same) {
        // One counter serves all statements, and being atomic it gives distinct ids across threads
        // too, so takeKeptMariaDbLayout can compare ids alone. The first id is 1.
        static std::atomic<quint64> layouts{0};
        st.layoutId = ++layouts;
        st.columns.assign(n, MariaDbColumn{});
        st.out.assign(n, OutField{});
        st.outBinds.assign(n, MYSQL_BIND{});
        for (unsigned i = 0; i < n; ++i) {
            const MYSQL_FIELD& f = fields[i];
            MariaDbColumn& c = st.columns[i];
            OutField& o = st.out[i];
            o.rawName = QByteArray(f.name);
            o.rawTable = QByteArray(f.org_table);
            o.rawColumn = QByteArray(f.org_name);
            c.name = QString::fromUtf8(f.name);
            c.table = QString::fromUtf8(f.org_table);
            c.column = QString::fromUtf8(f.org_name);
            c.serverType = int(f.type);
            c.flags = f.flags;
            c.length = f.length;
            c.decimals = f.decimals;
            c.type = layerType(f);
            o.qtType = qtTypeOf(f.type, f.flags);
            MYSQL_BIND& b = st.outBinds[i];
            b.buffer_type = f.type;
            if (isBlob(f.type)) {
                // No buffer yet; it gets its size after the result is stored.
                o.blob = true;
            } else if (isDate(f.type)) {
                o.buffer.resize(sizeof(MYSQL_TIME));
            } else if (isInteger(o.qtType)) {
                // Eight bytes hold the widest integer. The bind keeps the server's own type, so
                // the fetch writes the width that integerOf and value() read.
                o.buffer.resize(8);
            } else if (f.type == MYSQL_TYPE_FLOAT || f.type == MYSQL_TYPE_DOUBLE) {
                o.real = true;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                o.buffer.resize(sizeof(double));
            } else {
                // Numbers with decimals come as the server's text of them, read at full precision.
                b.buffer_type = MYSQL_TYPE_STRING;
                // One byte more than the longest text, for a closing zero: the 21 characters of a
                // signed DECIMAL(19,4) get 22.
                o.buffer.resize(f.length + 1);
            }
            b.is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
        }
    }
    if (meta) mysql_free_result(meta);
    // Brings the whole result to the client. The longest length of each column is known only after
    // this, so the description is asked for a second time below.
    if (mysql_stmt_store_result(st.stmt) != 0) return false;
    st.stored = true;
    st.hasResult = true;
    // Long texts get buffers of the longest value in the result.
    meta = mysql_stmt_result_metadata(st.stmt);
    if (!meta) return false;
    fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) {
        OutField& o = st.out[i];
        MYSQL_BIND& b = st.outBinds[i];
        // Buffers grow but do not shrink, so a kept layout reuses them. max_length is filled in
        // only if STMT_ATTR_UPDATE_MAX_LENGTH was set on the statement before storing; where it is
        // 0, next() enlarges the buffer when a value does not fit.
        if (o.blob && o.buffer.size() < fields[i].max_length + 1) o.buffer.resize(fields[i].max_length + 1);
        // Set again on every run, since a resize may have moved the data. The length, Null and
        // error pointers lead into st.out, which must not be reallocated while the result is read.
        b.buffer = o.buffer.data();
        b.buffer_length = o.buffer.size();
        b.length = &o.length;
        b.is_null = &o.null;
        b.error = &o.error;
    }
    mysql_free_result(meta);
    return mysql_stmt_bind_result(st.stmt, st.outBinds.data()) == 0;
}

long MariaDbQuery::affectedRows() const { return m_st->affected; }

bool MariaDbQuery::columnsChanged() const { return m_st->layoutChanged; }

quint64 MariaDbQuery::layoutId() const { return m_st->layoutId; }

QVariant MariaDbQuery::insertId() const
{
    const quint64 id = mysql_stmt_insert_id(m_st->stmt);
    // The client library gives 0 when no id was generated, and that becomes a variant without a
    // value.
    return id ? QVariant(id) : QVariant();
}

int MariaDbQuery::columnCount() const { return m_st->hasResult ? int(m_st->columns.size()) : 0; }

// The index is not checked, and the reference holds only until a later run lays the columns out
// anew.
const MariaDbColumn& MariaDbQuery::column(int i) const { return m_st->columns[size_t(i)]; }

bool MariaDbQuery::next()
{
    MariaDbStatement& st = *m_st;
    if (!st.hasResult) return false;
    const int rc = mysql_stmt_fetch(st.stmt);
    if (rc == MYSQL_NO_DATA) return false;
    // 1 is the client library's failure code for a fetch.
    if (rc == 1) raise();
    if (rc == MYSQL_DATA_TRUNCATED) {
        // A value longer than its buffer: the buffer grows and the value is read again whole.
        for (size_t i = 0; i < st.out.size(); ++i) {
            OutField& o = st.out[i];
            if (!o.error || o.null) continue;
            // length holds the full length even though the value was cut: 40 bytes that met a
            // buffer of 11 get one of 41.
            o.buffer.resize(o.length + 1);
            MYSQL_BIND& b = st.outBinds[i];
            b.buffer = o.buffer.data();
            b.buffer_length = o.buffer.size();
            if (mysql_stmt_fetch_column(st.stmt, &b, unsigned(i), 0) != 0) raise();
        }
        // The library works on its own copy of the binds. Without this call the next fetch would
        // still write to the old addresses, which the resize may have freed.
        if (mysql_stmt_bind_result(st.stmt, st.outBinds.data()) != 0) raise();
    }
    return true;
}

QVariant MariaDbQuery::value(int column) const
{
    const OutField& o = m_st->out[size_t(column)];
    // A Null still carries the column's kind here, whereas valueAs() gives a variant without a
    // type.
    if (o.null) return QVariant(QMetaType(o.qtType));
    const char* p = o.buffer.data();
    switch (o.qtType) {
    case QMetaType::Char: return int(*reinterpret_cast<const signed char*>(p));
    case QMetaType::UChar: return uint(*reinterpret_cast<const unsigned char*>(p));
    case QMetaType::Short: { short v; std::memcpy(&v, p, sizeof v); return QVariant::fromValue(v); }
    case QMetaType::UShort: { ushort v; std::memcpy(&v, p, sizeof v); return QVariant::fromValue(v); }
    case QMetaType::Int: { int v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::UInt: { uint v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::LongLong: { qlonglong v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::ULongLong: { qulonglong v; std::memcpy(&v, p, sizeof v); return v; }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        MYSQL_TIME t;
        std::memcpy(&t, p, sizeof t);
        const QDate date(int(t.year), int(t.month), int(t.day));
        if (o.qtType == QMetaType::QDate) return date;
        // Microseconds are cut to milliseconds: 250999 becomes 250.
        return QDateTime(date, QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000)));
    }
    case QMetaType::QByteArray: return QByteArray(p, qsizetype(o.length));
    case QMetaType::Double:
        if (o.real) { double v; std::memcpy(&v, p, sizeof v); return v; }
        // A DECIMAL stays the server's text although its kind is Double, so no digit is lost on
        // the way to fromStorage.
        return QString::fromUtf8(p, qsizetype(o.length));
    default:
        return QString::fromUtf8(p, qsizetype(o.length));
    }
}

// A case returns by itself only when the buffer suits the wanted type; every break leads to
// fromStorage at the end, which settles the rest.
QVariant MariaDbQuery::valueAs(int column, ColumnType type) const
{
    const OutField& o = m_st->out[size_t(column)];
    if (o.null) return QVariant();
    const bool integer = isInteger(o.qtType) && o.qtType != QMetaType::ULongLong;
    switch (type) {
    case ColumnType::Boolean:
        if (integer) return integerOf(o) != 0;
        break;
    case ColumnType::Integer16:
    case ColumnType::Integer32:
    case ColumnType::Counter:
        if (integer) {
            const qint64 n = integerOf(o);
            // What does not fit an int stays 64 bits wide, such as 3000000000 from an unsigned
            // INT.
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
            return n;
        }
        break;
    case ColumnType::Single: {
        double d = 0;
        if (o.qtType == QMetaType::Double && parseNumber(o, &d)) {
            const float f = float(d);
            // Refuses what a float cannot hold properly: 1e39 turns into infinity and 1e-50 into
            // 0. A true zero is not "normal" either, so it is let in by its own test.
            if (std::isnormal(f) || d == 0) return f;
        }
        break;
    }
    case ColumnType::Double: {
        double d = 0;
        if (o.qtType == QMetaType::Double && parseNumber(o, &d)) return d;
        break;
    }
    case ColumnType::Currency: {
        vb::Currency c;
        // The amount is read exactly in ticks first and becomes a double only at the end.
        if (o.qtType == QMetaType::Double && parseMoney(o, &c)) return c.toDouble();
        break;
    }
    case ColumnType::DateTime:
        if (o.qtType == QMetaType::QDate || o.qtType == QMetaType::QDateTime) {
            // Dates repeat, and each local date-time asks the system for the time zone: each distinct
            // stored value is made once.
            MYSQL_TIME t;
            std::memcpy(&t, o.buffer.data(), sizeof t);
            const bool withTime = o.qtType == QMetaType::QDateTime;
            // Each part has bits of its own: milliseconds below 18, seconds from 18, minutes from
            // 24, hours from 30, day from 35, month from 40 and year from 44. A DATE and a
            // DATETIME at midnight get the same key, so fromStorage has to give the same value for
            // both.
            const quint64 key = (quint64(t.year) << 44) | (quint64(t.month) << 40) | (quint64(t.day) << 35) |
                                (withTime ? (quint64(t.hour) << 30) | (quint64(t.minute) << 24) |
                                                (quint64(t.second) << 18) | quint64(t.second_part / 1000)
                                          : 0);
            QHash<quint64, QVariant>& dates = m_s.maria->dates;
            const auto hit = dates.constFind(key);
            if (hit != dates.cend()) return *hit;
            // Keeps the connection's store bounded by emptying it whole at 4096 entries; values
            // handed out earlier are copies and stay valid.
            if (dates.size() >= 4096) dates.clear();
            return *dates.insert(key, fromStorage(m_s, value(column), type));
        }
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        // Bytes are taken as well, because text with a binary collation can carry the binary flag.
        if (o.qtType == QMetaType::QString || o.qtType == QMetaType::QByteArray)
            return QString::fromUtf8(o.buffer.data(), qsizetype(o.length));
        break;
    case ColumnType::Unknown:
        break;
    }
    return fromStorage(m_s, value(column), type);
}

} // namespace db::internal
