// Required-field validation before a save: the window's rows of FormFieldsDisabled for the tab, in
// FieldSequence order; the first failing field is reported by its Description and gets the focus.
#include "core/core.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VBError.h"
#include "shell/modFormControls.h"

#include <QWidget>
#include <cmath>
#include <limits>

namespace {

// Tells whether a background is one of the three colours that carry field state. ValidFields draws
// a conclusion from the colour only then; a control with some other background keeps the required
// state worked out from its row.
bool isFieldColour(vb::OleColor colour)
{
    return colour == glngColorEnabled || colour == glngColorHighlight || colour == glngColorDisabled;
}

// FieldSize as a 16-bit number; nothing when it is outside that range or no number.
std::optional<std::int16_t> fieldSizeOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The range is tested before the cast, because converting a double that does not fit in 16
    // bits is undefined. A value of 32768 is refused, while 49.6 becomes 50.
    if (!ok || number < std::numeric_limits<std::int16_t>::min() || number > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(std::nearbyint(number));
}

void warn(const QString& text)
{
    gstrMsgText = text;
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbOKOnly | vb::vbExclamation, gstrMsgTitle));
}

} // namespace

// Returns true when the field fails, the opposite sense to ValidFields, which stops at the first
// true. Only text boxes use maxLength; lists are checked for a selection, and check boxes and
// option buttons cannot fail.
bool ErrorField(vb::Form& window, vb::Control control, bool required, const QString& description,
                std::int16_t maxLength)
{
    Q_UNUSED(window);
    const QChar first = description.isEmpty() ? QChar() : description.at(0).toUpper();
    const QString article = QStringLiteral("AEIOU").contains(first) && !first.isNull() ? QStringLiteral("an ")
                                                                                      : QStringLiteral("a ");
    QString problem;
    switch (control.kind()) {
    case vb::ControlKind::TextBox: {
        const QString text = vb::Trim(control.text());
        const QVariant shown = control.widget() ? control.widget()->property(ShownTextProperty) : QVariant();
        // Text still identical to what ShownTextProperty recorded is exempt from the length limit,
        // so an over-long value the user has not touched does not block the save. The comparison
        // uses the untrimmed text, so even an added blank ends the exemption.
        const bool stored = shown.isValid() && shown.toString() == control.text();
        // Blanks alone count as empty because the text was trimmed. Str puts a blank before a
        // non-negative number, which is why " must be" has none at its end: a limit of 30 gives "
        // must be 30 characters or less".
        if (required && text.isEmpty())
            problem = description + QStringLiteral(" is a required field");
        else if (text.size() > maxLength && !stored)
            problem = description + QStringLiteral(" must be") + vb::Str(maxLength) + QStringLiteral(" characters or less");
        break;
    }
    case vb::ControlKind::ComboBox:
    case vb::ControlKind::ListBox:
        if (required && control.listIndex() == -1) problem = QStringLiteral("Please select ") + article + description;
        break;
    case vb::ControlKind::CheckBox:
    case vb::ControlKind::OptionButton:
        break;
    default:
        // An unsupported kind of control is reported but does not count as a failure, so
        // validation carries on with the next field.
        warn(QStringLiteral("Unable to Validate Data for ") + control.name());
        return false;
    }
    if (problem.isEmpty()) return false;
    vb::Beep();
    warn(problem);
    // A control that cannot take the focus leaves it where it is; the problem is reported all the same.
    control.setFocus();
    return true;
}

bool ValidFields(vb::Form& window, std::int16_t tab)
{
    try {
        // Rows with a Null TabNumber apply to every tab of the window, and are the only ones for
        // which a lock is considered below.
        db::Recordset rs = gdbControl.OpenRecordset(
            QStringLiteral("SELECT * FROM FormFieldsDisabled WHERE FormName=? AND (TabNumber=? OR TabNumber Is Null) "
                           "ORDER BY FieldSequence;"),
            {window.name(), int(tab)});
        const std::int16_t mode = RecordModeOf(tab);
        // Stays false in any mode other than add or modify, since nothing below turns it on there;
        // such modes check lengths only.
        bool required = false;
        for (; !rs.eof(); rs.MoveNext()) {
            if (rs.isNull(QStringLiteral("FieldSize"))) continue;
            const QString fieldName = rs.value(QStringLiteral("FieldName")).toString();
            const std::optional<std::int16_t> size = fieldSizeOf(rs.value(QStringLiteral("FieldSize")));
            if (!size || rs.isNull(QStringLiteral("Description"))) {
                // A shipped row that cannot be checked is logged and left out; the user's typing is kept.
                WriteLog(QStringLiteral("ValidFields: %1 row for %2 skipped: FieldSize and Description must be set")
                             .arg(window.name(), fieldName));
                continue;
            }
            const QString description = rs.value(QStringLiteral("Description")).toString();
            const bool tabIsNull = rs.isNull(QStringLiteral("TabNumber"));
            const QVariant disableOn = rs.value(QStringLiteral("DisableOn"));
            // Null becomes -1, which matches no code, so the field is optional. Code 2 makes it
            // required only when adding, code 1 only when modifying, and 0 or 8 in both modes.
            const int code = disableOn.isNull() ? -1 : disableOn.toInt();
            if (mode == RecordModeAdd) required = code == 0 || code == 2 || code == 8;
            else if (mode == RecordModeModify) required = code == 0 || code == 1 || code == 8;

            for (vb::Control c : window.controls()) {
                if (c.name() != fieldName) continue;
                // A hidden control is never demanded, but it still goes through ErrorField, so its
                // text length is checked.
                if (!c.visible()) required = false;
                // A control without a Locked property counts as not locked.
                if (tabIsNull && c.hasLocked() && c.locked()) required = false;
                // Among the three state colours only the enabled one keeps the field required; a
                // highlighted or disabled background makes it optional.
                if (required && c.visible() && c.hasBackColor() && isFieldColour(c.backColor()))
                    required = c.backColor() == glngColorEnabled;
                if (ErrorField(window, c, required, description, *size)) return false;
            }
        }
        return true;
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("ValidFields"));
    }
}
