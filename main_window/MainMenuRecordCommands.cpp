// The record commands of the main window's data tabs: New, Modify, Cancel and Delete, and the wiring of all
// five record commands (Save included) to their menu items, toolbar keys and shortcuts.
#include "main_window/FieldNumbers.h"
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/CommonRoutines.h"
#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/db/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"
#include "platform/forms/WriteText.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// The steps of New and Modify that may meet a tab without a current row, or without its recordset (a year
// table that is missing): those steps are skipped.
template <class Step> void skippable(Step&& step)
{
    try {
        step();
    } catch (const vb::VBError& e) {
        const long n = e.number();
        if (n != vb::errNoCurrentRecord && n != 3251 && n != 6160 && n != vb::errObjectNotSet) throw;
    }
}

db::Recordset* recordsetOf(std::int16_t tab)
{
    switch (tab) {
    case 0: return &grsReserveParameters;
    case 1: return &grsReserveStudy;
    case 2: return &grsExpenseItems;
    default: return nullptr;
    }
}

} // namespace

void MainMenu::connectRecordCommands()
{
    connect(mnuNew, &QAction::triggered, this, &MainMenu::mnuNew_Click);
    connect(mnuModify, &QAction::triggered, this, &MainMenu::mnuModify_Click);
    connect(mnuSave, &QAction::triggered, this, &MainMenu::mnuSave_Click);
    connect(mnuCancel, &QAction::triggered, this, &MainMenu::mnuCancel_Click);
    connect(mnuDelete, &QAction::triggered, this, &MainMenu::mnuDelete_Click);
}

void MainMenu::mnuNew_Click()
{
    try {
        if (gintTabNumber > 2) return;
        // Components and expense items belong to the fiscal year of a Reserve Summary.
        if (gintTabNumber > 0 && mstrReserveYear.isEmpty()) {
            gstrMsgText = QStringLiteral("There is no Reserve Summary for this association.") + QStringLiteral("\r\n") +
                          QStringLiteral("Enter its Reserve Summary first; its fiscal year holds the components and "
                                         "expense items.");
            gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return;
        }
        if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
        // A tab whose rows could not be read holds another year's list perhaps: the new row goes into its own.
        if (!readTabIfNotRead(gintTabNumber)) return;
        ClearFormFields(*this, gintTabNumber);
        // A new record has no stored values: whatever is typed is read as typed.
        for (QLineEdit* box : findChildren<QLineEdit*>()) ForgetShownValue(box);
        gintRecordMode[gintTabNumber] = RecordModeAdd;
        beginEditing(RecordModeAdd);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":mnuNew_Click"));
    }
}

void MainMenu::mnuModify_Click()
{
    try {
        if (gintTabNumber > 2 || gintRecordMode[gintTabNumber] == RecordModeEmpty) return;
        if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
        // The record changed is the one read for the association and year on show; read again, the tab may
        // have none.
        if (!readTabIfNotRead(gintTabNumber) || gintRecordMode[gintTabNumber] == RecordModeEmpty) return;
        gintRecordMode[gintTabNumber] = RecordModeModify;
        beginEditing(RecordModeModify);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":mnuModify_Click"));
    }
}

void MainMenu::beginEditing(std::int16_t mode)
{
    const std::int16_t tab = gintTabNumber;
    const bool adding = mode == RecordModeAdd;
    if (tab >= 0 && tab < int(m_rereadOnCancel.size())) m_rereadOnCancel[tab] = false;
    // What is written here (the study year, the refilled unit list) is no change typed by the user: only the
    // accepted offer of the calculated contribution below marks the record as changed.
    const CodeWrites writing(*this);
    EnableDisableFormFields(*this, true, tab, false);
    // No other association can be picked while its row is entered.
    rtnEnableDisableField(*this, vb::Control::of(cboAssociations), 3);
    cmdCalculateDues->setEnabled(false);

    db::Recordset& rs = *recordsetOf(tab);
    switch (tab) {
    case 0:
        skippable([&] { gvarBookmark[0] = rs.Bookmark(); });
        if (adding) {
            txtFYEndingDate->setFocus();
            break;
        }
        txtInflationRate->setFocus();
        {
            // The contribution calculator's result differs from the entered contribution: offer it.
            const QString calculated = UnformatNumber(txtReserveContribution->text(), false).toString();
            const QString entered = UnformatNumber(txtAnnualProvision->text(), false).toString();
            const double calculatedValue = vb::IsNumeric(QVariant(calculated)) ? vb::CDbl(QVariant(calculated)) : 0.0;
            if (calculatedValue > 0 && calculated != entered) {
                gstrMsgText = QStringLiteral("The entered Annual Reserve Contribution (") + txtAnnualProvision->text() +
                              QStringLiteral(") is different from the calculated ") +
                              QStringLiteral("Annual Reserve Contribution (") + txtReserveContribution->text() +
                              QStringLiteral(").  Would you like to update the ") +
                              QStringLiteral("value with the calculated value?");
                gintReturn = static_cast<std::int16_t>(
                    vb::MsgBox(gstrMsgText, vb::vbQuestion | vb::vbYesNo, gstrMsgTitle));
                if (gintReturn == vb::vbYes) {
                    vb::WriteText(txtAnnualProvision, txtReserveContribution->text());
                    // A changed field: Save becomes available.
                    RefreshToolbar(*this, true, tab);
                }
            }
        }
        break;
    case 1:
        if (adding) txtReserveYear->setText(mstrReserveYear);
        skippable([&] { gvarBookmark[1] = rs.Bookmark(); });
        txtSequence->setFocus();
        break;
    case 2:
        if (adding) {
            LoadComboBoxes();
            txtExpenseYear->setText(mstrReserveYear);
        }
        skippable([&] { gvarBookmark[2] = rs.Bookmark(); });
        txtAccountNumberExpense->setFocus();
        break;
    default:
        break;
    }
}

void MainMenu::mnuCancel_Click()
{
    try {
        if (gintTabNumber > 2) return;
        if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
        // After a save that failed the record is shown as it is stored now.
        if (gintTabNumber >= 0 && m_rereadOnCancel[gintTabNumber]) {
            m_rereadOnCancel[gintTabNumber] = false;
            rereadTab(gintTabNumber);
        }
        // A tab without its recordset (its year table is missing) has no row to come back to.
        if (recordsetOf(gintTabNumber)->isNothing()) gintRecordMode[gintTabNumber] = RecordModeEmpty;
        DisplayFields(gintTabNumber);
        ShowRecordPosition(*this, gintTabNumber);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":mnuCancel_Click"));
    }
}

void MainMenu::mnuDelete_Click()
{
    try {
        const std::int16_t tab = gintTabNumber;
        // Only a row on show can be deleted; an empty tab offers nothing to delete.
        if (tab > 2 || gintRecordMode[tab] != RecordModeBrowse) return;
        if (!readTabIfNotRead(tab) || gintRecordMode[tab] != RecordModeBrowse) return;
        db::Recordset& rs = *recordsetOf(tab);
        if (rs.isNothing() || rs.eof() || rs.bof()) return;

        QString question = QStringLiteral("Are you sure that you want to delete the ");
        QVariant fiscalYearEnd;
        switch (tab) {
        case 0: {
            fiscalYearEnd = rs.value(QStringLiteral("FYEndingDate"));
            question += QStringLiteral("Reserve Study Summary for '") +
                        vb::Format(vb::Year(vb::CDate(fiscalYearEnd)), QStringLiteral("0000")) +
                        QStringLiteral("' and all supporting data?");
            break;
        }
        case 1: question += QStringLiteral("Reserve Component '") + txtComponent->text() + QStringLiteral("'?"); break;
        default: question += QStringLiteral("Expense Item '") + txtExpenseItem->text() + QStringLiteral("'?"); break;
        }

        // A server connection lost at an earlier attempt is opened again first.
        try {
            ReopenLostDataConnection();
        } catch (const vb::VBError& e) {
            const QString failure = WriteFailureMessage(e, WriteKind::Delete);
            if (failure.isEmpty()) throw;
            gstrMsgText = failure;
            gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
            return;
        }
        long failure = 0;
        if (rtnDeleteRecord(rs, tab, question, &failure)) {
            if (tab == 0) deleteYearRowsTelling(fiscalYearEnd);
            glngRecordCount[tab] = rs.RecordCount();
            glngRecordPosition[tab] = rs.RecordCount() > 0 ? static_cast<std::int32_t>(std::max(rs.AbsolutePosition(), 0L)) : 0;
            if (rs.RecordCount() == 0) gintRecordMode[tab] = RecordModeEmpty;
        } else if (failure == db::errUpdateConflict) {
            // Another user changed or deleted the row: it is shown as it is stored now.
            rereadTab(tab);
        }
        // The deletion told the lost server: the record stays on show as it was, nothing more is read.
        if (failure != 0 && gcnData.isConnectionLost()) return;
        DisplayFields(tab);
        ShowRecordPosition(*this, tab);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":mnuDelete_Click"));
    }
}

void MainMenu::deleteYearRowsTelling(const QVariant& fiscalYearEnd)
{
    try {
        deleteYearRows(fiscalYearEnd);
    } catch (const vb::VBError& e) {
        const QString failure = WriteFailureMessage(e, WriteKind::Delete);
        if (failure.isEmpty()) throw;
        // The summary row is gone; its year's rows stay until the year is made again.
        WriteLog(QStringLiteral("mnuDelete_Click: the year's rows are kept: ") + e.description());
        gstrMsgText = QStringLiteral("The Reserve Summary was deleted, but its year's components, expense items and ") +
                      QStringLiteral("income items are still stored: the database could not be written (") + e.description() +
                      QStringLiteral(").");
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    }
}

void MainMenu::deleteYearRows(const QVariant& fiscalYearEnd)
{
    // The year's rows go only once the summary row itself is gone.
    const QVariant left = gcnData.ExecuteScalar(
        QStringLiteral("SELECT COUNT(*) FROM ReserveParameters WHERE AssociationID = ? AND FYEndingDate = ?"),
        {glngAssociationID, fiscalYearEnd});
    if (!vb::IsNull(left) && vb::CLng(left) != 0) {
        WriteLog(QStringLiteral("mnuDelete_Click: the Reserve Summary is still there; its year's rows are kept"));
        return;
    }
    const int year = vb::Year(vb::CDate(fiscalYearEnd));
    db::Transaction transaction(gcnData);
    for (YearTable kind : {YearTable::ReserveStudy, YearTable::ExpenseItems, YearTable::IncomeItems}) {
        const QString table = YearTableName(year, kind);
        try {
            gcnData.Execute(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE AssociationID = ?"),
                            {glngAssociationID});
        } catch (const vb::VBError& e) {
            // A year without one of its tables has nothing there to delete.
            WriteLog(QStringLiteral("mnuDelete_Click: ") + table + QStringLiteral(": ") + e.description());
        }
    }
    transaction.commit();
}

void MainMenu::reattachReserveSummary()
{
    try {
        if (grsReserveParameters == m_summaryRecordset || !gcnData || !gcnData.isOpen()) return;
        const QString shown = txtFYEndingDate->text();
        grsReserveParameters = gcnData.OpenRecordset(
            QStringLiteral("SELECT * From ReserveParameters WHERE AssociationID = ? ORDER BY FYEndingDate"),
            {glngAssociationID});
        m_summaryRecordset = grsReserveParameters;
        db::Recordset& rs = grsReserveParameters;
        glngRecordCount[0] = rs.RecordCount();
        if (rs.eof()) return;
        const QDate shownDate = vb::ReadTypedDate(shown).value_or(QDate());
        rs.MoveLast();
        for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
            if (shownDate.isValid() && vb::CDate(rs.value(QStringLiteral("FYEndingDate"))).date() == shownDate) break;
        if (rs.eof()) rs.MoveLast();
        glngRecordPosition[0] = rs.AbsolutePosition();
        gvarBookmark[0] = rs.Bookmark();
        // The other tabs read their rows again from the new connection when they are shown.
        grsReserveStudy = db::Recordset();
        grsExpenseItems = db::Recordset();
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":Form_Activate"));
    }
}
