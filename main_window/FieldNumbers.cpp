#include "main_window/FieldNumbers.h"

#include "core/core.h"

#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <QLineEdit>
#include <cstdint>

FieldNumber ParseFieldNumber(const QString& text, FieldNumberKind kind)
{
    QString number = text.trimmed();
    if (kind == FieldNumberKind::Rate && number.endsWith(QLatin1Char('%'))) number = number.chopped(1).trimmed();

    if (number.isEmpty()) {
        switch (kind) {
        case FieldNumberKind::Money: return {QVariant::fromValue(vb::Currency()), FieldNumberProblem::None};
        case FieldNumberKind::Rate: return {QVariant(0.0), FieldNumberProblem::None};
        case FieldNumberKind::Count: return {QVariant(0), FieldNumberProblem::None};
        case FieldNumberKind::Whole16:
        case FieldNumberKind::Number: return {QVariant(), FieldNumberProblem::None};
        }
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
        }
    } catch (const vb::VBError& e) {
        if (e.number() == vb::errOverflow) return {QVariant(), FieldNumberProblem::TooLarge};
        if (e.number() == vb::errTypeMismatch) return {QVariant(), FieldNumberProblem::NotANumber};
        throw;
    }
    return {QVariant(), FieldNumberProblem::NotANumber};
}

QString FieldNumberMessage(FieldNumberProblem problem, const QString& description, const QString& text)
{
    const QString field = QStringLiteral("The value entered for '") + description + QStringLiteral("' (") + text.trimmed() +
                          QStringLiteral(")");
    switch (problem) {
    case FieldNumberProblem::None: return {};
    case FieldNumberProblem::NotANumber:
        return field + QStringLiteral(" is not a number.\r\nPlease enter a number, for example 1250.00.");
    case FieldNumberProblem::TooLarge:
        return field + QStringLiteral(" is too large for this field.\r\nPlease enter a smaller number.");
    }
    return {};
}

std::optional<QVariant> ReadFieldNumber(QLineEdit* box, FieldNumberKind kind, const QString& description)
{
    const FieldNumber number = ParseFieldNumber(box->text(), kind);
    if (number.problem == FieldNumberProblem::None) return number.value;
    gstrMsgText = FieldNumberMessage(number.problem, description, box->text());
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    if (box->isEnabled() && box->isVisible()) box->setFocus();
    return std::nullopt;
}
