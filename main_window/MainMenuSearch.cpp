// The main window's search and find next: the components of the Reserve Detail tab by sequence number,
// account number or description.
#include "main_window/MainMenu.h"
#include "main_window/RecordSearch.h"
#include "main_window/SearchScreen.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"

#include <optional>

namespace {

// The last search of the components, repeated by find next from the record after the current one.
std::optional<SearchCriterion> glastComponentSearch;
// The text as typed, kept beside the criterion so that a miss in find next can quote it in its
// message.
QString glastComponentSearchText;

constexpr std::int16_t ReserveDetailTab = 1;

// Options 0 and 1 compare a number for equality, and every other option value looks for the text
// inside the description. The result is empty when MakeSearchCriterion gives none, so callers must
// test it before using it.
std::optional<SearchCriterion> componentCriterion(std::int16_t option, const QString& text)
{
    switch (option) {
    case 0: return MakeSearchCriterion(QStringLiteral("Sequence"), SearchCriterion::Kind::EqualsNumber, text);
    case 1: return MakeSearchCriterion(QStringLiteral("AccountNumber"), SearchCriterion::Kind::EqualsNumber, text);
    default: return MakeSearchCriterion(QStringLiteral("Component"), SearchCriterion::Kind::Contains, text);
    }
}

// The component shown before the search; nothing when the tab has no current record.
QVariant currentBookmark()
{
    try {
        // A tab without a study year has no recordset at all.
        if (grsReserveStudy.isNothing()) return {};
        return grsReserveStudy.Bookmark();
    } catch (const vb::VBError& e) {
        // Standing on no record is an ordinary state here and becomes an invalid QVariant. Other
        // errors go on to the caller's handler, which reports them.
        if (e.number() != vb::errNoCurrentRecord) throw;
        return {};
    }
}

// An invalid bookmark means there was no place to return to, and possibly no recordset, so
// grsReserveStudy is touched only when currentBookmark got a value from it.
void backTo(const QVariant& bookmark)
{
    if (bookmark.isValid()) grsReserveStudy.setBookmark(bookmark);
}

} // namespace

void ShowSearchMiss(const QString& searchText)
{
    gstrMsgText = QStringLiteral("No information found for '") + searchText + QStringLiteral("'\r\n") +
                  QStringLiteral("Be sure the correct key and search function were specified");
    vb::Beep();
    vb::SetBusyPointer(false);
    gintReturn = static_cast<short>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

void MainMenu::FindRecords()
{
    try {
        // Unsaved changes are settled first, because the search moves the current record and
        // DisplayFields then shows the fields again.
        if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
        if (!DataConnectionReady() || !readTabIfNotRead(gintTabNumber)) return;
        if (gintTabNumber == ReserveDetailTab) {
            ShowSearchScreen(QStringLiteral("Search for Sequence #"), QStringLiteral("Search for Account #"),
                             QStringLiteral("Search for Component"));
            vb::SetBusyPointer(true);
            SetStatusMessage(this, QStringLiteral("Searching..."));
            // Lets the pointer and the status text be painted before the search occupies the
            // thread.
            vb::DoEvents();
            if (!gstrSearchText.isEmpty()) {
                const QString text = gstrSearchText;
                const std::optional<SearchCriterion> criterion = componentCriterion(gintSearchOption, text);
                const QVariant before = currentBookmark();
                gvarBookmark[ReserveDetailTab] = before;
                // Stored even when empty, so after an unusable text find next skips its search
                // instead of repeating an older one.
                glastComponentSearch = criterion;
                glastComponentSearchText = text;
                // A text the option cannot use (letters for a number) finds nothing, and says so.
                if (criterion) gstrFindCriteria = criterion->text();
                // The order matters: the criterion is dereferenced and the recordset searched only
                // after both are known to exist.
                if (!criterion || grsReserveStudy.isNothing() || !FindRecordForward(grsReserveStudy, *criterion, true)) {
                    ShowSearchMiss(text);
                    backTo(before);
                }
            }
        }
        DisplayFields(gintTabNumber);
        vb::SetBusyPointer(false);
        SetStatusMessage(this, QString());
    } catch (const vb::VBError&) {
        vb::SetBusyPointer(false);
        ReportReadError(objectName() + QStringLiteral(":FindRecords"));
    }
}

void MainMenu::FindNextRecord()
{
    try {
        if (gintTabNumber == ReserveDetailTab && glastComponentSearch) {
            if (!ConfirmAbandonChanges(*this, gintTabNumber)) return;
            if (!readTabIfNotRead(gintTabNumber)) return;
            const QVariant before = currentBookmark();
            gvarBookmark[ReserveDetailTab] = before;
            // Without a current record there is nothing to continue from, which counts as a miss.
            // The test also keeps a missing recordset from being searched.
            if (!before.isValid() || !FindRecordForward(grsReserveStudy, *glastComponentSearch, false)) {
                ShowSearchMiss(glastComponentSearchText);
                backTo(before);
            }
        }
        DisplayFields(gintTabNumber);
        vb::SetBusyPointer(false);
        SetStatusMessage(this, QString());
    } catch (const vb::VBError&) {
        vb::SetBusyPointer(false);
        ReportReadError(objectName() + QStringLiteral(":FindNext"));
    }
}
