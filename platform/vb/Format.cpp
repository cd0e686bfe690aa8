#include "platform/vb/Format.h"
#include "platform/vb/NumberText.h"
#include "platform/vb/VBError.h"

#include <QStringList>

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

} // namespace

QString Format(const QVariant& value, const QString& requested)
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
