/*
 * Turns a variant into a 16 or 32 bit integer, money, a float, a double or text, and reads numbers
 * out of texts. The numeric conversions first call numberOf, which sorts the value into one of
 * four kinds, and then narrow that kind with their own rounding and range check. CStr answers the
 * types with a text form of their own first and leaves the rest to numberOf. Val scans its text
 * itself and takes whatever number it starts with, while IsNumeric reports without raising.
 * Failures leave through Raise, and nothing is kept between calls.
 */
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/VBError.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

using namespace detail;

namespace {

// A variant's numeric value in the widest exact form that its type allows.
struct Number {
    // Single is a float widened into `real`; the switches below let it share the default branch
    // with Real.
    enum Kind { Integer, Real, Single, Money } kind = Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    Currency money;
    // Kept beside `real` because CCur needs the digits themselves, which a double may already have
    // rounded.
    std::optional<NumericText> text;   // set when the value was a text
};

Number numberOf(const QVariant& v)
{
    // Must come first: a null variant of a numeric type would otherwise read as 0.
    if (IsNull(v)) Raise(errInvalidUseOfNull);
    Number n;
    if (isCurrency(v)) {
        n.kind = Number::Money;
        n.money = v.value<Currency>();
        return n;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        n.integer = v.toBool() ? -1 : 0;
        return n;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::Long:
    case QMetaType::LongLong:
        n.integer = v.toLongLong();
        return n;
    case QMetaType::ULong: case QMetaType::ULongLong:
        // Values above the signed 64 bit maximum go on as Real, so CDbl still accepts them,
        // rounded to a double, while CLng finds them out of range.
        if (v.toULongLong() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            n.integer = std::int64_t(v.toULongLong());
        } else {
            n.kind = Number::Real;
            n.real = double(v.toULongLong());
        }
        return n;
    case QMetaType::Double:
        n.kind = Number::Real;
        n.real = v.toDouble();
        return n;
    case QMetaType::Float:
        n.kind = Number::Single;
        n.real = double(v.toFloat());
        return n;
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
        n.kind = Number::Real;
        // The time of day stays as the fraction: noon on 1/1/1900 is 2.5, which CLng rounds to 2.
        n.real = DateToSerial(dateValueOf(v));
        return n;
    default:
        break;
    }
    if (isText(v)) {
        n.text = parseNumericText(v.toString());
        if (!n.text) Raise(errTypeMismatch);
        n.kind = Number::Real;
        n.real = n.text->toDouble();
        // Raised here for every numeric conversion alike. IsNumeric makes no such test, so a text
        // it accepts can still overflow.
        if (std::isinf(n.real)) Raise(errOverflow);
        return n;
    }
    Raise(errTypeMismatch);
}

// Integers and money are compared with the range as 64 bit integers; the other kinds are rounded
// and compared as doubles, which hold the limits of both types used here exactly.
template <class T>
T toInteger(const QVariant& value)
{
    constexpr std::int64_t lo = std::numeric_limits<T>::min();
    constexpr std::int64_t hi = std::numeric_limits<T>::max();
    const Number n = numberOf(value);
    std::int64_t r = 0;
    switch (n.kind) {
    case Number::Integer:
        r = n.integer;
        break;
    case Number::Money: {
        // Exact on the ticks: a half goes to the even neighbour.
        const std::int64_t t = n.money.ticks();
        r = t / Currency::kScale;
        const std::int64_t rest = t % Currency::kScale;
        const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
        // 3.5 is 35000 ticks: r is 3, twice the rest equals the scale and 3 is odd, so 4; 2.5
        // stays 2. The direction comes from t because r has no sign at 0: -0.7 must become -1.
        if (twice > Currency::kScale || (twice == Currency::kScale && (r & 1))) r += t < 0 ? -1 : 1;
        break;
    }
    default: {
        const double d = roundHalfEven(n.real);
        // Rounding precedes the check, so for CInt 32767.4 fits and 32767.5 overflows. Written as
        // a negation so that NaN raises too.
        if (!(d >= double(lo) && d <= double(hi))) Raise(errOverflow);
        return T(d);
    }
    }
    if (r < lo || r > hi) Raise(errOverflow);
    return T(r);
}

QString integerText(std::int64_t v)
{
    // The longest value, the negative minimum, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator, hence the explicit length.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

} // namespace

bool IsNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

std::int16_t CInt(const QVariant& value) { return toInteger<std::int16_t>(value); }

std::int32_t CLng(const QVariant& value) { return toInteger<std::int32_t>(value); }

Currency CCur(const QVariant& value)
{
    const Number n = numberOf(value);
    switch (n.kind) {
    case Number::Money:
        return n.money;
    case Number::Integer: {
        std::int64_t ticks = 0;
        // The largest whole amount that fits is 922337203685477.
        if (__builtin_mul_overflow(n.integer, Currency::kScale, &ticks)) Raise(errOverflow);
        return Currency::fromTicks(ticks);
    }
    default:
        // Plain digits skip the double: near 900000000000000.1234 doubles lie 0.125 apart and
        // would lose the decimals. Texts with an exponent go through `real`.
        if (n.text && !n.text->hasExponent)
            return Currency::fromString((n.text->negative ? QStringLiteral("-") : QString()) + n.text->digits);
        return Currency::fromDouble(n.real);
    }
}

float CSng(const QVariant& value)
{
    const Number n = numberOf(value);
    switch (n.kind) {
    case Number::Money: return float(n.money.toDouble());
    case Number::Integer: return float(n.integer);
    default: {
        const float f = float(n.real);
        // A double such as 1E39 is beyond float and becomes infinite. Money and 64 bit integers
        // lie well inside float's range and only lose precision.
        if (std::isinf(f)) Raise(errOverflow);
        return f;
    }
    }
}

double CDbl(const QVariant& value)
{
    const Number n = numberOf(value);
    switch (n.kind) {
    case Number::Money: return n.money.toDouble();
    case Number::Integer: return double(n.integer);
    default: return n.real;
    }
}

QString CStr(const QVariant& value)
{
    if (IsNull(value)) Raise(errInvalidUseOfNull);
    if (isCurrency(value)) return value.value<Currency>().toString();
    if (isText(value)) return value.toString();
    // Has to precede numberOf, which would turn the date into its serial number.
    if (isDateValue(value)) return generalDateText(dateValueOf(value));
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // The common cases, directly.
    case QMetaType::Int: return integerText(*static_cast<const int*>(value.constData()));
    // Reads the stored value in place; the cast holds only because the case matched this exact
    // type.
    case QMetaType::LongLong: return integerText(*static_cast<const qlonglong*>(value.constData()));
    case QMetaType::Double: return generalText(value.toDouble(), 15);
    // With 15 digits the widening would show: a float 0.1 is 0.100000001490116 as a double.
    case QMetaType::Float: return generalText(double(value.toFloat()), 7);
    default: break;
    }
    // Left for the other integer widths. Unsigned values too large for 64 signed bits come back as
    // Real; unsupported types raise Type mismatch.
    const Number n = numberOf(value);
    return n.kind == Number::Integer ? integerText(n.integer) : generalText(n.real, 15);
}

double Val(const QString& text)
{
    // Blanks are removed before scanning, so "- 1 2 .5x" is read as "-12.5x" and gives -12.5.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c;
    NumericText r;
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'-' || s[i] == u'+')) { r.negative = s[i] == u'-'; ++i; }
    int mantissaDigits = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
    for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++mantissaDigits) r.digits += s[i];
    if (i < n && s[i] == u'.') {
        r.digits += u'.';
        for (++i; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i, ++mantissaDigits) r.digits += s[i];
    }
    // A sign or point alone gives 0, even with an exponent behind it.
    if (mantissaDigits == 0) return 0.0;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < n && (s[j] == u'-' || s[j] == u'+')) { expNegative = s[j] == u'-'; ++j; }
        long long e = 0;
        const qsizetype start = j;
        // The cap keeps a long run of exponent digits from overflowing `e` or the int it is stored
        // in.
        for (; j < n && s[j].isDigit() && s[j].unicode() < 128; ++j) e = std::min(e * 10 + s[j].digitValue(), 100000LL);
        // An exponent letter without digits ends the number before it.
        if (j > start) r.exponent = int(expNegative ? -e : e);
    }
    const double v = r.toDouble();
    if (std::isinf(v)) Raise(errOverflow);
    return v;
}

QString Str(double value)
{
    const QString s = generalText(value, 15, true);
    return value < 0 ? s : u' ' + s;
}

// Dates answer false although CDbl converts them. A numeric type added to numberOf has to be
// listed here as well.
bool IsNumeric(const QVariant& value)
{
    if (IsNull(value)) return false;
    if (isCurrency(value)) return true;
    if (isText(value)) return parseNumericText(value.toString()).has_value();
    switch (value.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::Short: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace vb
