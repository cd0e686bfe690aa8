#include "main_window/FieldFormats.h"

#include "core/CommonRoutines.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

#include <algorithm>
#include <cmath>

namespace main_window {

const QString MoneyFieldFormat = QStringLiteral("$#,##0.00;($#,##0.00)");
const QString PercentFieldFormat = QStringLiteral("#0.00%;-#0.00%");
const QString CountFieldFormat = QStringLiteral("#,##0;-#,##0");

namespace {

bool hasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// The leading number as plain digits: no separators, a fraction keeps its point, E notation only where the
// general form needs it.
QString plainNumber(const QString& text)
{
    const double value = vb::Val(text);
    return std::isfinite(value) ? vb::CStr(value) : text;
}

// A number beyond the money range is shown as typed: its save is refused as too large for the field.
bool inMoneyRange(const QVariant& number)
{
    try {
        (void)vb::CCur(number);
        return true;
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errOverflow) throw;
        return false;
    }
}

} // namespace

QString FormatFieldText(FieldFormat format, const QString& text)
{
    try {
        switch (format) {
        case FieldFormat::Money:
            return vb::IsNumeric(text) && inMoneyRange(QVariant(text)) ? vb::Format(QVariant(text), MoneyFieldFormat) : text;
        case FieldFormat::Count:
            return vb::IsNumeric(text) ? vb::Format(QVariant(text), CountFieldFormat) : text;
        case FieldFormat::CleanedMoney: {
            const QVariant cleaned = UnformatNumber(text, false);
            if (vb::IsNumeric(cleaned)) return inMoneyRange(cleaned) ? vb::Format(cleaned, MoneyFieldFormat) : text;
            // Two points: what was typed stays, for the user to mend.
            return hasDigit(text) ? text : QString();
        }
        case FieldFormat::Percent: {
            const QVariant cleaned = UnformatNumber(text, false);
            if (!vb::IsNumeric(cleaned)) return text;
            return vb::Format(vb::CDbl(cleaned) / 100.0, PercentFieldFormat);
        }
        case FieldFormat::Whole: {
            const double value = vb::Val(text);
            return std::isfinite(value) ? vb::Format(value, QStringLiteral("#0")) : text;
        }
        case FieldFormat::PlainNumber:
            return plainNumber(text);
        case FieldFormat::PlainNumberOrEmpty:
            return vb::Val(text) == 0.0 ? QString() : plainNumber(text);
        case FieldFormat::Date: {
            QVariant value(text);
            const QVariant date = ValidateDate(value);
            return vb::IsNull(date) ? QString() : vb::CStr(date);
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
