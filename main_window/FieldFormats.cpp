#include "main_window/FieldFormats.h"

#include "core/CommonRoutines.h"
#include "main_window/FieldNumbers.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"
#include "platform/vb/VBError.h"

#include <cmath>
#include <optional>

namespace main_window {

const QString MoneyFieldFormat = QStringLiteral("$#,##0.00;($#,##0.00)");
const QString PercentFieldFormat = QStringLiteral("#0.00%;-#0.00%");
const QString CountFieldFormat = QStringLiteral("#,##0;-#,##0");

namespace {

// The number a text reads as (the one reading of typed numbers), or nothing; no "%" outside a rate.
std::optional<double> typedNumber(const QString& text)
{
    const std::optional<vb::TypedNumber> read = vb::ReadTypedNumber(text);
    if (!read || read->percent) return std::nullopt;
    return vb::CDbl(QVariant(read->plainText()));
}

// A number as plain digits in the desktop's decimal separator: no group separators, a fraction keeps its
// point, E notation only where the general form needs it.
QString plainNumber(double value) { return std::isfinite(value) ? vb::ShownNumber(vb::CStr(value)) : QString(); }

// A number beyond the amounts a money field takes is shown as typed: its save is refused, naming the range.
bool inMoneyRange(double number) { return std::fabs(number) <= field_limits::MoneyLimit; }

} // namespace

QString FormatFieldText(FieldFormat format, const QString& text)
{
    try {
        switch (format) {
        // What is shown reads back through the same reader as the value it shows, in the desktop's separators.
        case FieldFormat::Money: {
            const std::optional<double> amount = typedNumber(text);
            if (!amount || !inMoneyRange(*amount)) return text;
            const FieldNumber read = ParseFieldNumber(text, FieldNumberKind::Money);
            if (read.problem != FieldNumberProblem::None) return text;
            return vb::ShownNumber(vb::Format(QVariant::fromValue(read.value.value<vb::Currency>()), MoneyFieldFormat));
        }
        case FieldFormat::Count: {
            const std::optional<double> count = typedNumber(text);
            return count ? vb::ShownNumber(vb::Format(*count, CountFieldFormat)) : text;
        }
        // Shown formatted only when the save reads the text as the same amount or rate: a text it would refuse
        // ("0%" in a money field, "100 percent") stays as typed for the save to name, never turned into a number.
        case FieldFormat::CleanedMoney: {
            const FieldNumber read = ParseFieldNumber(text, FieldNumberKind::Money);
            if (read.problem != FieldNumberProblem::None) return text;
            const vb::Currency amount = read.value.value<vb::Currency>();
            return inMoneyRange(amount.toDouble()) ? vb::ShownNumber(vb::Format(QVariant::fromValue(amount), MoneyFieldFormat))
                                                   : text;
        }
        case FieldFormat::Percent: {
            const FieldNumber read = ParseFieldNumber(text, FieldNumberKind::Rate);
            if (read.problem != FieldNumberProblem::None) return text;
            return vb::ShownNumber(vb::Format(read.value.toDouble(), PercentFieldFormat));
        }
        // What is no number, or no whole one, stays as typed: the save refuses it by the field's name.
        case FieldFormat::Whole: {
            if (text.trimmed().isEmpty()) return QStringLiteral("0");
            const std::optional<double> value = typedNumber(text);
            if (!value) return text;
            return std::isfinite(*value) && *value == std::floor(*value) ? vb::Format(*value, QStringLiteral("#0")) : text;
        }
        case FieldFormat::PlainNumber: {
            if (text.trimmed().isEmpty()) return QStringLiteral("0");
            const std::optional<double> value = typedNumber(text);
            return value && std::isfinite(*value) ? plainNumber(*value) : text;
        }
        case FieldFormat::PlainNumberOrEmpty: {
            if (text.trimmed().isEmpty()) return QString();
            const std::optional<double> value = typedNumber(text);
            if (!value || !std::isfinite(*value)) return text;
            return *value == 0.0 ? QString() : plainNumber(*value);
        }
        case FieldFormat::Date: {
            // A text that is no date stays for the user to mend (the status bar says so); the save refuses it.
            QVariant value(text);
            const QVariant date = ValidateDate(value);
            if (!vb::IsNull(date)) return vb::CStr(date);
            return text.trimmed().isEmpty() ? QString() : text;
        }
        }
    } catch (const vb::VBError&) {
        // A number beyond what the format can show: the text stays as typed.
    }
    return text;
}

bool LeadingInt16(const QString& text, std::int16_t& value) { return ToInt16(vb::Val(text), value); }

bool ToInt16(double number, std::int16_t& value)
{
    if (!std::isfinite(number) || std::nearbyint(number) < -32768.0 || std::nearbyint(number) > 32767.0) return false;
    value = vb::CInt(number);
    return true;
}

} // namespace main_window
