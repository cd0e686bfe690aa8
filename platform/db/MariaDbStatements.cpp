#include "platform/db/MariaDbStatements.h"

#include "platform/db/Internal.h"
#include "platform/db/RecordsetState.h"

#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVarLengthArray>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <errmsg.h>
#include <mysql.h>

namespace db::internal {

namespace {

// A value to bind, kept until the execute that sends it.
struct InValue {
    long long integer = 0;
    int int32 = 0;
    signed char tiny = 0;
    double real = 0;
    MYSQL_TIME time{};
    QByteArray bytes;
    my_bool null = 0;
};

// Binds the common values that are set, as toStorage() gives them, without the copy it makes and into
// the value's kept buffer; false for any other.
bool bindDirect(const QVariant& v, MYSQL_BIND& b, InValue& iv)
{
    iv.null = 0;
    b.is_null = &iv.null;
    const void* data = v.constData();
    // Only a text of these can be Null (a variant without a value has no type).
    switch (v.typeId()) {
    case QMetaType::Int:
        iv.int32 = *static_cast<const int*>(data);
        b.buffer_type = MYSQL_TYPE_LONG;
        b.buffer = &iv.int32;
        return true;
    case QMetaType::LongLong:
        iv.integer = *static_cast<const qlonglong*>(data);
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &iv.integer;
        return true;
    case QMetaType::Double:
        iv.real = *static_cast<const double*>(data);
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &iv.real;
        return true;
    case QMetaType::Float:
        iv.real = double(*static_cast<const float*>(data));
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &iv.real;
        return true;
    case QMetaType::QString: {
        // Plain ASCII goes as it is; any other text through the UTF-8 encoder.
        const QString& text = *static_cast<const QString*>(data);
        if (text.isNull()) return false;
        const qsizetype n = text.size();
        iv.bytes.resize(n);
        char* out = iv.bytes.data();
        const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype k = 0; k < n; ++k) {
            if (u[k] >= 0x80) {
                iv.bytes = text.toUtf8();
                break;
            }
            out[k] = char(u[k]);
        }
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = iv.bytes.data();
        b.buffer_length = iv.bytes.size();
        return true;
    }
    default:
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            // Money goes as its exact decimal text.
            iv.bytes.resize(vb::Currency::kMaxChars);
            iv.bytes.resize(static_cast<const vb::Currency*>(data)->toChars(iv.bytes.data()));
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = iv.bytes.data();
            b.buffer_length = iv.bytes.size();
            return true;
        }
        return false;
    }
}

// A result column's buffer, bound the way the toolkit's driver binds it.
struct OutField {
    std::vector<char> buffer;
    unsigned long length = 0;
    my_bool null = 0;
    my_bool error = 0;
    QMetaType::Type qtType = QMetaType::QString;
    bool blob = false;
    // FLOAT and DOUBLE come as the binary double of the stored number: the client's text of them keeps only
    // 6 and 15 digits, which reads back as another number than the table holds.
    bool real = false;
    QByteArray rawName;
    QByteArray rawTable;
    QByteArray rawColumn;
};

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
    case MYSQL_TYPE_JSON: return (flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default: return QMetaType::QString; // TIME (beyond a day's range), ENUM, SET
    }
}

bool isInteger(QMetaType::Type t)
{
    return t == QMetaType::Char || t == QMetaType::UChar || t == QMetaType::Short || t == QMetaType::UShort ||
           t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong;
}

bool isBlob(enum_field_types t)
{
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB ||
           t == MYSQL_TYPE_LONG_BLOB || t == MYSQL_TYPE_JSON;
}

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
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL: return f.decimals == 4 ? ColumnType::Currency : ColumnType::Double;
    case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_DATE: case MYSQL_TYPE_DATETIME: return ColumnType::DateTime;
    case MYSQL_TYPE_BLOB: return ColumnType::Memo;
    case MYSQL_TYPE_BIT: case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_STRING: return ColumnType::Text;
    default: return ColumnType::Unknown;
    }
}

} // namespace

struct MariaDbStatement {
    MYSQL_STMT* stmt = nullptr;
    unsigned long paramCount = 0;
    std::vector<MYSQL_BIND> in;
    std::vector<InValue> inValues;
    // The result of the last execute: its columns as the server described them then.
    bool hasResult = false;
    bool stored = false;
    std::vector<MariaDbColumn> columns;
    std::vector<OutField> out;
    std::vector<MYSQL_BIND> outBinds;
    long affected = 0;
    quint64 generation = 0; // the cache's when the statement was taken out of it
    bool layoutChanged = false;
    quint64 layoutId = 0; // changes whenever the result's columns do

    ~MariaDbStatement()
    {
        if (stmt) mysql_stmt_close(stmt);
    }
    void freeResult()
    {
        if (stored) mysql_stmt_free_result(stmt);
        stored = false;
        hasResult = false;
    }
};

MariaDbStatements::~MariaDbStatements()
{
    clear();
}

MariaDbStatement* MariaDbStatements::acquire(const QString& sql, QString* error, unsigned* code, bool fresh)
{
    MariaDbStatement* st = nullptr;
    if (m_recent && m_recentSql.size() == sql.size() && (m_recentSql.constData() == sql.constData() || m_recentSql == sql)) {
        st = m_recent;
        m_recent = nullptr;
        m_recentSql = QString();
    } else {
        st = m_idle.take(sql);
    }
    if (st && fresh) {
        delete st;
        st = nullptr;
    }
    if (!st) {
        auto made = std::make_unique<MariaDbStatement>();
        made->stmt = mysql_stmt_init(m_db);
        if (!made->stmt) {
            *error = QString::fromUtf8(mysql_error(m_db));
            *code = mysql_errno(m_db);
            return nullptr;
        }
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(made->stmt, text.constData(), text.size()) != 0) {
            *error = QString::fromUtf8(mysql_stmt_error(made->stmt));
            *code = mysql_stmt_errno(made->stmt);
            return nullptr;
        }
        // Texts are sized when the whole result is in, as the driver does.
        const my_bool maxLength = 1;
        mysql_stmt_attr_set(made->stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &maxLength);
        made->paramCount = mysql_stmt_param_count(made->stmt);
        made->in.resize(made->paramCount);
        made->inValues.resize(made->paramCount);
        st = made.release();
    }
    st->generation = m_generation;
    return st;
}

void MariaDbStatements::release(const QString& sql, MariaDbStatement* st, bool keep)
{
    if (!st) return;
    st->freeResult();
    // Small texts keep their buffers for the next run of the statement; large values are let go.
    for (InValue& v : st->inValues)
        if (v.bytes.capacity() > 256) v.bytes = QByteArray();
        else v.bytes.resize(0);
    // A statement of the same text taken by a nested run is already back: keep one of them.
    if (!keep || st->generation != m_generation || (m_recent && m_recentSql == sql)) {
        delete st;
        return;
    }
    if (m_recent) {
        // The one before goes to the others (one look-up of its text); a copy of it already there is enough.
        if (m_idle.size() >= 200) {
            delete m_recent;
        } else {
            MariaDbStatement*& kept = m_idle[m_recentSql];
            if (kept) delete m_recent;
            else kept = m_recent;
        }
    }
    m_recent = st;
    m_recentSql = sql;
}

void MariaDbStatements::clear()
{
    qDeleteAll(m_idle);
    m_idle.clear();
    delete m_recent;
    m_recent = nullptr;
    m_recentSql = QString();
    seenColumns.clear();
    dates.clear();
    ++m_generation;
}

MariaDbQuery::MariaDbQuery(ConnectionState& s, const QString& sql, const QString& jetSql)
    : m_s(s), m_sql(sql), m_jetSql(jetSql)
{
    QString error;
    unsigned code = 0;
    m_st = s.maria->acquire(sql, &error, &code);
    if (!m_st)
        raiseStatementError(s, QSqlError(QStringLiteral("QMYSQL: Unable to prepare statement"), error,
                                         QSqlError::StatementError, QString::number(code)),
                            jetSql.isEmpty() ? sql : jetSql);
}

MariaDbQuery::~MariaDbQuery()
{
    if (m_st && m_s.maria) m_s.maria->release(m_sql, m_st);
    else delete m_st;
}

void MariaDbQuery::raise()
{
    const QSqlError error(QStringLiteral("QMYSQL: Unable to execute statement"),
                          QString::fromUtf8(mysql_stmt_error(m_st->stmt)), QSqlError::StatementError,
                          QString::number(mysql_stmt_errno(m_st->stmt)));
    m_st->freeResult();
    raiseStatementError(m_s, error, m_jetSql.isEmpty() ? m_sql : m_jetSql);
}

void MariaDbQuery::execute(const QVariantList& params, bool retried)
{
    QVarLengthArray<const QVariant*, 64> values;
    for (const QVariant& v : params) values << &v;
    execute(values.constData(), values.size(), retried);
}

void MariaDbQuery::execute(const QVariant* const* params, qsizetype count, bool retried)
{
    MariaDbStatement& st = *m_st;
    st.freeResult();
    // As the driver does, values are bound only when they match the placeholders: the server then
    // refuses a statement whose placeholders have no values.
    if (st.paramCount > 0 && st.paramCount == static_cast<unsigned long>(count)) {
        for (unsigned long i = 0; i < st.paramCount; ++i) {
            const QVariant& given = *params[i];
            MYSQL_BIND& b = st.in[i];
            InValue& iv = st.inValues[i];
            b = MYSQL_BIND{};
            if (bindDirect(given, b, iv)) continue;
            // A date is sent as its date at midnight without making a local date-time of it first (that
            // asks the system for the time zone).
            const QVariant v = given.typeId() == QMetaType::QDate || given.typeId() == QMetaType::QDateTime
                                   ? given
                                   : toStorage(m_s, given);
            iv.null = bindsAsNull(v) ? 1 : 0;
            b.is_null = &iv.null;
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                iv.bytes = v.toByteArray();
                b.buffer_type = MYSQL_TYPE_BLOB;
                b.buffer = iv.bytes.data();
                b.buffer_length = iv.bytes.size();
                break;
            case QMetaType::QTime:
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                // The local date and time as they read, as the driver sends them.
                iv.time = MYSQL_TIME{};
                const int type = v.typeId();
                const void* held = v.constData();
                const QDate date = type == QMetaType::QTime   ? QDate()
                                   : type == QMetaType::QDate ? *static_cast<const QDate*>(held)
                                                              : static_cast<const QDateTime*>(held)->date();
                const QTime time = type == QMetaType::QDate   ? QTime(0, 0)
                                   : type == QMetaType::QTime ? *static_cast<const QTime*>(held)
                                                              : static_cast<const QDateTime*>(held)->time();
                if (type != QMetaType::QTime) {
                    int year = 0, month = 0, day = 0;
                    date.getDate(&year, &month, &day);
                    iv.time.year = unsigned(year);
                    iv.time.month = unsigned(month);
                    iv.time.day = unsigned(day);
                }
                {
                    iv.time.hour = unsigned(time.hour());
                    iv.time.minute = unsigned(time.minute());
                    iv.time.second = unsigned(time.second());
                    iv.time.second_part = static_cast<unsigned long>(time.msec()) * 1000;
                }
                // A date alone goes as a date and time, as the layer stores it.
                iv.time.time_type = type == QMetaType::QTime ? MYSQL_TIMESTAMP_TIME : MYSQL_TIMESTAMP_DATETIME;
                b.buffer_type = type == QMetaType::QTime ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
                b.buffer = &iv.time;
                b.buffer_length = sizeof(MYSQL_TIME);
                break;
            }
            case QMetaType::Int:
            case QMetaType::UInt:
                iv.int32 = v.typeId() == QMetaType::Int ? v.toInt() : int(v.toUInt());
                b.buffer_type = MYSQL_TYPE_LONG;
                b.buffer = &iv.int32;
                b.is_unsigned = v.typeId() == QMetaType::UInt;
                break;
            case QMetaType::Bool:
                iv.tiny = v.toBool() ? 1 : 0;
                b.buffer_type = MYSQL_TYPE_TINY;
                b.buffer = &iv.tiny;
                break;
            case QMetaType::Double:
                iv.real = v.toDouble();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &iv.real;
                break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                iv.integer = v.toLongLong();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &iv.integer;
                b.is_unsigned = v.typeId() == QMetaType::ULongLong;
                break;
            default:
                iv.bytes = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = iv.bytes.data();
                b.buffer_length = iv.bytes.size();
                break;
            }
        }
        if (mysql_stmt_bind_param(st.stmt, st.in.data()) != 0) raise();
    }
    if (mysql_stmt_execute(st.stmt) != 0) {
        // The table was made again with another number of columns: the statement is prepared afresh.
        if (mysql_stmt_errno(st.stmt) != CR_NEW_STMT_METADATA || retried) raise();
        // Closing the old one first reads away the result the server sent with the new columns.
        m_s.maria->release(m_sql, m_st, false);
        QString error;
        unsigned code = 0;
        m_st = m_s.maria->acquire(m_sql, &error, &code, true);
        if (!m_st)
            raiseStatementError(m_s, QSqlError(QStringLiteral("QMYSQL: Unable to prepare statement"), error,
                                               QSqlError::StatementError, QString::number(code)),
                                m_jetSql.isEmpty() ? m_sql : m_jetSql);
        execute(params, count, true);
        return;
    }
    st.affected = long(int(mysql_stmt_affected_rows(st.stmt)));
    const unsigned n = mysql_stmt_field_count(st.stmt);
    if (n == 0) return;

    // The columns of this result, which may differ from the last one's when another connection made the
    // table again: the server then prepares the statement afresh and describes the new columns with the
    // result, while the statement's own description keeps the old names.
    MYSQL* db = m_s.maria->handle();
    MYSQL_RES* meta = nullptr;
    const MYSQL_FIELD* fields = db->fields && db->field_count == n ? db->fields : nullptr;
    if (!fields) {
        meta = mysql_stmt_result_metadata(st.stmt);
        if (!meta) raise();
        fields = mysql_fetch_fields(meta);
    }
    bool same = st.columns.size() == n;
    for (unsigned i = 0; same && i < n; ++i) {
        const MariaDbColumn& c = st.columns[i];
        const OutField& o = st.out[i];
        same = c.serverType == int(fields[i].type) && c.flags == fields[i].flags && c.length == fields[i].length &&
               c.decimals == fields[i].decimals && o.rawName == fields[i].name && o.rawTable == fields[i].org_table &&
               o.rawColumn == fields[i].org_name;
    }
    st.layoutChanged = !same;
    if (!same) {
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
                o.blob = true;
            } else if (isDate(f.type)) {
                o.buffer.resize(sizeof(MYSQL_TIME));
            } else if (isInteger(o.qtType)) {
                o.buffer.resize(8);
            } else if (f.type == MYSQL_TYPE_FLOAT || f.type == MYSQL_TYPE_DOUBLE) {
                o.real = true;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                o.buffer.resize(sizeof(double));
            } else {
                // Numbers with decimals come as the server's text of them, read at full precision.
                b.buffer_type = MYSQL_TYPE_STRING;
                o.buffer.resize(f.length + 1);
            }
            b.is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
        }
    }
    if (meta) mysql_free_result(meta);
    if (mysql_stmt_store_result(st.stmt) != 0) raise();
    st.stored = true;
    st.hasResult = true;
    // Long texts get buffers of the longest value in the result.
    meta = mysql_stmt_result_metadata(st.stmt);
    if (!meta) raise();
    fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) {
        OutField& o = st.out[i];
        MYSQL_BIND& b = st.outBinds[i];
        if (o.blob && o.buffer.size() < fields[i].max_length + 1) o.buffer.resize(fields[i].max_length + 1);
        b.buffer = o.buffer.data();
        b.buffer_length = o.buffer.size();
        b.length = &o.length;
        b.is_null = &o.null;
        b.error = &o.error;
    }
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(st.stmt, st.outBinds.data()) != 0) raise();
}

long MariaDbQuery::affectedRows() const { return m_st->affected; }

bool MariaDbQuery::columnsChanged() const { return m_st->layoutChanged; }

quint64 MariaDbQuery::layoutId() const { return m_st->layoutId; }

QVariant MariaDbQuery::insertId() const
{
    const quint64 id = mysql_stmt_insert_id(m_st->stmt);
    return id ? QVariant(id) : QVariant();
}

int MariaDbQuery::columnCount() const { return m_st->hasResult ? int(m_st->columns.size()) : 0; }

const MariaDbColumn& MariaDbQuery::column(int i) const { return m_st->columns[size_t(i)]; }

bool MariaDbQuery::next()
{
    MariaDbStatement& st = *m_st;
    if (!st.hasResult) return false;
    const int rc = mysql_stmt_fetch(st.stmt);
    if (rc == MYSQL_NO_DATA) return false;
    if (rc == 1) raise();
    if (rc == MYSQL_DATA_TRUNCATED) {
        // A value longer than its buffer: the buffer grows and the value is read again whole.
        for (size_t i = 0; i < st.out.size(); ++i) {
            OutField& o = st.out[i];
            if (!o.error || o.null) continue;
            o.buffer.resize(o.length + 1);
            MYSQL_BIND& b = st.outBinds[i];
            b.buffer = o.buffer.data();
            b.buffer_length = o.buffer.size();
            if (mysql_stmt_fetch_column(st.stmt, &b, unsigned(i), 0) != 0) raise();
        }
        if (mysql_stmt_bind_result(st.stmt, st.outBinds.data()) != 0) raise();
    }
    return true;
}

QVariant MariaDbQuery::value(int column) const
{
    const OutField& o = m_st->out[size_t(column)];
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
        return QDateTime(date, QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000)));
    }
    case QMetaType::QByteArray: return QByteArray(p, qsizetype(o.length));
    case QMetaType::Double:
        if (o.real) { double v; std::memcpy(&v, p, sizeof v); return v; }
        return QString::fromUtf8(p, qsizetype(o.length));
    default:
        return QString::fromUtf8(p, qsizetype(o.length));
    }
}

namespace {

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
    if (o.real) {
        std::memcpy(out, o.buffer.data(), sizeof *out);
        return std::isfinite(*out);
    }
    const char* begin = o.buffer.data();
    const char* end = begin + o.length;
    if (begin == end || *begin == '+') return false;
    const auto r = std::from_chars(begin, end, *out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*out);
}

// Money as the server writes DECIMAL(19,4): [-]digits[.digits], read exactly; false when out of the
// plain form or beyond what fits without the overflow checks.
bool parseMoney(const OutField& o, vb::Currency* out)
{
    if (o.real) return false;
    const char* p = o.buffer.data();
    const char* end = p + o.length;
    bool negative = false;
    if (p < end && *p == '-') { negative = true; ++p; }
    qint64 ticks = 0;
    int whole = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++whole) ticks = ticks * 10 + (*p - '0');
    if (whole == 0 || whole > 14) return false;
    int fraction = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++fraction) {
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
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
            return n;
        }
        break;
    case ColumnType::Single: {
        double d = 0;
        if (o.qtType == QMetaType::Double && parseNumber(o, &d)) {
            const float f = float(d);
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
            const quint64 key = (quint64(t.year) << 44) | (quint64(t.month) << 40) | (quint64(t.day) << 35) |
                                (withTime ? (quint64(t.hour) << 30) | (quint64(t.minute) << 24) |
                                                (quint64(t.second) << 18) | quint64(t.second_part / 1000)
                                          : 0);
            QHash<quint64, QVariant>& dates = m_s.maria->dates;
            const auto hit = dates.constFind(key);
            if (hit != dates.cend()) return *hit;
            if (dates.size() >= 4096) dates.clear();
            return *dates.insert(key, fromStorage(m_s, value(column), type));
        }
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (o.qtType == QMetaType::QString || o.qtType == QMetaType::QByteArray)
            return QString::fromUtf8(o.buffer.data(), qsizetype(o.length));
        break;
    case ColumnType::Unknown:
        break;
    }
    return fromStorage(m_s, value(column), type);
}

std::unique_ptr<MariaDbQuery> runMariaDbJet(ConnectionState& s, const QString& jetSql, const QVariantList& params,
                                            const QString& context)
{
    const QString where = context.isEmpty() ? jetSql : context;
    const bool cached = s.tableNamesValid;
    try {
        auto q = std::make_unique<MariaDbQuery>(s, translate(s, jetSql), where);
        q->execute(params);
        return q;
    } catch (const vb::VBError& e) {
        // Another connection may have made the table since the names were read: read them again once.
        if (e.number() != errInputTableNotFound || !cached) throw;
    }
    tableNames(s, true);
    auto q = std::make_unique<MariaDbQuery>(s, translate(s, jetSql), where);
    q->execute(params);
    return q;
}

long runMariaDb(ConnectionState& s, const QString& sql, const QVariantList& params, QVariant* insertId)
{
    MariaDbQuery q(s, sql, sql);
    q.execute(params);
    if (insertId) *insertId = q.insertId();
    return q.affectedRows();
}

long runMariaDb(ConnectionState& s, const QString& sql, const QVariant* const* params, qsizetype count,
                QVariant* insertId)
{
    MariaDbQuery q(s, sql, sql);
    q.execute(params, count);
    if (insertId) *insertId = q.insertId();
    return q.affectedRows();
}

bool pingMariaDb(ConnectionState& s)
{
    if (!s.maria || mysql_ping(s.maria->handle()) == 0) return true;
    const unsigned code = mysql_errno(s.maria->handle());
    return code != CR_SERVER_GONE_ERROR && code != CR_SERVER_LOST && code != CR_CONN_HOST_ERROR &&
           code != CR_CONNECTION_ERROR && code != CR_SSL_CONNECTION_ERROR;
}

void attachMariaDbStatements(ConnectionState& s)
{
    const QVariant handle = s.db().driver()->handle();
    // The driver declares its handle under the typedef's name; the type's own name is the structure's.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return;
    if (MYSQL* h = *static_cast<MYSQL* const*>(handle.constData())) s.maria = std::make_unique<MariaDbStatements>(h);
}

bool takeKeptMariaDbLayout(ConnectionState& s, RecordsetState& r, const MariaDbQuery& q)
{
    const auto kept = s.recordsetLayouts.constFind(r.jetSql);
    if (kept == s.recordsetLayouts.cend() || kept->serverLayout != q.layoutId()) return false;
    useLayout(r, *kept);
    return true;
}

void readMariaDbRows(MariaDbQuery& q, RecordsetState& r)
{
    const int n = int(r.fields.size());
    while (q.next()) {
        RecordsetRow& row = r.rows.emplace_back();
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) row.values.append(q.valueAs(i, r.fields[i].type));
    }
}

namespace {

// Its kind, size and whether it is in the primary key.
quint64 columnSignature(int type, unsigned decimals, unsigned flags, unsigned long length)
{
    return (quint64(type) << 48) ^ (quint64(decimals) << 40) ^ (quint64((flags & PRI_KEY_FLAG) ? 1 : 0) << 39) ^
           quint64(length);
}

// Compares what a result says of a table's columns (lower-case name, signature) with what results said
// since its definition was read; what it says is the new baseline after a difference.
bool matchesSeenColumns(ConnectionState& s, const QString& table, const QList<std::pair<QString, quint64>>& now)
{
    QHash<QString, quint64>& seen = s.maria->seenColumns[table];
    bool matches = true;
    for (const auto& [key, signature] : now) {
        const auto hit = seen.constFind(key);
        if (hit != seen.cend() && *hit != signature) matches = false;
    }
    if (!matches) seen.clear();
    for (const auto& [key, signature] : now) seen.insert(key, signature);
    return matches;
}

} // namespace

bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const MariaDbQuery& q)
{
    // The same columns as at the statement's last run: nothing can have changed.
    if (!s.maria || !q.columnsChanged()) return true;
    QList<std::pair<QString, quint64>> now;
    for (int i = 0; i < q.columnCount(); ++i) {
        const MariaDbColumn& c = q.column(i);
        if (c.column.isEmpty() || c.table.compare(table, Qt::CaseInsensitive) != 0) continue;
        now.append({c.column.toLower(), columnSignature(c.serverType, c.decimals, c.flags, c.length)});
    }
    return matchesSeenColumns(s, table, now);
}

bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const QSqlQuery& q)
{
    if (!s.maria || !q.result()) return true;
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL_RES*") != 0 && qstrcmp(handle.typeName(), "st_mysql_res*") != 0))
        return true;
    MYSQL_RES* res = *static_cast<MYSQL_RES* const*>(handle.constData());
    if (!res) return true;
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    const QByteArray stored = table.toUtf8();
    QList<std::pair<QString, quint64>> now;
    for (unsigned i = 0; i < mysql_num_fields(res); ++i) {
        const MYSQL_FIELD& f = fields[i];
        if (!f.org_name || !*f.org_name || !f.org_table || qstricmp(f.org_table, stored.constData()) != 0) continue;
        now.append({QString::fromUtf8(f.org_name).toLower(), columnSignature(int(f.type), f.decimals, f.flags, f.length)});
    }
    return matchesSeenColumns(s, table, now);
}

} // namespace db::internal
