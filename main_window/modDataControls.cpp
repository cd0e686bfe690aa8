// Record navigation for every data-entry window: one recordset per slot, with the position counted here
// (never read from the recordset), the count as last read, the bookmark and the slot's record mode.
#include "main_window/main_window.h"

#include "core/core.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/vb/Format.h"

#include <functional>

namespace {

const QString CountFormat = QStringLiteral("#,##0;-#,##0");

// No object and an operation the provider does not offer abandon the one statement; the next one runs.
void skipping(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const vb::VBError& e) {
        if (e.number() == vb::errObjectNotSet || e.number() == 3251) return;
        throw;
    }
}

// The moves of the two recoveries at the ends. Without any row there is nothing to reach: they give up
// quietly, so the routine still returns.
void toFirst(db::Recordset& rs, std::int32_t& position)
{
    vb::Beep();
    try {
        skipping([&] { rs.MoveFirst(); });
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) throw;
    }
    position = 1;
}

void toLast(db::Recordset& rs, std::int32_t& position, std::int32_t& count)
{
    vb::Beep();
    try {
        skipping([&] { rs.MoveLast(); });
        skipping([&] { count = static_cast<std::int32_t>(rs.RecordCount()); });
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) throw;
    }
    position = count;
}

bool atEof(const db::Recordset& rs)
{
    bool result = false;
    skipping([&] { result = rs.eof(); });
    return result;
}

bool atBof(const db::Recordset& rs)
{
    bool result = false;
    skipping([&] { result = rs.bof(); });
    return result;
}

} // namespace

QString DataControl(std::int16_t action, db::Recordset& rs, std::int16_t slot)
{
    if (action >= 10) {
        try {
            vb::Raise(vb::errInvalidCall);
        } catch (const vb::VBError&) {
            ReportUnexpectedError(QStringLiteral("DataControl Action"));
        }
    }
    try {
        if (slot < 0 || slot >= RecordCountSlotCount) vb::Raise(vb::errSubscriptOutOfRange);
        std::int32_t& position = glngRecordPosition[slot];
        std::int32_t& count = glngRecordCount[slot];

        try {
            switch (action) {
            case DataControlRefresh:
                skipping([&] { rs.MoveLast(); });
                skipping([&] { count = static_cast<std::int32_t>(rs.RecordCount()); });
                skipping([&] { rs.MoveFirst(); });
                position = 1;
                gintRecordMode[slot] = RecordModeBrowse;
                break;
            case DataControlFirst:
                if (atBof(rs)) vb::Beep();
                skipping([&] { rs.MoveFirst(); });
                position = 1;
                break;
            case DataControlPrior:
                if (!atBof(rs)) {
                    skipping([&] { rs.MovePrevious(); });
                    if (position != 0) --position;
                }
                break;
            case DataControlNext:
                if (!atEof(rs)) {
                    skipping([&] { rs.MoveNext(); });
                    if (position != 0) ++position;
                }
                break;
            case DataControlLast:
                if (atEof(rs)) vb::Beep();
                skipping([&] { rs.MoveLast(); });
                skipping([&] { count = static_cast<std::int32_t>(rs.RecordCount()); });
                position = count;
                break;
            default:
                break;
            }
            // Past either end: back to the end record, with a beep.
            if (atEof(rs)) toLast(rs, position, count);
            else if (atBof(rs)) toFirst(rs, position);
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errNoCurrentRecord) throw;
            switch (action) {
            case DataControlRefresh:
            case DataControlLast:
                count = 0;
                position = 0;
                gintRecordMode[slot] = RecordModeEmpty;
                return QString();
            case DataControlNext:
                toLast(rs, position, count);
                break;
            default:
                toFirst(rs, position);
                break;
            }
        }

        // From here on nothing fails the routine.
        QString text = QStringLiteral("Record ") + vb::Format(position, CountFormat);
        try {
            gvarBookmark[slot] = rs.Bookmark();
        } catch (const vb::VBError&) {
            // No bookmark to keep: the saved one stays.
        }
        if (count > 0) text += QStringLiteral(" of ") + vb::Format(count, CountFormat);
        return text;
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("DataControl"));
    }
}
