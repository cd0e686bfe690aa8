#pragma once
// The field services of the data-entry windows: the field rules loaded from the control database, enabling
// and clearing fields by record mode, required-field validation, lists and key presses, and the record-mode
// dialogues. They take the window and reach its controls by name; a window that lacks a named control is not
// touched there, so one routine serves every window.
#include "platform/forms/Control.h"
#include "shell/RecordModeSlots.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace db {
class Recordset;
}
namespace vb {
class Form;
}

// ---- Field rules ----
// The field table: the rows of the window that loaded its rules last, entries 1 to gintFieldCount
// (entry 0 is not used; entries above the count keep an earlier window's rows and are never read).
constexpr int FieldTableSize = 500;
extern std::array<QString, FieldTableSize + 1> gstrFieldNames;
extern std::array<std::int16_t, FieldTableSize + 1> gintFieldDisableOn;
extern std::array<std::int16_t, FieldTableSize + 1> gintFieldTabNumber;
extern std::int16_t gintFieldCount;
// The name of the window whose rows the field table holds; empty when that is not known.
extern QString gstrFieldTableWindow;

// Loads the window's rows of FormFieldsDisabled into the field table and gives its controls their help-context
// ids, tool tips and maximum lengths. A bad row (Null FieldName, DisableOn or TabNumber, a help-context id
// outside 16 bits) is logged and skipped; rows beyond 500 are logged and left out.
void LoadFieldsDisabled(vb::Form& window);
// Makes the field table the window's own again when another window loaded its rules since. Every service that
// applies the table to a window's fields does this first, so no window is ever worked from another's rows.
void UseFieldRulesOf(vb::Form& window);
// Gives a named control (every member of a control array), or the window itself for "<FORM>", a help-context id.
void SetHelpContextID(vb::Form& window, const QString& fieldName, std::int16_t helpContextID);
// Gives a named control a tool tip unless it has one.
void SetToolTipText(vb::Form& window, const QString& fieldName, const QString& tip);
// Gives the first text box of that name its maximum length; a Null size or one below 1 changes nothing.
void SetMaxLength(vb::Form& window, const QString& fieldName, const QVariant& size);

// ---- Enabling and clearing by record mode ----
// Applies the loaded field rules to the window for the record mode of the slot, then refreshes the toolbar.
void EnableDisableFormFields(vb::Form& window, bool enable, std::int16_t slot, bool tabStops);
// Puts one control into a state: 0 editable, 3 read-only, 4 editable and highlighted, 16 read-only and hidden;
// any other mode only locks it.
void rtnEnableDisableField(vb::Form& window, vb::Control control, std::int16_t mode);
// Empties the window's fields of that tab (its own rows only), holding the slot in browse mode meanwhile.
void ClearFormFields(vb::Form& window, std::int16_t slot);
bool rtnCtlBackColor(const vb::Control& control);
bool rtnCtlUsesEnabled(const vb::Control& control);
bool rtnCtlUsesLocked(const vb::Control& control);

// ---- Required-field validation ----
// The property in which a text box keeps the text a display of the stored record put into it. A box that
// still shows that text holds the stored value unchanged: its length is not tested (a stored number may be
// shown longer than a user may type it).
constexpr char ShownTextProperty[] = "rsShownText";
// Checks the window's rows for the tab in FieldSequence order; False after reporting the first problem.
bool ValidFields(vb::Form& window, std::int16_t tab);
// Checks one control; True when it reported a problem (message shown, focus moved to the control).
bool ErrorField(vb::Form& window, vb::Control control, bool required, const QString& description,
                std::int16_t maxLength);

// ---- Lists, key presses and text selection ----
// Enter moves on like Tab and is not delivered; every other key, Backspace included, passes unchanged.
void HandleFieldKeyPress(int& keyAscii, vb::Control control);
// Selects the whole text of the active control of the active window.
void SelectFieldText();
// Selects the entry whose item data equals the value, holding the slot in browse mode meanwhile:
// 0 when found or Null (nothing selected), -1 when the value is no number or no entry carries it.
QVariant SetComboElement(vb::Control list, const QVariant& value, std::int16_t slot);
// The item data of the selected entry; empty (invalid QVariant) when nothing is selected.
QVariant GetComboValue(vb::Control list);
// Fills a list from a constant query with bound values, on a connection of its own to the data database:
// the first entry (item data -1 when it begins with "<", else 0), then the trimmed non-empty texts with their
// keys. 0 when every row was read, -1 on failure (the entries added so far stay).
QVariant LoadComboFromSQL(vb::Control list, const QString& sql, const QVariant& keyField, const QString& textField,
                          const QVariant& firstEntry = {}, const QVariantList& values = {});
// Enter moves on; printable keys typed within the type-ahead time in the same list search for their text.
void HandleComboKeyPress(vb::Control list, int& keyAscii);
// The type-ahead time in seconds, from the program's "Key Press Time" setting, kept within 1 to 60 (stored as
// "1" when missing); a new value other than 0 is stored and returned.
std::int16_t GetKeyPressTime(std::int16_t newValue);

// Where "Key Press Time" is kept: read gives the stored text, or nothing when it is missing or unreadable;
// write stores a text and says whether it could. By default the program's registry key; tests replace it.
struct KeyPressTimeStore {
    std::function<std::optional<QString>()> read;
    std::function<bool(const QString&)> write;
};
void SetKeyPressTimeStore(KeyPressTimeStore store);  // empty functions: back to the default

// ---- Record-mode dialogues ----
// True when nothing is pending or the user agrees to abandon the changes; then the toolbar is reset for the slot.
bool ConfirmAbandonChanges(vb::Form& window, std::int16_t slot, const QString& question = {});
// Asks, deletes the recordset's current row, moves to its neighbour and stores that bookmark for the tab.
// A delete that fails for a reason outside the program (another user changed the row, a lost server, a full
// disk, ...) is told to the user and answers False, with the error's number in `writeFailure` when given.
bool rtnDeleteRecord(db::Recordset& recordset, std::int16_t tab, const QString& question = {}, long* writeFailure = nullptr);
// "Record n of m", or "Dataset is Empty", in the window's status bar.
void ShowRecordPosition(vb::Form& window, std::int16_t tab);
void ShowNoRecordsMessage();
