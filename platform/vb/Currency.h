#pragma once
// Money: a 64-bit count of ten-thousandths. Sums and differences are exact; a value computed in double
// precision returns to money rounded to four places with ties to even. Overflow raises error 6.
#include <QString>
#include <compare>
#include <QMetaType>
#include <cstdint>

namespace vb {

class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromTicks(std::int64_t ticks) { Currency c; c.m_ticks = ticks; return c; }
    // Rounds to four places, ties to even; raises Overflow outside the range.
    static Currency fromDouble(double value);
    // Exact parse of a plain decimal text ("-1234.5678"); more than four places round ties to even.
    // Raises Type mismatch for anything that is not such a number.
    static Currency fromString(const QString& text);
    Currency(int whole) : m_ticks(std::int64_t(whole) * kScale) {}

    constexpr std::int64_t ticks() const { return m_ticks; }
    double toDouble() const { return double(m_ticks) / double(kScale); }
    // Plain text with up to four decimals and no trailing zeros ("1250", "-12.5", "0.0001").
    QString toString() const;
    // The same text written to `out` (at least kMaxChars long); its length.
    static constexpr int kMaxChars = 26;
    int toChars(char* out) const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // A whole-number factor is exact (12 months, a count of units); overflow raises error 6.
    friend Currency operator*(Currency a, int b) { return a.times(b); }
    friend Currency operator*(int a, Currency b) { return b.times(a); }
    friend Currency operator*(Currency a, long b) { return a.times(b); }
    friend Currency operator*(long a, Currency b) { return b.times(a); }
    friend Currency operator*(Currency a, long long b) { return a.times(b); }
    friend Currency operator*(long long a, Currency b) { return b.times(a); }
    // Products with a fraction and quotients go through double and come back rounded, as the old run time did.
    friend Currency operator*(Currency a, double b) { return fromDouble(a.toDouble() * b); }
    friend Currency operator*(double a, Currency b) { return fromDouble(a * b.toDouble()); }
    friend Currency operator/(Currency a, double b);

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    Currency times(std::int64_t factor) const;

    std::int64_t m_ticks = 0;
};

} // namespace vb

Q_DECLARE_METATYPE(vb::Currency)
