/*
 * Fills the parameter binds of a prepared MariaDB statement from a list of variants. Each bind
 * points into the InValue at the same index, so those values must stay where they are, unchanged,
 * until the statement has run. A variant first goes to bindDirect, which reads the common kinds
 * straight out of it. What that turns down is converted by toStorage, dates and date-times
 * excepted, and bound by a second switch on the resulting type. The finished binds go to the
 * client library in one call.
 */
#include "platform/db/MariaDbStatement.h"

#include "platform/db/Internal.h"

#include "platform/vb/Currency.h"

namespace db::internal {

namespace {

// Binds the common values that are set, as toStorage() gives them, without the copy it makes and into
// the value's kept buffer; false for any other.
bool bindDirect(const QVariant& v, MYSQL_BIND& b, InValue& iv)
{
    // The InValue is kept between runs and may still hold the Null flag of an earlier one.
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
    // Widening a float to double is exact, so both kinds share one buffer and one bind type.
    case QMetaType::Float:
        iv.real = double(*static_cast<const float*>(data));
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &iv.real;
        return true;
    case QMetaType::QString: {
        // Plain ASCII goes as it is; any other text through the UTF-8 encoder.
        const QString& text = *static_cast<const QString*>(data);
        // A null text takes the longer way, where bindsAsNull decides; an empty text that is not
        // null stays here and goes with length 0.
        if (text.isNull()) return false;
        const qsizetype n = text.size();
        iv.bytes.resize(n);
        char* out = iv.bytes.data();
        const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype k = 0; k < n; ++k) {
            if (u[k] >= 0x80) {
                // The encoded text replaces the part already written and may move the buffer, so
                // the loop must end here and the address and length are read afterwards. For "né",
                // one byte is written, then é (0xE9) leads here and the result has 3 bytes for 2
                // characters.
                iv.bytes = text.toUtf8();
                break;
            }
            out[k] = char(u[k]);
        }
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = iv.bytes.data();
        // No length pointer is set, so the client library takes buffer_length as the length of the
        // value.
        b.buffer_length = iv.bytes.size();
        return true;
    }
    default:
        // The id of a custom type is given at run time, so it cannot be a case label.
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            // Money goes as its exact decimal text.
            iv.bytes.resize(vb::Currency::kMaxChars);
            // The buffer has room for the longest form while toChars writes, and is then cut to
            // the count it returns.
            iv.bytes.resize(static_cast<const vb::Currency*>(data)->toChars(iv.bytes.data()));
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = iv.bytes.data();
            b.buffer_length = iv.bytes.size();
            return true;
        }
        return false;
    }
}

} // namespace

bool bindMariaDbValues(ConnectionState& s, MariaDbStatement& st, const QVariant* const* params, qsizetype count)
{
    // Nothing is bound when the statement takes no parameters or the count differs from its own.
    // The result is still true, so false means only that the client library refused the binds.
    if (st.paramCount == 0 || st.paramCount != static_cast<unsigned long>(count)) return true;
    for (unsigned long i = 0; i < st.paramCount; ++i) {
        const QVariant& given = *params[i];
        MYSQL_BIND& b = st.in[i];
        InValue& iv = st.inValues[i];
        // A fresh bind keeps is_unsigned and buffer_length of an earlier run from applying to this
        // value.
        b = MYSQL_BIND{};
        if (bindDirect(given, b, iv)) continue;
        // A date is sent as its date at midnight without making a local date-time of it first (that
        // asks the system for the time zone).
        const QVariant v = given.typeId() == QMetaType::QDate || given.typeId() == QMetaType::QDateTime
                               ? given
                               : toStorage(s, given);
        // For a Null the switch still sets a type and a buffer, but the client library sends no
        // value from it.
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
            // A time alone leaves year, month and day at the zeros set above.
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
                // second_part counts microseconds: 250 ms becomes 250000.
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
            // An unsigned value travels as the same 32 bits, and is_unsigned makes the server read
            // them back: 3000000000 is held as -1294967296.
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
            // Any other kind goes as UTF-8 text, which the server converts to the type of the
            // column.
            iv.bytes = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = iv.bytes.data();
            b.buffer_length = iv.bytes.size();
            break;
        }
    }
    return mysql_stmt_bind_param(st.stmt, st.in.data()) == 0;
}

} // namespace db::internal
