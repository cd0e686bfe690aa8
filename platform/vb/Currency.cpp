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
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(scaled);
    std::fesetround(saved);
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
    std::int64_t whole = 0;
    int digits = 0;
    constexpr std::int64_t maxWhole = std::numeric_limits<std::int64_t>::max() / kScale;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        whole = whole * 10 + t[i].digitValue();
        if (whole > maxWhole) Raise(errOverflow);
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    bool stickyNonZero = false;
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            if (fracDigits < 4) { frac = frac * 10 + t[i].digitValue(); ++fracDigits; }
            else if (roundDigit < 0) roundDigit = t[i].digitValue();
            else if (t[i] != u'0') stickyNonZero = true;
        }
    }
    if (digits == 0 || i != t.size()) Raise(errTypeMismatch);
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    std::int64_t ticks = whole * kScale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (ticks & 1)))) ++ticks;
    return fromTicks(negative ? -ticks : ticks);
}

QString Currency::toString() const
{
    const bool negative = m_ticks < 0;
    // Work in unsigned so that the most negative value has a magnitude.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(m_ticks) : std::uint64_t(m_ticks);
    QString s = QString::number(mag / kScale);
    std::uint64_t frac = mag % kScale;
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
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

Currency operator/(Currency a, double b)
{
    if (b == 0.0) Raise(errDivisionByZero);
    return Currency::fromDouble(a.toDouble() / b);
}

} // namespace vb
