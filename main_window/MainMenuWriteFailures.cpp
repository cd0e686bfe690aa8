// Saves and deletes of the main window that fail for a reason outside the program (another user changed the
// row, the server went away, a full disk, a database that can only be read): the user is told, the edit stays
// with everything typed, and Cancel shows the record as it is stored now.
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"

namespace {

db::Recordset& recordsetOf(std::int16_t tab)
{
    return tab == 0 ? grsReserveParameters : tab == 1 ? grsReserveStudy : grsExpenseItems;
}

// The column that tells a tab's row from the others whatever else was changed in it.
QString identityColumn(std::int16_t tab)
{
    return tab == 0 ? QStringLiteral("FYEndingDate") : tab == 1 ? QStringLiteral("ID") : QStringLiteral("ExpenseItem");
}

} // namespace

void MainMenu::keepEditAfterWriteFailure(std::int16_t tab, const vb::VBError& e, const QString& message)
{
    WriteLog(QStringLiteral("UpdateFields: not saved: ") + e.description());
    if (tab >= 0 && tab < int(m_rereadOnCancel.size())) m_rereadOnCancel[tab] = true;
    gstrMsgText = message;
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

bool MainMenu::rereadTab(std::int16_t tab)
{
    if (tab < 0 || tab > 2) return false;
    try {
        ReopenLostDataConnection();
        readTabStandingOnCurrent(tab);
        return true;
    } catch (const vb::VBError& e) {
        // The database cannot be read just now: the tab shows the rows as read before.
        WriteLog(QStringLiteral("The rows of tab ") + QString::number(tab) + QStringLiteral(" could not be read again: ") +
                 e.description());
        return false;
    }
}

void MainMenu::readTabStandingOnCurrent(std::int16_t tab)
{
    db::Recordset& rs = recordsetOf(tab);
    QVariant identity;
    try {
        if (!rs.isNothing() && !rs.eof() && !rs.bof()) identity = rs.value(identityColumn(tab));
    } catch (const vb::VBError&) {
        // No current row: the first one is shown.
    }
    if (!loadTab(tab)) return;
    if (rs.isNothing() || rs.eof()) return;
    if (!identity.isValid()) return;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
        if (rs.value(identityColumn(tab)) == identity) break;
    // A row that another user deleted is gone: the first row stands in for it.
    if (rs.eof()) rs.MoveFirst();
    glngRecordPosition[tab] = static_cast<std::int32_t>(rs.AbsolutePosition());
    gvarBookmark[tab] = rs.Bookmark();
}
