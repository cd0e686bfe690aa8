#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace vb {

Currency Currency::fromDouble(double value)
{
    const double scaled = value * double(kScale);
    // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(scaled > -limit && scaled < limit))
        Raise(errOverflow);
    // Ties to even whatever the rounding mode, without switching it or calling the maths library: the
    // conversion to an integer always truncates, and what it drops is exact below 2^52 (from there on
    // every double is whole).
    double r = scaled;
    if (std::fabs(scaled) < 4503599627370496.0) {
        const std::int64_t whole = static_cast<std::int64_t>(scaled);
        const double dropped = std::fabs(scaled - double(whole));
        r = double(whole);
        if (dropped > 0.5 || (dropped == 0.5 && (whole & 1) != 0)) r += scaled < 0 ? -1.0 : 1.0;
    }
    if (!(r > -limit && r < limit))
        Raise(errOverflow);
    return fromTicks(static_cast<std::int64_t>(r));
}

Currency Currency::fromString(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) { negative = t[i] == u'-'; ++i; }
    // The magnitude is gathered unsigned: the most negative value has one tick more than the most positive.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t ticks = 0;
    int digits = 0;
    auto push = [&](int digit, std::uint64_t scale) {
        std::uint64_t add = 0;
        if (__builtin_mul_overflow(std::uint64_t(digit), scale, &add) || __builtin_add_overflow(ticks, add, &ticks)
            || ticks > limit)
            Raise(errOverflow);
    };
    std::uint64_t whole = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        if (__builtin_mul_overflow(whole, std::uint64_t(10), &whole)
            || __builtin_add_overflow(whole, std::uint64_t(t[i].digitValue()), &whole))
            Raise(errOverflow);
    }
    if (__builtin_mul_overflow(whole, std::uint64_t(kScale), &ticks) || ticks > limit) Raise(errOverflow);
    int fracDigits = 0;
    int roundDigit = -1;
    bool stickyNonZero = false;
    if (i < t.size() && t[i] == u'.') {
        std::uint64_t scale = kScale;
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            if (fracDigits < 4) { scale /= 10; push(t[i].digitValue(), scale); ++fracDigits; }
            else if (roundDigit < 0) roundDigit = t[i].digitValue();
            else if (t[i] != u'0') stickyNonZero = true;
        }
    }
    if (digits == 0 || i != t.size()) Raise(errTypeMismatch);
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (ticks & 1)))) push(1, 1);
    if (negative) return fromTicks(static_cast<std::int64_t>(std::uint64_t(0) - ticks));
    return fromTicks(static_cast<std::int64_t>(ticks));
}

int Currency::toChars(char* out) const
{
    const bool negative = m_ticks < 0;
    // Work in unsigned so that the most negative value has a magnitude.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(m_ticks) : std::uint64_t(m_ticks);
    char* p = out;
    if (negative) *p++ = '-';
    char whole[20];
    int n = 0;
    std::uint64_t w = mag / kScale;
    do {
        whole[n++] = char('0' + w % 10);
        w /= 10;
    } while (w);
    while (n) *p++ = whole[--n];
    std::uint64_t frac = mag % kScale;
    if (frac) {
        *p++ = '.';
        for (std::uint64_t place = kScale / 10; frac; place /= 10) {
            *p++ = char('0' + frac / place);
            frac %= place;
        }
    }
    return int(p - out);
}

QString Currency::toString() const
{
    char text[kMaxChars];
    return QString::fromLatin1(text, toChars(text));
}

Currency Currency::operator-() const
{
    if (m_ticks == std::numeric_limits<std::int64_t>::min()) Raise(errOverflow);
    return fromTicks(-m_ticks);
}

Currency& Currency::operator+=(Currency other)
{
    if (__builtin_add_overflow(m_ticks, other.m_ticks, &m_ticks)) Raise(errOverflow);
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    if (__builtin_sub_overflow(m_ticks, other.m_ticks, &m_ticks)) Raise(errOverflow);
    return *this;
}

Currency Currency::times(std::int64_t factor) const
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(m_ticks, factor, &r)) Raise(errOverflow);
    return fromTicks(r);
}

Currency operator/(Currency a, double b)
{
    if (b == 0.0) Raise(errDivisionByZero);
    return Currency::fromDouble(a.toDouble() / b);
}

} // namespace vb

namespace {
// Money held in a QVariant reads as its number and its text (toDouble, toString) for every caller, like
// the toolkit's own numeric types: report fields hold money exactly, and hooks read them as they always did.
const bool kMoneyConverts = [] {
    QMetaType::registerConverter<vb::Currency, double>(&vb::Currency::toDouble);
    QMetaType::registerConverter<vb::Currency, QString>(&vb::Currency::toString);
    return true;
}();
} // namespace
