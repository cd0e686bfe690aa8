// The association window's routines over the list: opening and showing it, moving, searching by name,
// storing a row and choosing a picture file.
#include "main_window/AssociationRows.h"
#include "main_window/RecordSearch.h"
#include "main_window/SearchScreen.h"
#include "main_window/frmAssociations.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/db/Errors.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace {

QString where(const char* routine) { return QStringLiteral("frmAssociations") + QLatin1String(routine); }

// A column's value as text into its box; a Null value or a column the list lacks leaves the box as it is.
void put(QLineEdit* box, const db::Recordset& rs, const char* column)
{
    try {
        const QVariant value = rs.value(QString::fromLatin1(column));
        if (value.isValid() && !value.isNull()) box->setText(vb::CStr(value));
    } catch (const vb::VBError& e) {
        if (e.number() != db::errItemNotFound) throw;
    }
}

bool isDuplicate(const vb::VBError& e)
{
    return e.number() == db::errDuplicateKey ||
           e.description().contains(QLatin1String("Violation of Primary Key"), Qt::CaseInsensitive) ||
           e.description().contains(QLatin1String("duplicate values in the index"), Qt::CaseInsensitive);
}

} // namespace

void frmAssociations::LoadFields()
{
    if (!DataConnectionReady()) return;
    try {
        // Opened aside: when the list cannot be read now, the window keeps the one it has.
        db::Recordset list = gcnData.OpenRecordset(CleanSQL(QStringLiteral("SELECT * FROM Associations ORDER BY AssociationName")));
        grsAssociations = list;
        const QString text = DataControl(DataControlRefresh, grsAssociations, AssociationsSlot);
        SetStatusMessage(this, text);
        DisplayFields(AssociationsSlot, false);
        m_listRead = true;
    } catch (const vb::VBError&) {
        ReportReadError(where(":LoadFields"));
    }
}

void frmAssociations::DisplayFields(std::int16_t slot, bool search)
{
    try {
        ClearFormFields(*this, slot);
        std::int16_t& mode = RecordModeOf(slot);
        try {
            if (mode != RecordModeEmpty) {
                gvarBookmark[slot] = grsAssociations.Bookmark();
                put(txtAssociationID, grsAssociations, "AssociationID");
                put(txtAssociationName, grsAssociations, "AssociationName");
                put(txtAssociationPicture, grsAssociations, "AssociationPicture");
            }
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errNoCurrentRecord) throw;
            if (mode == RecordModeModify) ReportUnexpectedError(where(":DisplayFields:RecordMode"));
            mode = RecordModeEmpty;
        }
        if (mode != RecordModeEmpty) mode = RecordModeBrowse;
        RefreshToolbar(*this, false, slot);
        EnableDisableFormFields(*this, false, slot, false);
        if (search) SetStatusMessage(this, QStringLiteral("Viewing matching search records"));
        else ShowRecordPosition(*this, slot);
        vb::SetBusyPointer(false);
    } catch (const vb::VBError&) {
        ReportReadError(where(":DisplayFields"));
    }
}

void frmAssociations::RecordData(std::int16_t action)
{
    try {
        vb::SetBusyPointer(false);
        if (!ConfirmAbandonChanges(*this, AssociationsSlot)) return;
        if (!DataConnectionReady()) return;
        const QString text = DataControl(action, grsAssociations, AssociationsSlot);
        if (!text.isEmpty()) DisplayFields(AssociationsSlot, false);
        SetStatusMessage(this, text);
    } catch (const vb::VBError&) {
        ReportReadError(where(":RecordData"));
    }
}

void frmAssociations::FindRecord()
{
    try {
        if (!ConfirmAbandonChanges(*this, AssociationsSlot)) return;
        if (!DataConnectionReady()) return;
        ShowSearchScreen(QStringLiteral("Search for Association Name"), QString(), QString());
        vb::SetBusyPointer(true);
        SetStatusMessage(this, QStringLiteral("Searching..."));
        vb::DoEvents();
        if (!gstrSearchText.isEmpty()) {
            const QString text = gstrSearchText;
            // The list is in name order: the first association whose name is not less than the text (or,
            // with a wildcard, the first whose name the text matches from its start).
            const SearchCriterion criterion =
                *MakeSearchCriterion(QStringLiteral("AssociationName"), SearchCriterion::Kind::AtLeast, text);
            gstrFindCriteria = criterion.text();
            const bool found = FindRecordForward(grsAssociations, criterion, true);
            vb::SetBusyPointer(false);
            if (!found) {
                ShowSearchMiss(text);
                if (gvarBookmark[AssociationsSlot].isValid())
                    grsAssociations.setBookmark(gvarBookmark[AssociationsSlot]);
            }
        }
        DisplayFields(AssociationsSlot, true);
        vb::SetBusyPointer(false);
    } catch (const vb::VBError&) {
        vb::SetBusyPointer(false);
        ReportReadError(QStringLiteral("FindRecord"));
    }
}

void frmAssociations::UpdateFields()
{
    try {
        // A server connection lost at an earlier attempt, or dropped since by a server that restarted, is
        // opened again first.
        ReopenLostDataConnection();
        const QString name = txtAssociationName->text();
        const QString picture = txtAssociationPicture->text().trimmed();
        if (RecordModeOf(AssociationsSlot) == RecordModeAdd) {
            AddAssociationRow(gcnData, [&](std::int32_t id) {
                grsAssociations.AddNew();
                try {
                    grsAssociations.setValue(QStringLiteral("AssociationID"), id);
                    grsAssociations.setValue(QStringLiteral("AssociationName"), name);
                    grsAssociations.setValue(QStringLiteral("AssociationPicture"), picture);
                    grsAssociations.Update();
                } catch (const vb::VBError&) {
                    // Each try of the allocation starts from a clean row.
                    grsAssociations.CancelUpdate();
                    throw;
                }
            });
        } else {
            grsAssociations.setValue(QStringLiteral("AssociationName"), name);
            grsAssociations.setValue(QStringLiteral("AssociationPicture"), picture);
            try {
                grsAssociations.Update();
            } catch (const vb::VBError&) {
                grsAssociations.CancelUpdate();
                throw;
            }
        }
        m_rereadOnCancel = false;
        LoadFields();
    } catch (const vb::VBError& e) {
        if (isDuplicate(e)) {
            gstrMsgText = QStringLiteral("This record already exists in the database.\r\n") +
                          QStringLiteral("Either use another Name for your entry -or-\r\n") +
                          QStringLiteral("Cancel this ADD And modify The original record");
            gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return;
        }
        if (e.number() == 381) return;
        // A write refused for a reason outside the program: the user is told and the edit stays as typed.
        if (const QString message = WriteFailureMessage(e, WriteKind::Save); !message.isEmpty()) {
            WriteLog(QStringLiteral("UpdateFields: not saved: ") + e.description());
            m_rereadOnCancel = true;
            gstrMsgText = message;
            gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return;
        }
        ReportUnexpectedError(where(":UpdateFields"));
    }
}

void frmAssociations::rereadAssociations()
{
    const std::int16_t slot = AssociationsSlot;
    QVariant id;
    long position = 0;
    try {
        // In add mode the row to come back to is the one shown before New.
        if (RecordModeOf(slot) == RecordModeAdd && gvarBookmark[slot].isValid()) grsAssociations.setBookmark(gvarBookmark[slot]);
        if (!grsAssociations.isNothing() && !grsAssociations.eof() && !grsAssociations.bof()) {
            id = grsAssociations.value(QStringLiteral("AssociationID"));
            position = grsAssociations.AbsolutePosition();
        }
    } catch (const vb::VBError&) {
        // No current row: the first association is shown.
    }
    try {
        ReopenLostDataConnection();
        // Opened aside first: when the database cannot be read now, the list stays as it was read before.
        db::Recordset list = gcnData.OpenRecordset(CleanSQL(QStringLiteral("SELECT * FROM Associations ORDER BY AssociationName")));
        grsAssociations = list;
    } catch (const vb::VBError& e) {
        WriteLog(QStringLiteral("The associations could not be read again: ") + e.description());
        return;
    }
    // Counts the rows, stands on the first and sets browse mode, or the empty mode when none is left.
    DataControl(DataControlRefresh, grsAssociations, slot);
    if (RecordModeOf(slot) == RecordModeEmpty || !id.isValid()) return;
    try {
        grsAssociations.MoveFirst();
        const bool found = grsAssociations.Find(QStringLiteral("AssociationID = ") + QString::number(vb::CLng(id)));
        // Deleted by another copy: the association that followed it now stands at its place; when it was the
        // last, the first one is shown.
        if (!found) {
            grsAssociations.MoveFirst();
            if (position >= 1 && position <= grsAssociations.RecordCount()) grsAssociations.setAbsolutePosition(position);
        }
        glngRecordPosition[slot] = static_cast<std::int32_t>(grsAssociations.AbsolutePosition());
        gvarBookmark[slot] = grsAssociations.Bookmark();
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) throw;
    }
}

QString frmAssociations::GetDirectory()
{
    const QString previous = QDir::currentPath();
    QString chosen;
    try {
        QFileDialog dialog(this, QStringLiteral("Select an Association Picture File"), gstrAppDir,
                           QStringLiteral("JPEG Picture Files (*.jpg *.JPG);;GIF Picture Files (*.gif *.GIF);;All Files (*)"));
        dialog.setObjectName(QStringLiteral("CommonDialog1"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    } catch (const vb::VBError&) {
        QDir::setCurrent(previous);
        ReportUnexpectedError(where(":GetDirectory"));
    }
    QDir::setCurrent(previous);
    return chosen;
}

void frmAssociations::cmdBrowse_Click()
{
    const QString path = GetDirectory();
    // A cancelled dialog leaves the path that was there.
    if (!path.isEmpty()) txtAssociationPicture->setText(path);
    txtAssociationPicture->setFocus();
    repaint();
}
