// The field rules of the data-entry windows: the rows of the control database's FormFieldsDisabled for one
// window, loaded into the program-wide field table, with the help-context ids, tool tips and maximum lengths
// they give the window's controls.
#include "core/core.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"
#include "shell/modFormControls.h"

#include <cmath>
#include <limits>

namespace {

const QString kTable = QStringLiteral("FormFieldsDisabled");

// A whole number of 16 bits, or nothing for Null, a fraction-free text that is no number, or one out of range.
std::optional<std::int16_t> int16Of(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number < std::numeric_limits<std::int16_t>::min() || number > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(std::nearbyint(number));
}

void logBadRow(const vb::Form& window, int row, const QString& why)
{
    WriteLog(QStringLiteral("LoadFieldsDisabled: %1 row %2 skipped: %3").arg(window.name()).arg(row).arg(why));
}

// Walks the controls of that exact name: a plain control ends the walk, members of a control array are all set.
template <typename Apply>
void forNamedControls(vb::Form& window, const QString& name, Apply apply)
{
    bool array = false;
    for (vb::Control c : window.controls()) {
        if (c.name() != name) continue;
        if (c.index() > 0) array = true;
        if (!apply(c)) return;
        if (!array) return;
    }
}

} // namespace

void SetHelpContextID(vb::Form& window, const QString& fieldName, std::int16_t helpContextID)
{
    if (fieldName.toUpper() == QStringLiteral("<FORM>")) {
        window.setHelpContextID(helpContextID);
        return;
    }
    if (helpContextID <= 0) return;
    forNamedControls(window, fieldName, [&](vb::Control& c) {
        if (!c.hasHelpContextID()) {
            // A row for a control that cannot carry a help topic is a fault of the shipped rows.
            WriteLog(QStringLiteral("SetHelpContextID: %1.%2 has no help context").arg(window.name(), fieldName));
            return false;
        }
        c.setHelpContextID(helpContextID);
        return true;
    });
}

void SetToolTipText(vb::Form& window, const QString& fieldName, const QString& tip)
{
    forNamedControls(window, fieldName, [&](vb::Control& c) {
        if (!c.hasToolTipText()) return false;
        if (c.toolTipText().isEmpty()) c.setToolTipText(tip);
        return true;
    });
}

void SetMaxLength(vb::Form& window, const QString& fieldName, const QVariant& size)
{
    const std::optional<std::int16_t> length = int16Of(size);
    if (!length || *length < 1) return;
    for (vb::Control c : window.controls()) {
        if (c.kind() == vb::ControlKind::TextBox && c.name() == fieldName) {
            c.setMaxLength(*length);
            return;
        }
    }
}

namespace {

// Reads the window's rows into the field table; the table then belongs to that window. False when it has none.
bool loadFieldRows(vb::Form& window)
{
    // The optional columns are looked up in the catalogue rather than provoked by a failing query.
    const db::Catalog catalog = gdbControl.catalog();
    const bool hasHelpContextID = catalog.hasColumn(kTable, QStringLiteral("HelpContextID"));
    const bool hasToolTipText = catalog.hasColumn(kTable, QStringLiteral("ToolTipText"));

    QString sql = QStringLiteral("SELECT ");
    if (hasHelpContextID) sql += QStringLiteral("HelpContextID, ");
    if (hasToolTipText) sql += QStringLiteral("ToolTipText, ");
    sql += QStringLiteral("TabNumber, FieldName, DisableOn,  FieldSize ");
    sql += QStringLiteral("FROM FormFieldsDisabled ");
    sql += QStringLiteral("WHERE FormName = ?");
    // A table left half read belongs to no window, so the next use reads it again.
    gstrFieldTableWindow.clear();
    db::Recordset rs = gdbControl.OpenRecordset(sql, {window.name()});

    if (rs.eof()) {
        gintFieldCount = 0;
        gstrFieldTableWindow = window.name();
        return false;
    }
    int count = 0;
    int row = 0;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        ++row;
        const QVariant fieldName = rs.value(QStringLiteral("FieldName"));
        const std::optional<std::int16_t> disableOn = int16Of(rs.value(QStringLiteral("DisableOn")));
        const std::optional<std::int16_t> tabNumber = int16Of(rs.value(QStringLiteral("TabNumber")));
        if (fieldName.isNull() || !disableOn || !tabNumber) {
            logBadRow(window, row, QStringLiteral("FieldName, DisableOn and TabNumber must be set"));
            continue;
        }
        if (count == FieldTableSize) {
            logBadRow(window, row, QStringLiteral("a window has at most %1 field rows").arg(FieldTableSize));
            continue;
        }
        ++count;
        const QString name = fieldName.toString();
        gstrFieldNames[count] = name;
        gintFieldDisableOn[count] = *disableOn;
        gintFieldTabNumber[count] = *tabNumber;
        gintFieldCount = static_cast<std::int16_t>(count);

        if (hasHelpContextID && !rs.isNull(QStringLiteral("HelpContextID"))) {
            const std::optional<std::int16_t> id = int16Of(rs.value(QStringLiteral("HelpContextID")));
            if (id) SetHelpContextID(window, name, *id);
            else logBadRow(window, row, QStringLiteral("HelpContextID is no 16-bit number"));
        }
        if (hasToolTipText && !rs.isNull(QStringLiteral("ToolTipText")))
            SetToolTipText(window, name, rs.value(QStringLiteral("ToolTipText")).toString());
        SetMaxLength(window, name, rs.value(QStringLiteral("FieldSize")));
    }
    gintFieldCount = static_cast<std::int16_t>(count);
    rs.Close();
    gstrFieldTableWindow = window.name();
    return true;
}

} // namespace

void LoadFieldsDisabled(vb::Form& window)
{
    try {
        // A window without rows makes no pause.
        if (!loadFieldRows(window)) return;
        vb::Sleep(500);
        vb::DoEvents();
        gintReturn = static_cast<short>(vb::Form::loadedForms().size());
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("LoadFieldsDisabled"));
    }
}

void UseFieldRulesOf(vb::Form& window)
{
    // A table of no known window (set up by hand) is taken as it is.
    if (gstrFieldTableWindow.isEmpty() || gstrFieldTableWindow == window.name()) return;
    // Another window loaded its rules since: this window's come back before they are applied, without the
    // pause of a window's loading.
    loadFieldRows(window);
}
