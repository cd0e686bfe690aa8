// The association selector, the unit list and the Reserve Summary's monthly expense total.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "shell/RecordModeSlots.h"
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

const QString MoneyFormat = QStringLiteral("$#,##0.00;($#,##0.00)");

// The first row of INIFile holds the association picked last, for every copy that shares the database.
db::Recordset openLastAssociation() { return gcnData.OpenRecordset(QStringLiteral("SELECT LastAssociationID FROM INIFile")); }

// Stores the pick for the next start. A database that cannot be written just now (one that can only be read,
// an account the server lets only read, a full disk, a lost server) keeps its stored pick: this copy still
// shows the association picked. Any other failure is the program's own.
void storeLastAssociation(std::int32_t id)
{
    try {
        db::Recordset last = openLastAssociation();
        // A database without the settings row has nowhere to keep it.
        if (!last.eof() && vb::CLng(last.value(QStringLiteral("LastAssociationID"))) != id) {
            last.setValue(QStringLiteral("LastAssociationID"), id);
            last.Update();
        }
        last.Close();
    } catch (const vb::VBError& e) {
        if (!IsOutsideWriteFailure(e)) throw;
        WriteLog(QStringLiteral("LastAssociationID not stored: ") + e.description());
    }
}

} // namespace

void MainMenu::LoadComboBoxes()
{
    // Refilling the lists is no change of the record on show.
    const CodeWrites writing(*this);
    try {
        vb::Control units = vb::Control::of(cboUnits);
        vb::Control associations = vb::Control::of(cboAssociations);

        // A unit chosen in an edit that is still under way survives the refill.
        const QVariant unit = GetComboValue(units);
        gintReturn = static_cast<std::int16_t>(
            LoadComboFromSQL(units, QStringLiteral("SELECT ID, UnitName FROM Units ORDER BY UnitName"),
                             QStringLiteral("ID"), QStringLiteral("UnitName"))
                .toInt());
        units.setListIndex(-1);
        if (unit.isValid()) SetComboElement(units, unit, gintTabNumber);

        gintReturn = static_cast<std::int16_t>(
            LoadComboFromSQL(associations,
                             QStringLiteral("SELECT AssociationID, AssociationName FROM Associations "
                                            "ORDER BY AssociationID"),
                             QStringLiteral("AssociationID"), QStringLiteral("AssociationName"))
                .toInt());
        associations.setListIndex(-1);

        if (!m_lastAssociationRead) {
            db::Recordset last = openLastAssociation();
            glngAssociationID = vb::CLng(last.value(QStringLiteral("LastAssociationID")));
            last.Close();
            m_lastAssociationRead = true;
            // A start whose last association is gone opens the first one listed.
            replaceMissingAssociation();
        }

        // A selection made here is no pick of the user: the selector's Click does not run for it.
        gintReturn = static_cast<std::int16_t>(SetComboElement(associations, glngAssociationID, 0).toInt());
        cboAssociations->setVisible(true);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":LoadComboBoxes"));
    }
}

void MainMenu::cboAssociations_Click()
{
    try {
        // A locked selector (tabs 1 to 3) refuses every way of changing it, assistive technology included:
        // the tabs would otherwise show two associations.
        if (vb::Control::of(cboAssociations).locked()) {
            gintReturn = static_cast<std::int16_t>(
                SetComboElement(vb::Control::of(cboAssociations), glngAssociationID, 0).toInt());
            return;
        }
        const QVariant picked = GetComboValue(vb::Control::of(cboAssociations));
        const std::int32_t id = picked.isValid() ? vb::CLng(picked) : 0;
        if (id == glngAssociationID || id < 0) return;
        // Not read now: the association shown stays, and so does the list's pick of it.
        const auto keepShown = [this] {
            gintReturn = static_cast<std::int16_t>(
                SetComboElement(vb::Control::of(cboAssociations), glngAssociationID, 0).toInt());
        };
        if (!DataConnectionReady()) return keepShown();

        storeLastAssociation(id);

        gblnRegenerate = true;
        const std::int32_t shownId = glngAssociationID;
        const QString shownName = gstrAssociationName;
        glngAssociationID = id;
        gstrAssociationName = cboAssociations->currentText();
        try {
            if (loadTab(gintTabNumber)) DisplayFields(gintTabNumber);
        } catch (const vb::VBError& e) {
            if (ReadFailureMessage(e).isEmpty()) throw;
            glngAssociationID = shownId;
            gstrAssociationName = shownName;
            TellReadFailure(e);
            return keepShown();
        }

        grsAssociations = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM Associations WHERE AssociationID = ?"),
                                                {id});
        // Another copy may have deleted the row a moment ago: the log line then names no association.
        const QString name = grsAssociations.eof() ? QString()
                                                   : grsAssociations.value(QStringLiteral("AssociationName")).toString();
        WriteLog(QStringLiteral("Opening ") + QString::number(id) + QStringLiteral(" - ") + name);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":cboAssociations_Click"));
    }
}

bool MainMenu::replaceMissingAssociation()
{
    db::Recordset list = gcnData.OpenRecordset(
        QStringLiteral("SELECT AssociationID, AssociationName FROM Associations ORDER BY AssociationID"));
    for (; !list.eof(); list.MoveNext())
        if (vb::CLng(list.value(QStringLiteral("AssociationID"))) == glngAssociationID) return false;
    // None left: 0 names no association, and the tabs show the empty state (once: it stays so).
    std::int32_t id = 0;
    QString name;
    const bool listed = list.RecordCount() > 0;
    if (!listed && m_noAssociationLeft) return false;
    m_noAssociationLeft = !listed;
    if (listed) {
        list.MoveFirst();
        id = vb::CLng(list.value(QStringLiteral("AssociationID")));
        name = list.value(QStringLiteral("AssociationName")).toString();
    }
    list.Close();
    WriteLog(QStringLiteral("Association ") + QString::number(glngAssociationID) +
             QStringLiteral(" is no longer listed; opening ") + QString::number(id) + QStringLiteral(" - ") + name);

    storeLastAssociation(id);

    gblnRegenerate = true;
    glngAssociationID = id;
    gstrAssociationName = name;
    // Nothing read for the association that went stays on show or in an edit.
    grsReserveStudy = db::Recordset();
    grsExpenseItems = db::Recordset();
    grsAssociations = listed ? gcnData.OpenRecordset(
                                   QStringLiteral("SELECT * FROM Associations WHERE AssociationID = ?"), {id})
                             : db::Recordset();
    return true;
}

void MainMenu::showAnotherAssociationIfGone()
{
    try {
        if (!m_lastAssociationRead || !gcnData || !gcnData.isOpen()) return;
        if (!replaceMissingAssociation()) return;
        // The Reserve Summary of the association now current, as after a pick; an edit of a record of the
        // association that went cannot be saved any more.
        for (std::int16_t slot = 1; slot <= 3; ++slot)
            if (gintRecordMode[slot] == RecordModeAdd || gintRecordMode[slot] == RecordModeModify)
                gintRecordMode[slot] = RecordModeBrowse;
        RefreshToolbar(*this, false, 0);
        gintTabNumber = 0;
        {
            const QSignalBlocker quiet(SSTab1);
            SSTab1->setCurrentIndex(0);
        }
        m_shownTab = 0;
        LoadFields();
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":Form_Activate"));
    }
}

void MainMenu::DisplayMonthlyExpense(std::int16_t tab)
{
    if (tab != 0) return;
    txtMonthlyExpenses->setText(
        vb::ShownNumber(vb::Format(QVariant::fromValue(CalculateMonthlyExpense(mstrReserveYear)), MoneyFormat)));
}
