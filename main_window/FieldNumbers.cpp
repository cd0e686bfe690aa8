/*
 * Turns the text of an edit box into a typed value for a save, or refuses it with a message.
 * ReadFieldNumber first asks unchangedValue whether the box still shows the text remembered with
 * its stored value; if not, ParseFieldNumber reads the text. With a range given, inRange tests
 * either result, and refuseOrTake hands the value on or shows the refusal. The two paths share a
 * pair of properties on the box, which RememberShownValue and ForgetShownValue set and clear
 * together.
 */
#include "main_window/FieldNumbers.h"

#include "core/core.h"
#include "shell/modFormControls.h"

#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"
#include "platform/vb/VBError.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

QString money(double amount) { return vb::ShownNumber(vb::Format(amount, QStringLiteral("$#,##0.00;($#,##0.00)"))); }

} // namespace

const FieldNumberRange& MoneyRange()
{
    // The wording is built at the first call and kept for the rest of the run.
    static const FieldNumberRange range{-field_limits::MoneyLimit, field_limits::MoneyLimit, false,
                                        QStringLiteral("must be an amount from ") + money(-field_limits::MoneyLimit) +
                                            QStringLiteral(" to ") + money(field_limits::MoneyLimit) + QStringLiteral(".")};
    return range;
}

const FieldNumberRange& RateRange()
{
    // The bounds are fractions, as rates are stored: a typed 3.5 is tested as 0.035, and 1 stands
    // for 100%.
    static const FieldNumberRange range{0, 1, false, QStringLiteral("must be a rate from ") + vb::ShownNumber(QStringLiteral("0.00%")) +
                                            QStringLiteral(" to ") + vb::ShownNumber(QStringLiteral("100.00%")) + QStringLiteral(".")};
    return range;
}

const FieldNumberRange& UnitsRange()
{
    static const FieldNumberRange range{1, 32767, true, QStringLiteral("must be a whole number from 1 to ") + vb::ShownNumber(QStringLiteral("32,767")) +
                                            QStringLiteral(".")};
    return range;
}

const FieldNumberRange& UsefulYearsRange()
{
    // No more years than the field holds; none or fewer than one are refused by the save's own test.
    static const FieldNumberRange range{-32768, 999, true, QStringLiteral("must be a whole number of years from 1 to 999.")};
    return range;
}

FieldNumberRange YearNewRange(int studyYear)
{
    // Study year 2024 gives 1800 to 2029. The range depends on the argument, so it is returned by
    // value and not kept in a static.
    const int latest = studyYear + field_limits::YearsPlannedAhead;
    return {double(field_limits::EarliestYearNew), double(latest), true,
            QStringLiteral("must be a year from %1 to %2 (the study year %3 and a few years after it).")
                .arg(field_limits::EarliestYearNew)
                .arg(latest)
                .arg(studyYear)};
}

FieldNumberRange ReplacementCostRange(double inflationRate)
{
    // The factor by which a cost grows over the projection; negative inflation counts as 0, so the
    // factor is never below 1. At 3% it is 1.03^30, about 2.43, which leaves about 41% of
    // ProjectionLimit as the largest cost.
    const double growth = std::pow(1.0 + std::max(inflationRate, 0.0), field_limits::ProjectionYears);
    // Rounded down to a whole amount, because rounding up could let the grown cost pass the limit.
    const double high = std::floor(field_limits::ProjectionLimit / growth);
    // When inflation does not lower the limit, the general money range serves, whose wording says
    // nothing of inflation.
    if (high >= field_limits::MoneyLimit) return MoneyRange();
    return {-high, high, false,
            QStringLiteral("must be an amount from ") + money(-high) + QStringLiteral(" to ") + money(high) +
                QStringLiteral(": with the study's inflation of ") + vb::ShownNumber(vb::Format(inflationRate, QStringLiteral("#0.00%"))) +
                QStringLiteral(" a year, a larger cost grows beyond what the thirty years of the projection can carry.")};
}

FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind)
{
    const QString number = text.trimmed();
    // Text of blanks alone counts as empty. Each kind returns here, so the code below has at least
    // one character to read; the digit test for a year would otherwise accept an empty text.
    if (number.isEmpty()) {
        switch (kind) {
        case FieldNumberKind::Money: return {QVariant::fromValue(vb::Currency()), FieldNumberProblem::None};
        case FieldNumberKind::Rate: return {QVariant(0.0), FieldNumberProblem::None};
        case FieldNumberKind::Count: return {QVariant(0), FieldNumberProblem::None};
        case FieldNumberKind::Whole16:
        case FieldNumberKind::Number:
        case FieldNumberKind::Year: return {QVariant(), FieldNumberProblem::None};
        }
    }
    if (kind == FieldNumberKind::Year) {
        // Digits only: a date, a word or a fraction is no year, and must not be read as its leading number.
        const bool digits = number.size() <= 4 &&
                            std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits) return {QVariant(), FieldNumberProblem::NotAYear};
        // Four digits at most fit an int, so the conversion cannot fail. "0" passes here as the
        // year 0; only a range such as YearNewRange refuses it.
        return {QVariant(number.toInt()), FieldNumberProblem::None};
    }
    // The one reading of typed numbers: the desktop's separators, a currency sign, enclosing parentheses or a
    // sign for a negative value; "%" only after a rate.
    const std::optional<vb::TypedNumber> typed = vb::ReadTypedNumber(number);
    if (!typed || (typed->percent && kind != FieldNumberKind::Rate)) return {QVariant(), FieldNumberProblem::NotANumber};
    // The conversions report failure by raising VBError. Overflow and type mismatch become
    // problems the user can correct; other errors go on to the caller.
    try {
        const QVariant textValue(typed->plainText());
        switch (kind) {
        case FieldNumberKind::Money: return {QVariant::fromValue(vb::CCur(textValue)), FieldNumberProblem::None};
        case FieldNumberKind::Rate: {
            // The percent sign is optional and does not change the value: "3.5" and "3.5%" both
            // give 0.035.
            const double fraction = vb::CDbl(textValue) / 100.0;
            // Every rate column holds at least a single-precision value; CSng raises Overflow beyond it.
            (void)vb::CSng(fraction);
            return {QVariant(fraction), FieldNumberProblem::None};
        }
        case FieldNumberKind::Count: return {QVariant(int(vb::CLng(textValue))), FieldNumberProblem::None};
        case FieldNumberKind::Whole16: {
            // A fraction is refused, not rounded into another number.
            const double whole = vb::CDbl(textValue);
            // 12.5 stops here as NotWhole, while 40000 passes and makes CInt overflow, which is
            // reported as TooLarge.
            if (std::isfinite(whole) && whole != std::floor(whole)) return {QVariant(), FieldNumberProblem::NotWhole};
            return {QVariant(int(vb::CInt(textValue))), FieldNumberProblem::None};
        }
        case FieldNumberKind::Number: return {QVariant(vb::CDbl(textValue)), FieldNumberProblem::None};
        case FieldNumberKind::Year: break;
        }
    } catch (const vb::VBError& e) {
        if (e.number() == vb::errOverflow) return {QVariant(), FieldNumberProblem::TooLarge};
        if (e.number() == vb::errTypeMismatch) return {QVariant(), FieldNumberProblem::NotANumber};
        throw;
    }
    return {QVariant(), FieldNumberProblem::NotANumber};
}

namespace {
// Declared ahead because the overload below calls it before its definition; the unnamed namespaces
// of one source file are the same namespace.
FieldNumber inRange(FieldNumber read, const FieldNumberRange& range);
}

FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind, const FieldNumberRange& range)
{
    // A whole count is read without rounding first, so that 12.5 units is refused rather than stored as 12.
    const bool count = kind == FieldNumberKind::Count;
    FieldNumber read = ParseFieldNumber(text, count ? FieldNumberKind::Number : kind);
    if (read.problem != FieldNumberProblem::None) return read;
    // Read as a Number, an empty count is Null; it becomes 0 again before the range test, since
    // inRange lets a Null through. UnitsRange therefore refuses an empty field.
    if (count && vb::IsNull(read.value)) read.value = QVariant(0.0);
    read = inRange(read, range);
    // The cast cuts off fractions, so a range used with Count must have whole set and bounds that
    // fit an int. "1,200" arrives as 1200.0 and leaves as 1200.
    if (count && read.problem == FieldNumberProblem::None) read.value = QVariant(int(read.value.toDouble()));
    return read;
}

QString FieldNumberMessage(FieldNumberProblem problem, const QString& description, const QString& text,
                           const QString& rangeWording)
{
    const QString field = QStringLiteral("The value entered for '") + description + QStringLiteral("' (") + text.trimmed() +
                          QStringLiteral(")");
    switch (problem) {
    case FieldNumberProblem::None: return {};
    case FieldNumberProblem::NotANumber:
        return field + QStringLiteral(" is not a number.\r\nPlease enter a number, for example ") + vb::NumberExample() +
               QStringLiteral(".");
    case FieldNumberProblem::TooLarge:
        return field + QStringLiteral(" is too large for this field.\r\nPlease enter a smaller number.");
    case FieldNumberProblem::NotAYear:
        return field + QStringLiteral(" is not a year.\r\nPlease enter a year, for example 1995, or the years remaining.");
    case FieldNumberProblem::OutOfRange:
        // The wording completes the sentence begun in field, so it has to start with a verb, as in
        // "(0) must be a whole number from 1 to 32,767."
        return field + QLatin1Char(' ') + rangeWording;
    case FieldNumberProblem::NotWhole:
        return field + QStringLiteral(" is not a whole number.\r\nPlease enter a whole number, for example 12.");
    }
    return {};
}

namespace {

constexpr char kShownValue[] = "rsShownValue";

// The stored value in the kind's own type, as ParseFieldNumber gives a typed one; nothing when the box shows
// something else than the display put into it, or the stored value is no number of the kind.
std::optional<FieldNumber> unchangedValue(const QLineEdit* box, FieldNumberKind kind)
{
    const QVariant shown = box->property(ShownTextProperty);
    // The comparison is exact and untrimmed: one added space makes the text count as typed, while
    // retyping the same characters still counts as unchanged.
    if (!shown.isValid() || shown.toString() != box->text()) return std::nullopt;
    const QVariant stored = box->property(kShownValue);
    try {
        switch (kind) {
        case FieldNumberKind::Money: return FieldNumber{QVariant::fromValue(vb::CCur(stored)), FieldNumberProblem::None};
        case FieldNumberKind::Rate:
        // A stored rate is already a fraction, so it is not divided by 100 as a typed one is.
        case FieldNumberKind::Number: return FieldNumber{QVariant(vb::CDbl(stored)), FieldNumberProblem::None};
        case FieldNumberKind::Count:
        case FieldNumberKind::Whole16:
        case FieldNumberKind::Year: {
            const double whole = vb::CDbl(stored);
            // A stored fraction such as 12.5 is not rounded here; the caller then reads the shown
            // text instead.
            if (whole != std::floor(whole)) return std::nullopt;
            return FieldNumber{QVariant(int(vb::CLng(stored))), FieldNumberProblem::None};
        }
        }
    } catch (const vb::VBError&) {
        // A stored value out of the kind's reach is read from the text like a typed one.
    }
    return std::nullopt;
}

FieldNumber inRange(FieldNumber read, const FieldNumberRange& range)
{
    if (read.problem != FieldNumberProblem::None || vb::IsNull(read.value)) return read;
    // Money travels as vb::Currency inside the QVariant and is unwrapped by its own type before
    // the comparison.
    const double value = read.value.typeId() == qMetaTypeId<vb::Currency>() ? read.value.value<vb::Currency>().toDouble()
                                                                            : read.value.toDouble();
    // Both bounds are allowed values. A fraction in a whole range is reported as OutOfRange, not
    // NotWhole, so the range's wording must itself ask for a whole number.
    if (value < range.low || value > range.high || (range.whole && value != std::floor(value)))
        return {QVariant(), FieldNumberProblem::OutOfRange};
    return read;
}

std::optional<QVariant> refuseOrTake(QLineEdit* box, const FieldNumber& number, const QString& description,
                                     const QString& rangeWording)
{
    // An empty optional means refused; an optional holding a Null means an empty field was
    // accepted. Callers must keep the two apart.
    if (number.problem == FieldNumberProblem::None) return number.value;
    gstrMsgText = FieldNumberMessage(number.problem, description, box->text(), rangeWording);
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    // The focus moves only after the message is closed, and only to a box that is enabled and
    // visible.
    if (box->isEnabled() && box->isVisible()) box->setFocus();
    return std::nullopt;
}

} // namespace

void RememberShownValue(QLineEdit* box, const QVariant& stored)
{
    // Takes the text as it stands now, so the display must fill the box before calling this;
    // otherwise the old text would be tied to the new value.
    box->setProperty(ShownTextProperty, box->text());
    box->setProperty(kShownValue, stored);
}

void ForgetShownValue(QLineEdit* box)
{
    // An invalid QVariant removes a dynamic property, and unchangedValue then finds nothing
    // remembered.
    box->setProperty(ShownTextProperty, QVariant());
    box->setProperty(kShownValue, QVariant());
}

std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description)
{
    if (const std::optional<FieldNumber> kept = unchangedValue(box, kind)) return kept->value;
    // Without a range OutOfRange cannot arise, so the wording stays empty.
    return refuseOrTake(box, ParseFieldNumber(box->text(), kind), description, {});
}

std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description,
                                        const FieldNumberRange& range)
{
    // An unchanged stored value is kept exactly, but only within the range the save allows.
    if (const std::optional<FieldNumber> kept = unchangedValue(box, kind))
        return refuseOrTake(box, inRange(*kept, range), description, range.wording);
    return refuseOrTake(box, ParseFieldNumber(box->text(), kind, range), description, range.wording);
}
