// The dialogues around the record modes: abandoning unsaved changes, deleting a record, the record position
// in the status bar and the notice of an empty tab.
#include "core/core.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

// With no changes pending, no question is asked and the result is true. After a No the toolbar is
// left untouched, since the edit is still going on; the refresh runs only when the caller may
// proceed.
bool ConfirmAbandonChanges(vb::Form& window, std::int16_t slot, const QString& question)
{
    bool result = true;
    if (gblnChangesPending) {
        gstrMsgText = question.isEmpty()
            ? QStringLiteral("The changes that you are currently working on have not been saved\r\n"
                             "Do you want to abandon the changes that you have made?")
            : question;
        vb::Beep();
        // No is the default button, so pressing Enter by reflex keeps the unsaved edits.
        gintReturn = static_cast<short>(
            vb::MsgBox(gstrMsgText, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, gstrMsgTitle));
        result = gintReturn == vb::vbYes;
    }
    if (result) RefreshToolbar(window, false, slot);
    return result;
}

void ShowRecordPosition(vb::Form& window, std::int16_t tab)
{
    vb::DoEvents();
    // This overwrites gintReturn with the number of loaded windows, so an answer kept there must
    // be read before this call.
    gintReturn = static_cast<short>(vb::Form::loadedForms().size());
    const std::int32_t count = RecordCountOf(tab);
    // The range test guards the array: a tab outside its slots gets position 0 instead of reading
    // past the end.
    const std::int32_t position =
        tab >= 0 && tab < RecordCountSlotCount ? glngRecordPosition[static_cast<std::size_t>(tab)] : 0;
    // A negative count also reads as empty. Position 1234 of 5678 shows as "Record 1,234 of
    // 5,678".
    const QString text = count < 1
        ? QStringLiteral("Dataset is Empty")
        : QStringLiteral("Record ") + vb::Format(position, QStringLiteral("#,##0;-#,##0")) + QStringLiteral(" of ")
            + vb::Format(count, QStringLiteral("#,##0;-#,##0"));
    SetStatusMessage(&window, text);
}

void ShowNoRecordsMessage()
{
    gstrMsgText = QStringLiteral("There are no matching records in the Database\rBegin by adding new records");
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbOKOnly | vb::vbInformation, gstrMsgTitle));
}
