// Writing groups of the settings record back into the settings row, in the form it was read.
#include "core/core.h"
#include "core/modOpenControlDBCredentials.h"
#include "core/modOpenControlDBKeys.h"
#include "data/data.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Services.h"

#include <QList>

namespace {

// The positions a group writes, in the order they are written; empty for a group or item it does not know.
QList<int> groupPositions(std::int16_t group, std::int16_t item)
{
    switch (group) {
    case INISaveConnection: return {6, 7};
    case INISaveOption:
        if (item == 0)
            return {8};
        if (item == 3)
            return {11};
        return {};
    case INISaveUpdateCheck: return {17, 18};
    case INISaveWebLinks: return {13, 14, 15};
    case INISaveUserOption:
        if (item >= 1 && item <= 3)
            return {21 + item};
        return {};
    case INISaveUserField:
        if (item >= 0 && item <= 3)
            return {25 + item};
        return {};
    default: return {};
    }
}

// A failed save was told in this run: the rest of the run's automatic saves fail the same way, and are logged.
bool g_saveFailureTold = false;

} // namespace

void TellNextSettingsSaveFailure() { g_saveFailureTold = false; }

std::int16_t rtnSaveINIData(std::int16_t group, std::int16_t item)
{
    try {
        const QList<int> positions = groupPositions(group, item);
        // The settings row never holds a password in the clear; the user's credentials file keeps it.
        INIRecord stored = gINI;
        if (positions.contains(7)) {
            SaveConnectionPassword(gINI.ProviderIndex, gINI.dbConnect);
            stored.dbConnect = StripConnectionPasswords(gINI.dbConnect);
        }

        db::Recordset rs = gdbControl.OpenRecordset(gblnINIFileMode ? QStringLiteral("SELECT * FROM INIFIle")
                                                                    : QStringLiteral("SELECT * FROM INI"));
        rs.MoveFirst();
        // Most saves (each start-up's among them) store what the row already holds: such a save writes
        // nothing, so that the database is not written and flushed to the disk for no change.
        bool differs = false;
        const auto set = [&](const auto& field, const QVariant& value) {
            const QVariant before = rs.value(field);
            rs.setValue(field, value);
            const QVariant after = rs.value(field);
            const bool beforeNull = !before.isValid() || before.isNull();
            const bool afterNull = !after.isValid() || after.isNull();
            if (beforeNull != afterNull || (!afterNull && (before.metaType() != after.metaType() || before != after)))
                differs = true;
        };
        for (int position : positions) {
            const ini_keys::Key& key = ini_keys::keyAt(position);
            if (gblnINIFileMode) {
                try {
                    set(QString(QLatin1String(key.name)), ini_keys::memberValue(stored, key));
                } catch (const vb::VBError& e) {
                    if (e.number() != vb::errItemNotFound)
                        throw;
                }
            } else {
                set(position, ScrambleText(ini_keys::storedText(stored, key), 0, 1));
            }
        }
        if (rs.editMode() != db::EditMode::None) {
            if (differs)
                rs.Update();
            else
                rs.CancelUpdate();
        }
        rs.Close();
        return 0;
    } catch (const vb::VBError& e) {
        // A control database that cannot be written now (a full disk, a file or folder that may only be read,
        // another program holding it) is no fault of the program: the user is told, the setting stays as
        // stored, and what the user was doing goes on.
        if (const QString failure = WriteFailureMessage(e, WriteKind::Settings); !failure.isEmpty()) {
            WriteLog(QStringLiteral("modOpenControlDB:rtnSaveINIData: settings not saved: ") + e.description());
            if (!g_saveFailureTold) {
                g_saveFailureTold = true;
                vb::SetBusyPointer(false);
                gintReturn = short(vb::MsgBox(failure, vb::vbExclamation | vb::vbOKOnly,
                                              gstrMsgTitle.isEmpty() ? gstrTitle : gstrMsgTitle));
            }
            return 1;
        }
        ReportUnexpectedError(QStringLiteral("modOpenControlDB:rtnSaveINIData"), e);
    } catch (const std::exception&) {
        ReportUnexpectedError(QStringLiteral("modOpenControlDB:rtnSaveINIData"));
    }
}
