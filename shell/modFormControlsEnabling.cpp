// Field enabling and clearing by record mode: each field of the loaded field table follows its DisableOn rule
// for the record mode of the window's slot; editable fields are white, read-only ones light blue-grey,
// highlighted editable ones light yellow (validation reads these colours back).
#include "core/core.h"
#include "platform/forms/Form.h"
#include "platform/vb/VBError.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include <QApplication>

namespace {

enum class Outcome { Editable, ReadOnly, LockedWithTabStop, Nothing };

struct Rule {
    Outcome outcome = Outcome::Nothing;
    bool highlight = false;
};

// The DisableOn rule: tab is the row's TabNumber (negative: every tab), slot the window's slot, mode its record
// mode, enable the caller's argument.
Rule ruleFor(std::int16_t code, std::int16_t tab, std::int16_t slot, std::int16_t mode, bool enable)
{
    const bool ownTab = tab == slot;
    const bool browseOrEmpty = mode == RecordModeBrowse || mode == RecordModeEmpty;
    auto editableIf = [](bool editable, bool highlight) {
        return Rule{editable ? Outcome::Editable : Outcome::ReadOnly, highlight};
    };
    switch (code) {
    case 0: return editableIf(ownTab && !browseOrEmpty, false);
    case 1: return editableIf(!browseOrEmpty && mode != RecordModeAdd, false);
    case 2: return editableIf(ownTab && !browseOrEmpty && mode != RecordModeModify, false);
    case 3: return {Outcome::ReadOnly, false};
    case 4: return editableIf((ownTab || mode == RecordModeAdd) && enable, true);
    case 5: return editableIf(!browseOrEmpty && mode != RecordModeAdd, true);
    case 6: return editableIf(ownTab && !browseOrEmpty && mode != RecordModeModify, true);
    case 8: return {Outcome::Editable, false};
    case 12: return {Outcome::Editable, true};
    case 32: return {Outcome::LockedWithTabStop, false};
    default: return {Outcome::Nothing, false};
    }
}

// The first entry of the field table with exactly this name; 0 when none.
int fieldEntry(const QString& name)
{
    for (int i = 1; i <= gintFieldCount && i <= FieldTableSize; ++i)
        if (gstrFieldNames[i] == name) return i;
    return 0;
}

void makeEditable(vb::Control& c, bool highlight)
{
    if (rtnCtlUsesLocked(c)) {
        c.setLocked(false);
        c.setBackColor(highlight ? glngColorHighlight : glngColorEnabled);
    } else if (rtnCtlUsesEnabled(c)) {
        c.setEnabled(true);
    }
}

void makeReadOnly(vb::Control& c)
{
    if (rtnCtlUsesLocked(c)) {
        c.setLocked(true);
        c.setBackColor(glngColorDisabled);
    } else if (rtnCtlUsesEnabled(c)) {
        c.setEnabled(false);
    }
}

// A field that is only locked (a text box or a list: read-only, not disabled) stays in the Tab order, as a
// read-only text field does in the toolkit, so that the keyboard and assistive technology reach its value.
bool keepsTabStopReadOnly(const vb::Control& c) { return rtnCtlUsesLocked(c); }

void repaintActiveWindow()
{
    if (QWidget* active = QApplication::activeWindow()) active->repaint();
}

} // namespace

bool rtnCtlBackColor(const vb::Control& control) { return rtnCtlUsesLocked(control) || rtnCtlUsesEnabled(control); }

bool rtnCtlUsesEnabled(const vb::Control& control)
{
    switch (control.kind()) {
    case vb::ControlKind::CheckBox:
    case vb::ControlKind::OptionButton:
    case vb::ControlKind::CommandButton:
    case vb::ControlKind::Frame:
        return true;
    default:
        return false;
    }
}

bool rtnCtlUsesLocked(const vb::Control& control)
{
    switch (control.kind()) {
    case vb::ControlKind::TextBox:
    case vb::ControlKind::ListBox:
    case vb::ControlKind::ComboBox:
    case vb::ControlKind::DriveListBox:
        return true;
    default:
        return false;
    }
}

void EnableDisableFormFields(vb::Form& window, bool enable, std::int16_t slot, bool tabStops)
{
    try {
        UseFieldRulesOf(window);
        const std::int16_t mode = RecordModeOf(slot);
        for (vb::Control c : window.controls()) {
            c.setLocked(true);
            if (!rtnCtlBackColor(c)) continue;
            const int entry = fieldEntry(c.name());
            if (entry == 0) continue;
            const std::int16_t tab = gintFieldTabNumber[entry];
            if (tab != slot && tab >= 0) continue;
            const Rule rule = ruleFor(gintFieldDisableOn[entry], tab, slot, mode, enable);
            // Controls for which no rule decides a tab stop keep their own.
            switch (rule.outcome) {
            case Outcome::Editable:
                makeEditable(c, rule.highlight);
                c.setTabStop(true);
                break;
            case Outcome::ReadOnly:
                makeReadOnly(c);
                c.setTabStop(tabStops || keepsTabStopReadOnly(c));
                break;
            case Outcome::LockedWithTabStop:
                c.setTabStop(true);
                break;
            case Outcome::Nothing:
                break;
            }
        }
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("EnableDisableFormFields"));
    }
    try {
        repaintActiveWindow();
        RefreshToolbar(window, false, slot);
    } catch (const vb::VBError&) {
        // As documented: the toolbar refresh at the end may fail without consequence.
    }
}

void rtnEnableDisableField(vb::Form& window, vb::Control control, std::int16_t mode)
{
    Q_UNUSED(window);
    control.setLocked(true);
    bool tabStop = false;
    if (rtnCtlBackColor(control)) {
        switch (mode) {
        case 0:
        case 4:
            makeEditable(control, mode == 4);
            control.setVisible(true);
            tabStop = true;
            break;
        case 3:
        case 16:
            makeReadOnly(control);
            control.setVisible(mode == 3);
            tabStop = mode == 3 && keepsTabStopReadOnly(control);
            break;
        default:
            break;
        }
    }
    control.setTabStop(tabStop);
    repaintActiveWindow();
}

void ClearFormFields(vb::Form& window, std::int16_t slot)
{
    try {
        UseFieldRulesOf(window);
        std::int16_t& mode = RecordModeOf(slot);
        const std::int16_t saved = mode;
        mode = RecordModeBrowse;
        for (vb::Control c : window.controls()) {
            const int entry = fieldEntry(c.name());
            if (entry == 0 || gintFieldTabNumber[entry] != slot) continue;
            switch (c.kind()) {
            case vb::ControlKind::TextBox:
            case vb::ControlKind::ListBox:
                c.setText(QString());
                break;
            case vb::ControlKind::ComboBox:
                c.setListIndex(-1);
                break;
            case vb::ControlKind::CheckBox:
            case vb::ControlKind::OptionButton:
                c.setValue(0);
                break;
            default:
                break;
            }
        }
        mode = saved;
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("ClearFormFields"));
    }
}
