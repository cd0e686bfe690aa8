// Moving through a tab's records, and changing tabs.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

// Makes one move in the current tab's recordset. DataControl carries out the action and returns a
// text: when it is not empty the fields are shown again, and in either case it goes to the status
// bar, so an empty text replaces the previous message.
void MainMenu::RecordData(std::int16_t action)
{
    try {
        vb::SetBusyPointer(false);
        // Asked before anything is read or moved, so a refusal leaves the recordset and the fields
        // as they were.
        if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
        if (!DataConnectionReady() || !readTabIfNotRead(gintTabNumber)) return;
        QString text;
        switch (gintTabNumber) {
        case 0: text = DataControl(action, grsReserveParameters, 0); break;
        case 1: text = DataControl(action, grsReserveStudy, 1); break;
        case 2: text = DataControl(action, grsExpenseItems, 2); break;
        // Tab 3 has no recordset to move in; its text stays empty and no fields are redrawn.
        default: break;
        }
        if (!text.isEmpty()) DisplayFields(gintTabNumber);
        SetStatusMessage(this, text);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(": RecordData"));
    }
}

// Runs after the tab control has already switched, so refusing a change means switching back,
// which raises the signal again and re-enters this method. Until the change is accepted,
// gintTabNumber still names the tab being left, while currentIndex() is the new one.
void MainMenu::SSTab1_Click(std::int16_t previousTab)
{
    try {
        const auto selected = static_cast<std::int16_t>(SSTab1->currentIndex());
        if (gblnChangesPending) {
            int edited = -1;
            for (int slot = 0; slot <= SSTab1->count(); ++slot) {
                if (gintRecordMode[slot] == RecordModeAdd || gintRecordMode[slot] == RecordModeModify) {
                    edited = slot;
                    break;
                }
            }
            if (edited >= 0) {
                // Ends the nested call made by the switch back below. With an edit on tab 1 and a
                // click on tab 2, the outer call selects 1 again; the inner one finds selected
                // equal to edited and leaves without a second beep or message.
                if (selected == edited) return;
                vb::Beep();
                // Back on the edited tab before the message paints anything: the refused tab never shows.
                SSTab1->setCurrentIndex(previousTab);
                gstrMsgText = QStringLiteral("Please SAVE your work, or CANCEL your changes before moving ") +
                              QStringLiteral("to another tab.");
                gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation | vb::vbOKOnly, gstrMsgTitle));
                return;
            }
        } else {
            // Tab 0 is exempt because the date is entered there. When the user came from tab 0,
            // the switch back re-enters this method, passes this test and sets tab 0 up again
            // before the message appears.
            if (selected != 0 && txtFYEndingDate->text().trimmed().isEmpty()) {
                vb::Beep();
                SSTab1->setCurrentIndex(previousTab);
                gstrMsgText = QStringLiteral("Please enter Reserve Study Information before entering any other data.");
                gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
                return;
            }
            // An empty tab stays empty: browse mode would offer Modify, Delete and Print on no record.
            if (gintRecordMode[gintTabNumber] != RecordModeBrowse && gintRecordMode[gintTabNumber] != RecordModeEmpty) {
                gintRecordMode[gintTabNumber] = RecordModeBrowse;
                EnableDisableFormFields(*this, false, gintTabNumber, false);
            }
            // Must follow the block above, which puts the tab being left back into browse mode
            // through the old number.
            gintTabNumber = selected;
            RefreshToolbar(*this, false, gintTabNumber);
        }

        ShowRecordPosition(*this, gintTabNumber);
        // Groups not set below stay false, so tab 3 hides all eleven keys listed at the end, and
        // tab 0 hides only the two search keys.
        bool editGroup = false, navigationGroup = false, searchGroup = false, deleteGroup = false;
        switch (gintTabNumber) {
        case 0:
            // Tab 0 is not loaded again here as tabs 1 and 2 are; only its monthly expense total
            // is worked out anew.
            DisplayMonthlyExpense(gintTabNumber);
            SetStatusMessage(this, QString());
            rtnEnableDisableField(*this, vb::Control::of(cboAssociations), 4);
            editGroup = navigationGroup = deleteGroup = true;
            break;
        case 1:
        case 2:
            LoadFields();
            editGroup = navigationGroup = searchGroup = deleteGroup = true;
            break;
        case 3:
            lblFYEndingDate->setText(QStringLiteral("Fiscal Year Ending Date: ") + txtFYEndingDate->text());
            DisplayFields(3);
            break;
        default:
            break;
        }
        WriteLog(QStringLiteral("SSTab1: Setting Toolbars for Tab ") + QString::number(SSTab1->currentIndex()));

        const auto show = [this](const char* key, bool visible) {
            // A key the toolbar does not have gives a null button and is skipped.
            if (QAction* button = Toolbar1->button(QString::fromLatin1(key))) button->setVisible(visible);
        };
        for (const char* key : {"new", "cancel", "save"}) show(key, editGroup);
        for (const char* key : {"movefirst", "moveprior", "movenext", "movelast"}) show(key, navigationGroup);
        for (const char* key : {"search", "findnext"}) show(key, searchGroup);
        // Modify follows the delete group, not the edit group, so a tab that offers one offers the
        // other.
        for (const char* key : {"delete", "modify"}) show(key, deleteGroup);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":SSTab1_Click"));
    }
}
