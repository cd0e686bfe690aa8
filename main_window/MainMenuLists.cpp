// The association selector, the unit list and the Reserve Summary's monthly expense total.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "engine/engine.h"
#include "shell/modFormControls.h"

#include "platform/vb/Format.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString MoneyFormat = QStringLiteral("$#,##0.00;($#,##0.00)");

// The first row of INIFile holds the association picked last, for every copy that shares the database.
db::Recordset openLastAssociation() { return gcnData.OpenRecordset(QStringLiteral("SELECT LastAssociationID FROM INIFile")); }

} // namespace

void MainMenu::LoadComboBoxes()
{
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
        }

        // A selection made here is no pick of the user: the selector's Click does not run for it.
        gintReturn = static_cast<std::int16_t>(SetComboElement(associations, glngAssociationID, 0).toInt());
        cboAssociations->setVisible(true);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":LoadComboBoxes"));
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

        db::Recordset last = openLastAssociation();
        last.setValue(QStringLiteral("LastAssociationID"), id);
        last.Update();
        last.Close();

        gblnRegenerate = true;
        glngAssociationID = id;
        gstrAssociationName = cboAssociations->currentText();
        LoadFields();

        grsAssociations = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM Associations WHERE AssociationID = ?"),
                                                {id});
        // Another copy may have deleted the row a moment ago: the log line then names no association.
        const QString name = grsAssociations.eof() ? QString()
                                                   : grsAssociations.value(QStringLiteral("AssociationName")).toString();
        WriteLog(QStringLiteral("Opening ") + QString::number(id) + QStringLiteral(" - ") + name);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":cboAssociations_Click"));
    }
}

void MainMenu::DisplayMonthlyExpense(std::int16_t tab)
{
    if (tab != 0) return;
    txtMonthlyExpenses->setText(vb::Format(QVariant::fromValue(CalculateMonthlyExpense(mstrReserveYear)), MoneyFormat));
}
