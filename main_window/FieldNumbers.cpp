#include "main_window/FieldNumbers.h"

#include "core/core.h"

#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdint>

FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind)
{
    QString number = text.trimmed();
    if (kind == FieldNumberKind::Rate && number.endsWith(QLatin1Char('%'))) {
        number = number.chopped(1).trimmed();
        // A sign with no number before it is no rate: only an empty field means 0.
        if (number.isEmpty()) return {QVariant(), FieldNumberProblem::NotANumber};
    }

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
        return {QVariant(number.toInt()), FieldNumberProblem::None};
    }
    // The run time's own reading of number texts: currency sign, thousands separators, enclosing
    // parentheses or a sign for a negative value, one decimal point.
    if (!vb::IsNumeric(QVariant(number))) return {QVariant(), FieldNumberProblem::NotANumber};
    try {
        const QVariant textValue(number);
        switch (kind) {
        case FieldNumberKind::Money: return {QVariant::fromValue(vb::CCur(textValue)), FieldNumberProblem::None};
        case FieldNumberKind::Rate: {
            const double fraction = vb::CDbl(textValue) / 100.0;
            // Every rate column holds at least a single-precision value; CSng raises Overflow beyond it.
            (void)vb::CSng(fraction);
            return {QVariant(fraction), FieldNumberProblem::None};
        }
        case FieldNumberKind::Count: return {QVariant(int(vb::CLng(textValue))), FieldNumberProblem::None};
        case FieldNumberKind::Whole16: return {QVariant(int(vb::CInt(textValue))), FieldNumberProblem::None};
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

FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind, const FieldNumberRange& range)
{
    // A whole count is read without rounding first, so that 12.5 units is refused rather than stored as 12.
    const bool count = kind == FieldNumberKind::Count;
    FieldNumber read = ParseFieldNumber(text, count ? FieldNumberKind::Number : kind);
    if (read.problem != FieldNumberProblem::None) return read;
    if (count && vb::IsNull(read.value)) read.value = QVariant(0.0);
    if (vb::IsNull(read.value)) return read;
    const double value = read.value.typeId() == qMetaTypeId<vb::Currency>() ? read.value.value<vb::Currency>().toDouble()
                                                                            : read.value.toDouble();
    if (value < range.low || value > range.high || (range.whole && value != std::floor(value)))
        return {QVariant(), FieldNumberProblem::OutOfRange};
    if (count) read.value = QVariant(int(value));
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
        return field + QStringLiteral(" is not a number.\r\nPlease enter a number, for example 1250.00.");
    case FieldNumberProblem::TooLarge:
        return field + QStringLiteral(" is too large for this field.\r\nPlease enter a smaller number.");
    case FieldNumberProblem::NotAYear:
        return field + QStringLiteral(" is not a year.\r\nPlease enter a year, for example 1995, or the years remaining.");
    case FieldNumberProblem::OutOfRange:
        return field + QLatin1Char(' ') + rangeWording;
    }
    return {};
}

namespace {

std::optional<QVariant> refuseOrTake(QLineEdit* box, const FieldNumber& number, const QString& description,
                                     const QString& rangeWording)
{
    if (number.problem == FieldNumberProblem::None) return number.value;
    gstrMsgText = FieldNumberMessage(number.problem, description, box->text(), rangeWording);
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    if (box->isEnabled() && box->isVisible()) box->setFocus();
    return std::nullopt;
}

} // namespace

std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description)
{
    return refuseOrTake(box, ParseFieldNumber(box->text(), kind), description, {});
}

std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description,
                                        const FieldNumberRange& range)
{
    return refuseOrTake(box, ParseFieldNumber(box->text(), kind, range), description, range.wording);
}
