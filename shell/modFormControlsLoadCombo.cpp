// Filling a drop-down list from a query: each row's text with its key in the entry's item data.
#include "core/core.h"
#include "data/data.h"
#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VBError.h"
#include "shell/modFormControls.h"

QVariant LoadComboFromSQL(vb::Control list, const QString& sql, const QVariant& keyField, const QString& textField,
                          const QVariant& firstEntry, const QVariantList& values)
{
    vb::SetBusyPointer(true);
    vb::DoEvents();
    db::Connection connection;
    db::Recordset rs;
    QVariant result = 0;
    try {
        connection = db::Connection::New();
        connection.setConnectionTimeout(30);
        connection.Open(gstrConnectionString);
        list.clear();
        const QString first = firstEntry.isNull() ? QString() : firstEntry.toString();
        if (!first.isEmpty()) {
            list.addItem(first);
            list.setItemData(list.newIndex(), first.startsWith(QLatin1Char('<')) ? -1 : 0);
        }
        // The SQL text is the caller's constant; the values are bound, so the dialect pass never sees them.
        rs = connection.OpenRecordset(CleanSQL(sql), values);
        if (rs.eof()) vb::Raise(vb::errNoCurrentRecord, QStringLiteral("No current record."));
        const bool withKey = !keyField.isNull() && keyField.isValid();
        for (; !rs.eof(); rs.MoveNext()) {
            try {
                const QVariant text = rs.value(textField);
                if (text.isNull() || text.toString().isEmpty()) continue;
                list.addItem(vb::Trim(text.toString()));
                if (withKey) list.setItemData(list.newIndex(), vb::CLng(rs.value(keyField.toString())));
            } catch (const vb::VBError& e) {
                if (e.number() != vb::errTypeMismatch) throw;
            }
        }
    } catch (const vb::VBError& e) {
        // An empty result, or a database that is not there, fills nothing without a word (the caller shows the
        // first entry alone); a database held by another program is told as every read that meets it is.
        if (e.number() == db::errTableInUse || e.number() == db::errFileInUse) TellReadFailure(e);
        result = -1;
    }
    try {
        if (rs && rs.isOpen()) rs.Close();
        if (connection) connection.Close();
    } catch (const vb::VBError&) {
        // Closing what could not be used changes nothing for the caller.
    }
    vb::SetBusyPointer(false);
    return result;
}
