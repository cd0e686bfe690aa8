#include "platform/vb/NumberText.h"

#include <QDateTime>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <string>

namespace vb::detail {

namespace {

// Restores the form that isZero relies on: "007" and "50" become "7" and "5", and a zero ends with
// both strings empty.
void trim(Decimal& d)
{
    int lead = 0;
    while (lead < d.whole.size() && d.whole[lead] == u'0') ++lead;
    d.whole.remove(0, lead);
    while (!d.fraction.isEmpty() && d.fraction.back() == u'0') d.fraction.chop(1);
}

// Digits d1 d2 ... dn standing for 0.d1d2...dn x 10^pointPos.
Decimal placeDigits(const QString& digits, int pointPos)
{
    Decimal d;
    // The point lies before the first digit: "5" with pointPos -1 gives fraction "05", which is
    // 0.05.
    if (pointPos <= 0) {
        d.fraction = QString(-pointPos, u'0') + digits;
    } else if (pointPos >= digits.size()) {
        // The point lies at or past the last digit, so zeros fill the gap: "12" with pointPos 4
        // gives "1200".
        d.whole = digits + QString(pointPos - digits.size(), u'0');
    } else {
        d.whole = digits.left(pointPos);
        d.fraction = digits.mid(pointPos);
    }
    trim(d);
    return d;
}

// Significant digits (trailing zeros removed) and the decimal exponent of the first one.
void scientificDigits(double magnitude, int significantDigits, QString& digits, int& exponent)
{
    // The 'e' form puts one digit before the point, hence one decimal fewer than the significant
    // digits. 2.675 at 15 digits prints as "2.67500000000000e+00" and ends as digits "2675",
    // exponent 0.
    const QString e = QString::number(magnitude, 'e', significantDigits - 1);
    const qsizetype ePos = e.indexOf(u'e');
    digits = e.left(ePos);
    digits.remove(u'.');
    exponent = e.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.back() == u'0') digits.chop(1);
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

// Infinity and NaN give the same empty Decimal as zero, so a caller that must tell them apart has
// to test the double first.
Decimal decimalOf(double magnitude, int significantDigits)
{
    magnitude = std::fabs(magnitude);
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return {};
    QString digits;
    int exponent = 0;
    scientificDigits(magnitude, significantDigits, digits, exponent);
    // The exponent counts from the first digit, placeDigits from the point before it, hence the 1:
    // 2.675 has exponent 0 and point position 1.
    return placeDigits(digits, exponent + 1);
}

Decimal decimalOfInteger(std::uint64_t magnitude)
{
    Decimal d;
    if (magnitude) d.whole = QString::number(magnitude);
    return d;
}

Decimal decimalOfTicks(std::uint64_t ticks)
{
    Decimal d;
    if (ticks / Currency::kScale) d.whole = QString::number(ticks / Currency::kScale);
    // The padding keeps the place value of a small remainder: 50 becomes "0050" and, trimmed,
    // "005", not "5".
    d.fraction = QString::number(ticks % Currency::kScale).rightJustified(4, u'0');
    trim(d);
    return d;
}

Decimal shifted(Decimal value, int places)
{
    // Padding first guarantees enough digits to move: 0.5 shifted by 2 turns "5" into "50", all of
    // which joins the whole part.
    const QString fraction = value.fraction.leftJustified(places, u'0');
    value.whole += fraction.left(places);
    value.fraction = fraction.mid(places);
    trim(value);
    return value;
}

// Only the first dropped digit decides, which is enough for half away from zero. For 2.675 at two
// places that digit is 5, so "267" becomes "268" and splits again into 2.68.
Decimal roundedAwayFromZero(Decimal value, int places)
{
    if (value.fraction.size() <= places) return value;
    const bool up = value.fraction[places] >= u'5';
    value.fraction.truncate(places);
    if (up) {
        QString all = value.whole + value.fraction;
        int i = all.size() - 1;
        // The carry runs left through the nines, across the point. 9.995 at two places turns "999"
        // into "000", gets a "1" in front and splits into "10" and "00".
        for (; i >= 0 && all[i] == u'9'; --i) all[i] = u'0';
        if (i >= 0) all[i] = QChar(all[i].unicode() + 1);
        else all.prepend(u'1');
        value.whole = all.left(all.size() - places);
        value.fraction = all.right(places);
    }
    trim(value);
    return value;
}

double NumericText::toDouble() const
{
    const std::string s = (digits + u'e' + QString::number(exponent)).toStdString();
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)end;
    // from_chars leaves v unchanged when the result is out of range, so the cause has to be found
    // separately.
    if (ec == std::errc::result_out_of_range) {
        // Tell an overflow from an underflow by the position of the first significant digit.
        const Decimal m = magnitude();
        v = m.whole.isEmpty() ? 0.0 : HUGE_VAL;
    }
    return negative ? -v : v;
}

Decimal NumericText::magnitude() const
{
    const qsizetype point = digits.indexOf(u'.');
    QString all = digits;
    int pointPos = point < 0 ? int(digits.size()) : int(point);
    if (point >= 0) all.remove(point, 1);
    int lead = 0;
    while (lead < all.size() && all[lead] == u'0') ++lead;
    // A zero mantissa is zero whatever its exponent.
    if (lead == all.size()) return {};
    all.remove(0, lead);
    // Each leading zero removed moves the point one place left: "0.05" becomes "005" with the
    // point at 1, then "5" with the point at -1.
    pointPos -= lead;
    // Exponents beyond any representable magnitude are clamped; the caller sees them as huge or tiny.
    const long long shiftedPos = std::clamp<long long>(static_cast<long long>(pointPos) + exponent, -400, 400);
    return placeDigits(all, int(shiftedPos));
}

// Reads strictly from left to right and succeeds only when the whole text is used up; one
// unexpected character anywhere gives nothing.
std::optional<NumericText> parseNumericText(const QString& t)
{
    NumericText r;
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto skipBlanks = [&] { while (i < n && isBlank(t[i])) ++i; };
    skipBlanks();
    bool paren = false, sign = false, dollar = false;
    if (i < n && t[i] == u'(') { paren = true; ++i; skipBlanks(); }
    for (;;) {
        if (i < n && !sign && (t[i] == u'-' || t[i] == u'+')) {
            sign = true;
            r.negative = t[i] == u'-';
            ++i;
        } else if (i < n && !dollar && t[i] == u'$') {
            dollar = true;
            ++i;
        } else {
            break;
        }
        skipBlanks();
    }
    if (paren && sign) return std::nullopt;
    int mantissaDigits = 0;
    for (; i < n; ++i) {
        // The size of the groups is not checked, so "1,2,3" reads as 123. The test against 128 is
        // needed because isDigit also accepts digits of other scripts.
        if (t[i].isDigit() && t[i].unicode() < 128) { r.digits += t[i]; ++mantissaDigits; }
        // A separator needs a digit on each side.
        else if (t[i] == u',' && mantissaDigits > 0 && i + 1 < n && t[i + 1].isDigit()) continue;
        else break;
    }
    if (i < n && t[i] == u'.') {
        r.digits += u'.';
        for (++i; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i) { r.digits += t[i]; ++mantissaDigits; }
    }
    // ".5" and "5." pass, a lone "." does not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E' || t[i] == u'd' || t[i] == u'D')) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == u'-' || t[i] == u'+')) { expNegative = t[i] == u'-'; ++i; }
        const qsizetype start = i;
        long long e = 0;
        // The cap keeps a long run of exponent digits from overflowing; 100000 is already far
        // outside the double range.
        for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i) e = std::min(e * 10 + t[i].digitValue(), 100000LL);
        // An exponent letter without digits refuses the whole text: "1E" is not read as 1.
        if (i == start) return std::nullopt;
        r.exponent = int(expNegative ? -e : e);
        r.hasExponent = true;
    }
    skipBlanks();
    if (paren) {
        if (i >= n || t[i] != u')') return std::nullopt;
        ++i;
        skipBlanks();
        r.negative = true;
    }
    if (i != n) return std::nullopt;
    return r;
}

QString generalText(double value, int significantDigits, bool dropLeadingZero)
{
    if (value == 0.0) return QStringLiteral("0");
    const bool negative = value < 0;
    QString digits;
    int exponent = 0;
    scientificDigits(std::fabs(value), significantDigits, digits, exponent);
    QString s;
    // The exponent is taken after rounding, so at 15 digits 999999999999999.9 shows as "1E+15". At
    // the small end 0.00001 stays plain and 0.000001 becomes "1E-06".
    if (exponent >= significantDigits || exponent < -5) {
        s = digits.left(1);
        if (digits.size() > 1) s += u'.' + digits.mid(1);
        s += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        s += QString::number(std::abs(exponent)).rightJustified(2, u'0');
    } else {
        const Decimal d = placeDigits(digits, exponent + 1);
        s = d.whole.isEmpty() && !dropLeadingZero ? QStringLiteral("0") : d.whole;
        if (!d.fraction.isEmpty()) s += u'.' + d.fraction;
    }
    return negative ? u'-' + s : s;
}

bool isCurrency(const QVariant& value) { return value.metaType() == QMetaType::fromType<Currency>(); }

bool isText(const QVariant& value)
{
    const int id = value.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool isDateValue(const QVariant& value)
{
    const int id = value.typeId();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

QDateTime dateValueOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    // A time alone gets day zero of the serial dates, which generalDateText recognizes and leaves
    // out.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), value.toTime());
    default: return value.toDateTime();
    }
}

double roundHalfEven(double value)
{
    const int saved = std::fegetround();
    if (saved == FE_TONEAREST) return std::nearbyint(value);
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    // The rounding mode belongs to the whole thread, so it must be put back before returning.
    std::fesetround(saved);
    return r;
}

} // namespace vb::detail
