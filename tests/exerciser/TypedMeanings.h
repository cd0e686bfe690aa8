#pragma once
// What a typed text means in a desktop setting, by the random user's own rules, never by the program's
// reader: the run judges what was stored against this.
// - Numbers: an optional sign or enclosing parentheses, a currency sign, a percent sign on a rate; the setting's
//   decimal separator; its group separator only between groups of three digits ("3,5" is no number in en_US, and
//   3.5 in de_DE). A form that reads two ways means the setting's way ("24.000" is 24000 in de_DE); where it
//   reads no way in the setting but as the program shows numbers ("$1,234.56" in de_DE), it may mean that too.
//   An exponent ("1e3") may be taken for its value; anything else means nothing and must be refused.
// - Dates: three numbers in the setting's order of day and month ("05/04/2010" is 5 April in en_GB and 4 May
//   in en_US), a four-digit (or two-digit) year; also the ISO form and English month names. A day or month that
//   cannot be means nothing.
#include <QDate>
#include <QList>
#include <QString>

namespace exerciser {

// The desktop settings the random user runs in.
struct DeskSetting {
    QString name;        // "en_US", "en_GB", "de_DE"
    QChar decimal;
    QChar group;
    bool dayFirst;       // dates day, month, year
    QChar dateSeparator;
};
const DeskSetting& DeskSettingNamed(const QString& name);

// What the text may mean; a refusal (with its message) is always allowed. No value and not blank: nothing may be
// stored for it without a message.
struct Meaning {
    bool blank = false;        // an empty field (0 or Null, as the field keeps it)
    QList<double> numbers;     // in the field's own unit: a rate as its fraction
    QList<QDate> dates;
    bool nothing() const { return !blank && numbers.isEmpty() && dates.isEmpty(); }
    bool operator==(const Meaning& other) const
    {
        return blank == other.blank && numbers == other.numbers && dates == other.dates;
    }
};

// rate: the text is a percentage, stored as a fraction.
Meaning NumberMeaning(const QString& text, const DeskSetting& setting, bool rate);
Meaning DateMeaning(const QString& text, const DeskSetting& setting);

// Forms people type in one setting or another: the decimal comma, the group point, day-first dates, and their
// neighbours. isDate: for a date field, else for a number field.
struct LocaleForm {
    QString text;
    bool isDate;
};
const QList<LocaleForm>& LocaleForms();

} // namespace exerciser
