#include "platform/vb/Format.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/VBError.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <optional>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace vb {

using namespace detail;

namespace {

enum class PatternKind { Number, Date };

// The pattern a named format stands for; the pattern itself when it names none.
QString expandNamed(const QString& pattern)
{
    struct Named { const char* name; const char* pattern; };
    static const Named named[] = {
        {"currency", "$#,##0.00;($#,##0.00)"}, {"fixed", "0.00"},          {"standard", "#,##0.00"},
        {"percent", "0.00%"},                  {"general date", "c"},      {"long date", "dddddd"},
        {"medium date", "dd-mmm-yy"},          {"short date", "ddddd"},    {"long time", "ttttt"},
        {"medium time", "hh:nn AM/PM"},        {"short time", "hh:nn"},
    };
    const QString key = pattern.trimmed().toLower();
    for (const auto& n : named)
        if (key == QLatin1String(n.name)) return QString::fromLatin1(n.pattern);
    return pattern;
}

// Calls f(index, character) for every character outside quotes and after no backslash, and
// literal(text) for the quoted and escaped ones.
template <class Plain, class Literal>
void scanPattern(const QString& p, Plain plain, Literal literal)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == u'"') {
            const qsizetype end = p.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            literal(p.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (p[i] == u'\\') {
            if (i + 1 < p.size()) literal(QString(p[++i]));
        } else {
            i = plain(i, p[i]);
        }
    }
}

QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    scanPattern(
        pattern,
        [&](qsizetype i, QChar c) {
            if (c == u';') { sections << current; current.clear(); }
            else current += c;
            return i;
        },
        [&](const QString& text) { current += u'"' + text + u'"'; });
    sections << current;
    return sections;
}

PatternKind classify(const QString& pattern)
{
    bool digits = false, dateLetters = false;
    scanPattern(
        pattern,
        [&](qsizetype i, QChar c) {
            if (c == u'0' || c == u'#') digits = true;
            else if (QStringLiteral("dmyhnswqctDMYHNSWQCT").contains(c)) dateLetters = true;
            else if ((c == u'a' || c == u'A') && pattern.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0)
                dateLetters = true;
            return i;
        },
        [](const QString&) {});
    return digits || !dateLetters ? PatternKind::Number : PatternKind::Date;
}

QString grouped(const QString& whole)
{
    QString s;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) s += u',';
        s += whole[i];
    }
    return s;
}

QString formatNumberSection(const QString& section, const Decimal& magnitude)
{
    struct Token { enum Kind { Literal, IntDigit, FracDigit, Point } kind; QString text; };
    QList<Token> tokens;
    bool seenPoint = false, grouping = false, percent = false;
    int intPlaces = 0, fracPlaces = 0, firstIntZero = -1, lastFracZero = -1;
    scanPattern(
        section,
        [&](qsizetype i, QChar c) {
            if (c == u'0' || c == u'#') {
                if (seenPoint) {
                    if (c == u'0') lastFracZero = fracPlaces;
                    ++fracPlaces;
                    tokens.append(Token{Token::FracDigit, {}});
                } else {
                    if (c == u'0' && firstIntZero < 0) firstIntZero = intPlaces;
                    ++intPlaces;
                    tokens.append(Token{Token::IntDigit, {}});
                }
            } else if (c == u'.' && !seenPoint) {
                seenPoint = true;
                tokens.append(Token{Token::Point, {}});
            } else if (c == u',' && !seenPoint && intPlaces > 0) {
                grouping = true;
            } else {
                if (c == u'%') percent = true;
                tokens.append(Token{Token::Literal, QString(c)});
            }
            return i;
        },
        [&](const QString& text) { tokens.append(Token{Token::Literal, text}); });

    const Decimal d = roundedAwayFromZero(percent ? shifted(magnitude, 2) : magnitude, fracPlaces);
    QString whole = d.whole.rightJustified(firstIntZero < 0 ? 0 : intPlaces - firstIntZero, u'0');
    QString fraction = d.fraction.leftJustified(fracPlaces, u'0');
    while (fraction.size() > lastFracZero + 1 && fraction.endsWith(u'0')) fraction.chop(1);
    if (grouping) whole = grouped(whole);

    QString out;
    int intIndex = 0, fracIndex = 0;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            // Digits fill the places from the right; the leftmost place takes all that remain.
            const int fromRight = intPlaces - 1 - intIndex;
            if (grouping) {
                if (intIndex == 0) out += whole;
            } else if (intIndex == 0) {
                out += whole.left(std::max<qsizetype>(0, whole.size() - fromRight));
            } else if (const qsizetype at = whole.size() - 1 - fromRight; at >= 0) {
                out += whole[at];
            }
            ++intIndex;
            break;
        }
        case Token::FracDigit:
            if (fracIndex < fraction.size()) out += fraction[fracIndex];
            ++fracIndex;
            break;
        case Token::Point:
            if (intPlaces == 0) out += whole;
            out += u'.';
            break;
        }
    }
    return out;
}

QString formatNumber(const Decimal& magnitude, bool negative, const QStringList& sections)
{
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(sections[1], magnitude);
    if (!negative && magnitude.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(sections[2], magnitude);
    const QString s = formatNumberSection(sections[0], magnitude);
    return negative ? u'-' + s : s;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString formatDate(const QDateTime& value, const QString& section);

QString dateToken(const QDateTime& value, QChar letter, int count, bool minuteContext, bool twelveHour)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const int hour = twelveHour ? (t.hour() % 12 == 0 ? 12 : t.hour() % 12) : t.hour();
    switch (letter.toLower().unicode()) {
    case 'd':
        switch (count) {
        case 1: return QString::number(d.day());
        case 2: return twoDigits(d.day());
        case 3: return weekdayName(d.dayOfWeek() % 7 + 1, true);
        case 4: return weekdayName(d.dayOfWeek() % 7 + 1, false);
        case 5: return formatDate(value, QStringLiteral("m/d/yyyy"));
        default: return formatDate(value, QStringLiteral("dddd, mmmm d, yyyy"));
        }
    case 'm':
        if (minuteContext && count <= 2) return count == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
        switch (count) {
        case 1: return QString::number(d.month());
        case 2: return twoDigits(d.month());
        case 3: return monthName(d.month(), true);
        default: return monthName(d.month(), false);
        }
    case 'y':
        if (count == 1) return QString::number(d.dayOfYear());
        if (count < 4) return twoDigits(d.year() % 100);
        return QString::number(d.year()).rightJustified(4, u'0');
    case 'h': return count == 1 ? QString::number(hour) : twoDigits(hour);
    case 'n': return count == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
    case 's': return count == 1 ? QString::number(t.second()) : twoDigits(t.second());
    case 'q': return QString::number((d.month() - 1) / 3 + 1);
    case 'w': {
        if (count == 1) return QString::number(d.dayOfWeek() % 7 + 1);
        // Week 1 holds January 1; weeks begin on Sunday.
        const QDate jan1(d.year(), 1, 1);
        return QString::number((d.dayOfYear() - 1 + jan1.dayOfWeek() % 7) / 7 + 1);
    }
    case 't': return formatDate(value, QStringLiteral("h:nn:ss AM/PM"));
    case 'c': return generalDateText(value);
    default: return QString(count, letter);
    }
}

QString formatDate(const QDateTime& value, const QString& section)
{
    struct Token { QChar letter; int count = 0; QString text; };   // letter 0: literal text
    QList<Token> tokens;
    bool twelveHour = false;
    const bool morning = value.time().hour() < 12;
    scanPattern(
        section,
        [&](qsizetype i, QChar c) {
            const QString rest = section.mid(i);
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                twelveHour = true;
                const QString s = morning ? QStringLiteral("AM") : QStringLiteral("PM");
                tokens.append(Token{QChar(), 0, c.isUpper() ? s : s.toLower()});
                return i + 4;
            }
            if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                twelveHour = true;
                tokens.append(Token{QChar(), 0, morning ? QStringLiteral("AM") : QStringLiteral("PM")});
                return i + 3;
            }
            if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                twelveHour = true;
                const QString s = morning ? QStringLiteral("A") : QStringLiteral("P");
                tokens.append(Token{QChar(), 0, c.isUpper() ? s : s.toLower()});
                return i + 2;
            }
            const QChar lower = c.toLower();
            if (QStringLiteral("dmyhnswqc").contains(lower) || (lower == u't' && rest.startsWith(u"ttttt", Qt::CaseInsensitive))) {
                qsizetype j = i + 1;
                while (j < section.size() && section[j].toLower() == lower) ++j;
                tokens.append(Token{c, int(j - i), {}});
                return j - 1;
            }
            tokens.append(Token{QChar(), 0, QString(c)});
            return i;
        },
        [&](const QString& text) { tokens.append(Token{QChar(), 0, text}); });

    QString out;
    QChar previousLetter;
    for (const Token& t : tokens) {
        if (t.letter.isNull()) { out += t.text; continue; }
        out += dateToken(value, t.letter, t.count, previousLetter == u'h', twelveHour);
        previousLetter = t.letter.toLower();
    }
    return out;
}

// Decimal digits and sign of a plain number or money value.
bool numberDigits(const QVariant& value, Decimal& magnitude, bool& negative)
{
    if (isCurrency(value)) {
        const std::int64_t t = value.value<Currency>().ticks();
        negative = t < 0;
        magnitude = decimalOfTicks(negative ? std::uint64_t(0) - std::uint64_t(t) : std::uint64_t(t));
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double v = value.toDouble();
        negative = v < 0;
        magnitude = decimalOf(v, 15);
        return true;
    }
    case QMetaType::Float: {
        const float v = value.toFloat();
        negative = v < 0;
        magnitude = decimalOf(double(v), 7);
        return true;
    }
    case QMetaType::ULong: case QMetaType::ULongLong:
        negative = false;
        magnitude = decimalOfInteger(value.toULongLong());
        return true;
    default:
        break;
    }
    if (!IsNumeric(value)) return false;
    const std::int64_t v = value.typeId() == QMetaType::Bool ? (value.toBool() ? -1 : 0) : value.toLongLong();
    negative = v < 0;
    magnitude = decimalOfInteger(negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v));
    return true;
}

QString formatSerial(double serial, PatternKind kind, const QStringList& sections, const QString& pattern)
{
    if (kind == PatternKind::Date) return formatDate(SerialToDate(serial), pattern);
    return formatNumber(decimalOf(serial, 15), serial < 0, sections);
}

// Fast path. Reports format the same few numeric patterns for every row; such a pattern is read once
// into its plain shape (literal text, the digits with or without separators, a fixed number of decimals,
// literal text) and a number then goes straight from its decimal digits into the text. It gives exactly
// what the general path below gives; anything it does not cover goes there.

// A magnitude as decimal digits d1..dn standing for 0.d1d2...dn x 10^point; no leading or trailing zero
// digit, zero has none.
struct Digits {
    char d[32]; // at most 20 (a whole number) and a carry; zeros beyond them are implied by `point`
    int n = 0;
    int point = 0;

    void setInteger(std::uint64_t v, int scale)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        n = int(r.ptr - buf);
        std::copy(buf, r.ptr, d);
        point = n - scale;
        trim();
    }
    void trim()
    {
        while (n > 0 && d[n - 1] == '0') --n;
        if (n == 0) point = 0;
    }
    // Half away from zero to that many fraction digits.
    void round(int places)
    {
        const int keep = point + places;
        if (n <= keep) return;
        if (keep < 0) { n = 0; point = 0; return; }
        const bool up = d[keep] >= '5';
        n = keep;
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && d[i] == '9'; --i) d[i] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                std::memmove(d + 1, d, size_t(n));
                d[0] = '1';
                ++n;
                ++point;
            }
        }
        trim();
    }
};

// A double's 15 significant digits, as the general path reads them (correctly rounded; an exact tie
// rounds up there, so a value that sits on one is left to the general path).
bool doubleDigits(double magnitude, Digits& out)
{
    if (!std::isfinite(magnitude)) return false;
    if (magnitude == 0.0) { out.n = 0; out.point = 0; return true; }
    // Amounts are mostly the nearest double to a number of four decimals. When k / 10^4 comes back as this
    // very double and k has at most 15 digits, k is its 15-digit decimal: the 15-digit numbers lie more than
    // two units of the last binary place apart, so no other one is as near.
    if (magnitude < 1e11) {
        const double k = std::nearbyint(magnitude * 1e4);
        if (k < 1e15 && k / 1e4 == magnitude) {
            out.setInteger(std::uint64_t(k), 4);
            return true;
        }
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 15);
    if (r.ec != std::errc()) return false;
    // d.ddddddddddddddde+XX: 16 digits, so the 15th is rounded from one more digit than it keeps. A 16th
    // digit of 5 may be a rounded neighbour of the tie: those go the general way.
    const char* p = buf;
    char digits[16];
    int k = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[k++] = *p;
    if (k != 16 || p == r.ptr || digits[15] == '5') return false;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
    out.n = 15;
    std::copy(digits, digits + 15, out.d);
    out.point = exponent + 1;
    if (digits[15] > '5') {
        int i = 14;
        for (; i >= 0 && out.d[i] == '9'; --i) out.d[i] = '0';
        if (i >= 0) {
            ++out.d[i];
        } else {
            out.d[0] = '1';
            ++out.point;
        }
    }
    out.trim();
    return true;
}

// Digits and sign of a value the fast path takes: money, double and the plain whole-number types.
bool fastDigits(const QVariant& value, Digits& out, bool& negative)
{
    if (isCurrency(value)) {
        const std::int64_t t = value.value<Currency>().ticks();
        negative = t < 0;
        out.setInteger(negative ? std::uint64_t(0) - std::uint64_t(t) : std::uint64_t(t), 4);
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double v = *static_cast<const double*>(value.constData());
        negative = v < 0;
        return doubleDigits(std::fabs(v), out);
    }
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: {
        const std::int64_t v = value.toLongLong();
        negative = v < 0;
        out.setInteger(negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v), 0);
        return true;
    }
    default:
        return false;
    }
}

// One section of a numeric pattern in its plain shape: prefix, whole digits, point and decimals, suffix.
struct PlainSection {
    QString prefix, suffix;
    int minWhole = 0;    // whole digits shown at least ("0" places from the first one on)
    bool grouping = false;
    bool point = false;
    int places = 0;      // decimals rounded to
    int minPlaces = 0;   // decimals shown at least (up to the last "0")
    bool percent = false;
};

// The plain shape of a section, read as the general path reads it; false when it has another shape
// (digits among literal text, decimals without whole digits, ...).
bool plainSection(const QString& section, PlainSection& out)
{
    enum Stage { Prefix, Whole, Fraction, Suffix } stage = Prefix;
    bool seenPoint = false, shapeOk = true;
    int intPlaces = 0, firstIntZero = -1, lastFracZero = -1;
    auto literal = [&](const QString& text) {
        if (stage == Prefix) out.prefix += text;
        else { stage = Suffix; out.suffix += text; }
    };
    scanPattern(
        section,
        [&](qsizetype i, QChar c) {
            if (c == u'0' || c == u'#') {
                if (seenPoint) {
                    if (stage != Fraction) shapeOk = false;
                    if (c == u'0') lastFracZero = out.places;
                    ++out.places;
                } else {
                    if (stage != Prefix && stage != Whole) shapeOk = false;
                    stage = Whole;
                    if (c == u'0' && firstIntZero < 0) firstIntZero = intPlaces;
                    ++intPlaces;
                }
            } else if (c == u'.' && !seenPoint) {
                if (stage != Whole) shapeOk = false;
                seenPoint = true;
                out.point = true;
                stage = Fraction;
            } else if (c == u',' && !seenPoint && intPlaces > 0) {
                out.grouping = true;
            } else {
                if (c == u'%') out.percent = true;
                literal(QString(c));
            }
            return i;
        },
        literal);
    out.minWhole = firstIntZero < 0 ? 0 : intPlaces - firstIntZero;
    out.minPlaces = lastFracZero + 1;
    return shapeOk && intPlaces > 0;
}

// A pattern as the fast path keeps it: up to three plain sections (positive; negative; zero).
// A date pattern read once into its parts, as formatDate reads it for every value.
struct DatePart {
    enum Kind { Literal, Letters, AmPm, AmPmUpper, AP } kind = Literal;
    QChar letter;      // Letters: the letter as written, `count` times
    int count = 0;
    bool upper = false; // AmPm, AP: as written
    QString text;      // Literal
};

std::vector<DatePart> dateParts(const QString& section, bool& twelveHour)
{
    std::vector<DatePart> parts;
    scanPattern(
        section,
        [&](qsizetype i, QChar c) {
            const QStringView rest = QStringView(section).mid(i);
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                twelveHour = true;
                parts.push_back({DatePart::AmPm, {}, 0, c.isUpper(), {}});
                return i + 4;
            }
            if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                twelveHour = true;
                parts.push_back({DatePart::AmPmUpper, {}, 0, true, {}});
                return i + 3;
            }
            if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                twelveHour = true;
                parts.push_back({DatePart::AP, {}, 0, c.isUpper(), {}});
                return i + 2;
            }
            const QChar lower = c.toLower();
            if (QStringLiteral("dmyhnswqc").contains(lower) || (lower == u't' && rest.startsWith(u"ttttt", Qt::CaseInsensitive))) {
                qsizetype j = i + 1;
                while (j < section.size() && section[j].toLower() == lower) ++j;
                parts.push_back({DatePart::Letters, c, int(j - i), false, {}});
                return j - 1;
            }
            parts.push_back({DatePart::Literal, {}, 0, false, QString(c)});
            return i;
        },
        [&](const QString& text) { parts.push_back({DatePart::Literal, {}, 0, false, text}); });
    return parts;
}

QString formatDateParts(const QDateTime& value, const std::vector<DatePart>& parts, bool twelveHour)
{
    const bool morning = value.time().hour() < 12;
    QString out;
    QChar previousLetter;
    for (const DatePart& p : parts) {
        switch (p.kind) {
        case DatePart::Literal: out += p.text; break;
        case DatePart::AmPm: out += morning ? (p.upper ? u"AM" : u"am") : (p.upper ? u"PM" : u"pm"); break;
        case DatePart::AmPmUpper: out += morning ? u"AM" : u"PM"; break;
        case DatePart::AP: out += morning ? (p.upper ? u"A" : u"a") : (p.upper ? u"P" : u"p"); break;
        case DatePart::Letters:
            out += dateToken(value, p.letter, p.count, previousLetter == u'h', twelveHour);
            previousLetter = p.letter.toLower();
            break;
        }
    }
    return out;
}

struct FastPattern {
    QString requested;
    bool usable = false;
    PlainSection sections[3];
    int count = 0;
    bool hasNegative = false, hasZero = false;
    // A date pattern: its parts, for date values.
    bool isDate = false;
    std::vector<DatePart> dateParts;
    bool twelveHour = false;
};

std::shared_ptr<const FastPattern> compileFast(const QString& requested)
{
    auto f = std::make_shared<FastPattern>();
    f->requested = requested;
    if (requested.trimmed().compare(u"general number", Qt::CaseInsensitive) == 0) return f;
    const QString pattern = expandNamed(requested);
    if (classify(pattern) == PatternKind::Date) {
        f->isDate = true;
        f->dateParts = dateParts(pattern, f->twelveHour);
        return f;
    }
    const QStringList sections = splitSections(pattern);
    f->count = int(std::min<qsizetype>(3, sections.size()));
    f->hasNegative = sections.size() >= 2 && !sections[1].isEmpty();
    f->hasZero = sections.size() >= 3 && !sections[2].isEmpty();
    for (int k = 0; k < f->count; ++k) {
        if (k > 0 && sections[k].isEmpty()) continue;
        if (!plainSection(sections[k], f->sections[k])) return f;
    }
    f->usable = true;
    return f;
}

// The patterns seen lately, per thread; a report uses a handful.
const FastPattern& fastPattern(const QString& requested)
{
    thread_local std::vector<std::shared_ptr<const FastPattern>> seen;
    for (const auto& f : seen)
        if (f->requested == requested) return *f;
    if (seen.size() >= 64) seen.erase(seen.begin());
    seen.push_back(compileFast(requested));
    return *seen.back();
}

QString formatPlain(const PlainSection& s, Digits& m, bool minus)
{
    if (s.percent && m.n > 0) m.point += 2;
    m.round(s.places);
    const int whole = std::max(0, m.point);
    const int shownWhole = std::max(whole, s.minWhole);
    const int separators = s.grouping && shownWhole > 3 ? (shownWhole - 1) / 3 : 0;
    const int fraction = std::max(0, m.n - m.point);
    const int shownFraction = std::max(fraction, s.minPlaces);
    const qsizetype size = (minus ? 1 : 0) + s.prefix.size() + shownWhole + separators + (s.point ? 1 + shownFraction : 0)
        + s.suffix.size();
    QString out(size, Qt::Uninitialized);
    QChar* o = out.data();
    if (minus) *o++ = u'-';
    o = std::copy(s.prefix.cbegin(), s.prefix.cend(), o);
    for (int i = 0; i < shownWhole; ++i) {
        if (i > 0 && separators && (shownWhole - i) % 3 == 0) *o++ = u',';
        // Digit i of the shown whole part: padding zeros, then the digits, then zeros to the point.
        const int at = i - (shownWhole - whole);
        *o++ = QChar(at < 0 || at >= m.n ? u'0' : char16_t(m.d[at]));
    }
    if (s.point) {
        *o++ = u'.';
        for (int i = 0; i < shownFraction; ++i) {
            const int at = m.point + i;
            *o++ = QChar(i >= fraction || at < 0 ? u'0' : char16_t(m.d[at]));
        }
    }
    std::copy(s.suffix.cbegin(), s.suffix.cend(), o);
    return out;
}

// The fast path's text, or nothing when the value or pattern is not of its kind.
std::optional<QString> formatFast(const QVariant& value, const QString& requested)
{
    const FastPattern& f = fastPattern(requested);
    if (f.isDate && isDateValue(value)) {
        // The parts read the date and the time many times: from a copy in UTC, which needs no time-zone
        // look-up for each, holding the same date and time of day.
        const QDateTime local = dateValueOf(value);
        return formatDateParts(QDateTime(local.date(), local.time(), Qt::UTC), f.dateParts, f.twelveHour);
    }
    if (!f.usable) return std::nullopt;
    Digits m;
    bool negative = false;
    if (!fastDigits(value, m, negative)) return std::nullopt;
    if (negative && f.hasNegative) return formatPlain(f.sections[1], m, false);
    if (!negative && m.n == 0 && f.hasZero) return formatPlain(f.sections[2], m, false);
    return formatPlain(f.sections[0], m, negative);
}

} // namespace

QString Format(const QVariant& value, const QString& requested)
{
    if (IsNull(value)) return {};
    if (requested.isEmpty()) return CStr(value);
    if (auto fast = formatFast(value, requested)) return *std::move(fast);
    return detail::formatGeneral(value, requested);
}

QString detail::formatGeneral(const QVariant& value, const QString& requested)
{
    if (IsNull(value)) return {};
    if (requested.isEmpty()) return CStr(value);
    if (requested.trimmed().compare(u"general number", Qt::CaseInsensitive) == 0)
        return IsNumeric(value) && isText(value) ? generalText(CDbl(value), 15) : CStr(value);
    const QString pattern = expandNamed(requested);
    const PatternKind kind = classify(pattern);
    const QStringList sections = splitSections(pattern);

    if (isText(value)) {
        const QString text = value.toString();
        if (const auto number = parseNumericText(text)) {
            const double v = number->toDouble();
            if (kind == PatternKind::Date) {
                if (!(v >= -657434.0 && v < 2958466.0)) return text;
                return formatDate(SerialToDate(v), pattern);
            }
            const Decimal magnitude = number->hasExponent ? decimalOf(v, 15) : number->magnitude();
            return formatNumber(magnitude, number->negative && !magnitude.isZero(), sections);
        }
        if (const auto date = parseDateText(text)) {
            if (kind == PatternKind::Date) return formatDate(*date, pattern);
            return formatSerial(DateToSerial(*date), kind, sections, pattern);
        }
        return text;
    }
    if (isDateValue(value)) {
        const QDateTime date = dateValueOf(value);
        if (kind == PatternKind::Date) return formatDate(date, pattern);
        return formatSerial(DateToSerial(date), kind, sections, pattern);
    }
    Decimal magnitude;
    bool negative = false;
    if (!numberDigits(value, magnitude, negative)) return value.toString();
    if (kind == PatternKind::Date) return formatDate(SerialToDate(CDbl(value)), pattern);
    return formatNumber(magnitude, negative, sections);
}

} // namespace vb
