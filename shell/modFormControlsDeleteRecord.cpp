// Deleting the current record of a tab after the question, and standing on its neighbour.
#include "core/core.h"
#include "data/data.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/vb/VBError.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include <stdexcept>

// False comes back both when the user answers No and when the delete fails for an outside reason.
// Only the second writes to writeFailure, so a caller that must tell them apart sets it to a known
// value first. True can still leave the tab in RecordModeEmpty.
bool rtnDeleteRecord(db::Recordset& recordset, std::int16_t tab, const QString& question, long* writeFailure)
{
    gstrMsgText = question.isEmpty() ? QStringLiteral("Are you sure you want to delete this record?") : question;
    gintReturn = static_cast<short>(
        vb::MsgBox(gstrMsgText, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton1, gstrMsgTitle));
    if (gintReturn == vb::vbNo) return false;

    // No current record at a step (the last row went) empties the tab; the remaining steps still run.
    auto step = [tab](auto&& action) {
        try {
            action();
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errNoCurrentRecord) throw;
            RecordModeOf(tab) = RecordModeEmpty;
        }
    };
    try {
        recordset.Delete();
    } catch (const vb::VBError& e) {
        const QString failure = WriteFailureMessage(e, WriteKind::Delete);
        // An empty text means the error is not one to tell as a failed write, so the number test
        // below decides.
        if (!failure.isEmpty()) {
            // Nothing was deleted: the row stays as it is shown.
            WriteLog(QStringLiteral("rtnDeleteRecord: not deleted: ") + e.description());
            if (writeFailure) *writeFailure = e.number();
            gstrMsgText = failure;
            gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return false;
        }
        if (e.number() != vb::errNoCurrentRecord) ReportUnexpectedError(QStringLiteral("rtnDeleteRecord"));
        RecordModeOf(tab) = RecordModeEmpty;
    }
    try {
        step([&] {
            if (recordset.eof()) recordset.MovePrevious();
            else recordset.MoveNext();
        });
        // MoveNext from the last row ends at eof: with row 5 of 5 deleted, this goes back to row
        // 4.
        step([&] {
            if (recordset.eof()) recordset.MovePrevious();
        });
        // Must follow both moves, to store the neighbour's bookmark. The cast turns a negative tab
        // into a huge index, so at() throws for it too.
        step([&] { gvarBookmark.at(static_cast<std::size_t>(tab)) = recordset.Bookmark(); });
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("rtnDeleteRecord"));
    } catch (const std::out_of_range&) {
        ReportUnexpectedError(QStringLiteral("rtnDeleteRecord"), vb::VBError(vb::errSubscriptOutOfRange,
                                                                              vb::ErrorText(vb::errSubscriptOutOfRange)));
    }
    vb::Sleep(800);
    vb::DoEvents();
    // Replaces the message-box answer: after a true return, gintReturn holds the number of loaded
    // windows.
    gintReturn = static_cast<short>(vb::Form::loadedForms().size());
    return true;
}
