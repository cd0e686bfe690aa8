/*
 * Turns a typed text into the set of values it may stand for under one desktop setting, as a
 * yardstick for judging what was stored. NumberMeaning strips percent, parentheses, sign and
 * currency in that order, then hands the bare digits to readDigits, first with the setting's
 * separators and then with those of en_US. DateMeaning tries numeric, ISO and English month-name
 * forms in turn and passes each candidate through a validity check. Both return an empty,
 * non-blank Meaning for text they cannot read. The setting and form tables are static and built on
 * first use, so references to them stay valid.
 */
#include "TypedMeanings.h"

#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace exerciser {

// An unknown name gets the first entry, en_US, so a misspelt setting is read as en_US without an
// error.
const DeskSetting& DeskSettingNamed(const QString& name)
{
    static const QList<DeskSetting> settings = {
        {QStringLiteral("en_US"), u'.', u',', false, u'/'},
        {QStringLiteral("en_GB"), u'.', u',', true, u'/'},
        {QStringLiteral("de_DE"), u',', u'.', true, u'.'},
    };
    for (const DeskSetting& s : settings)
        if (s.name == name) return s;
    return settings.first();
}

namespace {

// True for an empty text, so callers that need at least one digit check for emptiness themselves.
// Only 0 to 9 pass, not the digits of other scripts.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Digits with the decimal separator and the group separator between groups of three (spaces too where
// spaceGroups); nothing when the text is not of that form.
std::optional<double> readDigits(const QString& body, QChar decimal, QChar group, bool spaceGroups)
{
    const qsizetype point = body.indexOf(decimal);
    // A second decimal separator refuses the text: "12.345.678,9" fails here in en_US.
    if (point >= 0 && body.indexOf(decimal, point + 1) >= 0) return std::nullopt;
    const QString whole = point >= 0 ? body.left(point) : body;
    const QString fraction = point >= 0 ? body.mid(point + 1) : QString();
    // A group separator after the decimal one is refused here: "1.234,56" in en_US leaves the
    // fraction "234,56".
    if (!allDigits(fraction)) return std::nullopt;
    QString digits;
    const auto isGroup = [&](QChar c) { return c == group || (spaceGroups && (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F))); };
    bool grouped = false;
    for (QChar c : whole) grouped = grouped || isGroup(c);
    if (grouped) {
        // The first group one to three digits, every other exactly three.
        QStringList groups;
        QString current;
        for (QChar c : whole) {
            if (isGroup(c)) {
                groups << current;
                current.clear();
            } else {
                current += c;
            }
        }
        groups << current;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QString& g = groups[i];
            // An empty group comes from a leading, trailing or doubled separator. "1,234,56" in
            // en_US splits into 1, 234 and 56, and the two-digit last group refuses it.
            if (!allDigits(g) || g.isEmpty() || (i == 0 ? g.size() > 3 : g.size() != 3)) return std::nullopt;
            digits += g;
        }
    } else {
        if (!allDigits(whole)) return std::nullopt;
        digits = whole;
    }
    // A separator alone is no number, while ".5" and "5." each have digits on one side and pass.
    if (digits.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (digits.isEmpty() && point < 0) return std::nullopt;
    bool ok = false;
    const double value = (digits.isEmpty() ? QStringLiteral("0") : digits).append(u'.').append(fraction.isEmpty() ? QStringLiteral("0") : fraction).toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

Meaning NumberMeaning(const QString& typed, const DeskSetting& setting, bool rate)
{
    Meaning m;
    // Full-width digits mean what their plain forms do.
    QString t = typed.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty()) {
        m.blank = true;
        return m;
    }
    // The percent sign is optional on a rate: "3.5" and "3.5%" both give 0.035. A lone "%" returns
    // neither blank nor a number. Where rate is false the sign stays in the text and readDigits
    // refuses it.
    if (rate) {
        if (t.endsWith(u'%')) t = t.chopped(1).trimmed();
        else if (t.startsWith(u'%')) t = t.mid(1).trimmed();
        if (t.isEmpty()) return m;
    }
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // Run before and after the currency sign is taken off, so "-$5" and "$-5.00" both read as
    // negative. Only one mark of negation is taken: in "(-5)" or "--5" a minus remains and the
    // text is refused.
    const auto takeSign = [&] {
        if (!negative && t.startsWith(u'-')) {
            negative = true;
            t = t.mid(1).trimmed();
        }
    };
    takeSign();
    if (t.startsWith(u'$')) t = t.mid(1).trimmed();
    else if (t.endsWith(u'$')) t = t.chopped(1).trimmed();
    takeSign();
    if (t.isEmpty()) return m;
    const double sign = negative ? -1.0 : 1.0;
    const double unit = rate ? 0.01 : 1.0;
    // The mantissa takes a point in every setting, so "1.5e3" is 1500 in de_DE too. Tested ahead
    // of readDigits, which refuses the letter e.
    static const QRegularExpression exponent(QStringLiteral("^[0-9]*\\.?[0-9]+[eE][-+]?[0-9]+$"));
    if (exponent.match(t).hasMatch()) {
        m.numbers << sign * t.toDouble() * unit;
        return m;
    }
    const DeskSetting& shown = DeskSettingNamed(QStringLiteral("en_US"));
    const bool spaces = setting.decimal == u',';
    // The setting's reading wins and the en_US one is tried only when it fails, so there is at
    // most one number. In de_DE "24.000" gives 24000 and never 24, but "1234.56" has a first group
    // of four digits, fails, and is then read as 1234.56.
    if (const auto v = readDigits(t, setting.decimal, setting.group, spaces)) m.numbers << sign * *v * unit;
    else if (const auto w = readDigits(t, shown.decimal, shown.group, false)) m.numbers << sign * *w * unit;
    return m;
}

Meaning DateMeaning(const QString& typed, const DeskSetting& setting)
{
    Meaning m;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        m.blank = true;
        return m;
    }
    // Drops impossible days such as 2/30, and repeats: "May 5, 2010" fits both the short and the
    // long month format but is listed once.
    const auto add = [&](int y, int month, int day) {
        const QDate d(y, month, day);
        if (d.isValid() && !m.dates.contains(d)) m.dates << d;
    };
    // The back-reference demands the same separator twice, so "12/31-2012" does not match.
    static const QRegularExpression numeric(QStringLiteral("^([0-9]{1,4})([/.-])([0-9]{1,2})\\2([0-9]{1,4})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T[0-9:.]*$"));
    if (const auto n = numeric.match(t); n.hasMatch()) {
        const QString first = n.captured(1), last = n.captured(4);
        const int a = first.toInt(), b = n.captured(3).toInt(), c = last.toInt();
        // Year first is read only with hyphens, whatever the setting's order; "2012/12/31" means
        // nothing.
        if (first.size() == 4) {
            if (n.captured(2) == QLatin1String("-")) add(a, b, c);
            return m;
        }
        if (first.size() > 2 || (last.size() != 4 && last.size() != 2)) return m;
        const int day = setting.dayFirst ? a : b;
        const int month = setting.dayFirst ? b : a;
        if (last.size() == 4) {
            add(c, month, day);
        } else {
            // Both centuries are kept, 20xx first. In en_US "02/29/00" leaves only 2000, since
            // 1900 was no leap year.
            add(2000 + c, month, day);
            add(1900 + c, month, day);
        }
        return m;
    }
    // The time part is matched but ignored: "2012-12-31T00:00:00" means that day.
    if (const auto i = iso.match(t); i.hasMatch()) {
        add(i.captured(1).toInt(), i.captured(2).toInt(), i.captured(3).toInt());
        return m;
    }
    // Month names are read in English under every setting, so the setting has no say from here on.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const char* format : {"MMM d, yyyy", "MMMM d, yyyy", "d MMM yyyy", "d MMMM yyyy"}) {
        const QDate d = english.toDate(t, QLatin1String(format));
        if (d.isValid()) add(d.year(), d.month(), d.day());
    }
    return m;
}

// Many of the forms are valid in more than one setting with different values: "7,250" is 7250 in
// en_US and 7.25 in de_DE.
const QList<LocaleForm>& LocaleForms()
{
    static const QList<LocaleForm> forms = [] {
        QList<LocaleForm> f;
        for (const char* t : {"3,5", "250,00", "24.000", "18.000", "125000,50", "1.234,56", "1 234,56", "0,5",
                              "2,75%", "12,5 %", "$1,25", "1.000.000", "1.000,5", "10,000.5", "7,250", "7.250",
                              "-1.250,00", "(1.250,00)", "1,234,56", "12.345.678,9", "999,999"})
            f.append({QString::fromUtf8(t), false});
        for (const char* t : {"05/04/2010", "5/4/2010", "13/04/2010", "04/13/2010", "05.04.2010", "31.12.2012",
                              "30/06/2013", "06/30/2013", "1.7.2012", "31/12/2012", "12/31/2012"})
            f.append({QString::fromUtf8(t), true});
        return f;
    }();
    return forms;
}

} // namespace exerciser
