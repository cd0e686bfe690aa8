#include "main_window/FieldFormats.h"

#include "core/CommonRoutines.h"
#include "main_window/FieldNumbers.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

#include <algorithm>
#include <cmath>

namespace main_window {

const QString MoneyFieldFormat = QStringLiteral("$#,##0.00;($#,##0.00)");
const QString PercentFieldFormat = QStringLiteral("#0.00%;-#0.00%");
const QString CountFieldFormat = QStringLiteral("#,##0;-#,##0");

namespace {

// The leading number as plain digits: no separators, a fraction keeps its point, E notation only where the
// general form needs it.
QString plainNumber(const QString& text)
{
    const double value = vb::Val(text);
    return std::isfinite(value) ? vb::CStr(value) : text;
}

// A number beyond the amounts a money field takes is shown as typed: its save is refused, naming the range.
bool inMoneyRange(const QVariant& number)
{
    try {
        return std::fabs(vb::CDbl(number)) <= field_limits::MoneyLimit;
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errOverflow) throw;
        return false;
    }
}

// A text that reads whole as a number (blanks around it aside); a text that only begins with one is none.
bool isNumber(const QString& text) { return !text.trimmed().isEmpty() && vb::IsNumeric(QVariant(text.trimmed())); }

} // namespace

QString FormatFieldText(FieldFormat format, const QString& text)
{
    try {
        switch (format) {
        case FieldFormat::Money:
            return vb::IsNumeric(text) && inMoneyRange(QVariant(text)) ? vb::Format(QVariant(text), MoneyFieldFormat) : text;
        case FieldFormat::Count:
            return vb::IsNumeric(text) ? vb::Format(QVariant(text), CountFieldFormat) : text;
        // Shown formatted only when the save reads the text as the same amount or rate: a text it would refuse
        // ("0%" in a money field, "100 percent") stays as typed for the save to name, never turned into a number.
        case FieldFormat::CleanedMoney: {
            const FieldNumber read = ParseFieldNumber(text, FieldNumberKind::Money);
            if (read.problem != FieldNumberProblem::None) return text;
            const QVariant amount(read.value.value<vb::Currency>().toDouble());
            return inMoneyRange(amount) ? vb::Format(amount, MoneyFieldFormat) : text;
        }
        case FieldFormat::Percent: {
            const FieldNumber read = ParseFieldNumber(text, FieldNumberKind::Rate);
            if (read.problem != FieldNumberProblem::None) return text;
            return vb::Format(read.value.toDouble(), PercentFieldFormat);
        }
        // What is no number, or no whole one, stays as typed: the save refuses it by the field's name.
        case FieldFormat::Whole: {
            if (text.trimmed().isEmpty()) return QStringLiteral("0");
            if (!isNumber(text)) return text;
            const double value = vb::CDbl(QVariant(text.trimmed()));
            return std::isfinite(value) && value == std::floor(value) ? vb::Format(value, QStringLiteral("#0")) : text;
        }
        case FieldFormat::PlainNumber:
            if (text.trimmed().isEmpty()) return plainNumber(text);
            return isNumber(text) ? plainNumber(text.trimmed()) : text;
        case FieldFormat::PlainNumberOrEmpty:
            if (text.trimmed().isEmpty()) return QString();
            if (!isNumber(text)) return text;
            return vb::Val(text.trimmed()) == 0.0 ? QString() : plainNumber(text.trimmed());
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
