/*
 * Builds a window's toolbar from a mask of command bits and then keeps its buttons and menu items
 * in step with the window's record-mode slot. SetToolbars lays out the buttons from one table.
 * Later, RefreshToolbar stores the pending-changes flag and hands the slot's mode to
 * SetToolbarMode, which turns it into masks that EnableDisableToolbars applies through a second
 * table. The Records menu hangs on the toolbar: AddRecordMenuItems creates the items and
 * FollowToolbarKeys ties them to the buttons, so the buttons must exist by then.
 */
#include "shell/SetToolBar.h"

#include "core/core.h"
#include "data/data.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/forms/Toolbar.h"
#include "platform/vb/VBError.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One command bit as SetToolbars builds it: its pictures (imgPicture indexes), whether a separator comes
// first, its button keys with their tool tips, and the menu item it shows.
struct BuildStep {
    std::int32_t bit;
    std::vector<int> pictures;
    bool separatorBefore;
    QStringList keys;
    // Must return one tip for each key, because SetToolbars reads both lists with the same index.
    // The pictures must match the keys one for one as well, since a running count of keys selects
    // the picture.
    std::function<QStringList(const QString& tipWord)> tips;
    const char* menuItem;
};

const std::vector<BuildStep>& buildSteps()
{
    // The order here is the order of the buttons and of their pictures in the image list. The tips
    // are functions, so the Exit tip takes gstrTitle as it stands when a toolbar is built, not
    // when this table is first made.
    static const std::vector<BuildStep> steps = {
        {ToolbarNew, {0}, false, {"new"}, [](const QString& w) { return QStringList{"New " + w}; }, "mnuNew"},
        {ToolbarOpen, {1}, false, {"open"}, [](const QString& w) { return QStringList{"Open " + w}; }, nullptr},
        {ToolbarModify, {21}, false, {"modify"}, [](const QString& w) { return QStringList{"Modify " + w}; },
         "mnuModify"},
        {ToolbarSave, {2}, false, {"save"}, [](const QString& w) { return QStringList{"Save " + w}; }, "mnuSave"},
        {ToolbarCancel, {15}, false, {"cancel"}, [](const QString&) { return QStringList{"Cancel Changes"}; },
         "mnuCancel"},
        {ToolbarDelete, {3}, false, {"delete"}, [](const QString&) { return QStringList{"Delete Record"}; },
         "mnuDelete"},
        {ToolbarClipboard, {17, 18, 19}, true, {"cut", "copy", "paste"},
         [](const QString&) { return QStringList{"Cut Field", "Copy Field", "Paste Field"}; }, "mnuEdit"},
        {ToolbarPrint, {4}, true, {"print"}, [](const QString&) { return QStringList{"Print Reports"}; },
         "mnuPrint"},
        {ToolbarPreview, {5}, false, {"preview"}, [](const QString&) { return QStringList{"Print Preview"}; },
         "mnuPrintPreview"},
        {ToolbarNavigate, {6, 7, 8, 9}, true, {"movefirst", "moveprior", "movenext", "movelast"},
         [](const QString&) {
             return QStringList{"Move to First Record", "Move to Prior Record", "Move to Next Record",
                                "Move to Last Record"};
         },
         "mnuNavigation"},
        {ToolbarSearch, {10, 11}, true, {"search", "findnext"},
         [](const QString&) { return QStringList{"Search for Record", "Find Next Record"}; }, nullptr},
        // A separator always stands between the search commands and the return command.
        {0, {}, true, {}, nullptr, nullptr},
        {ToolbarReturn, {12}, false, {"return"}, [](const QString&) { return QStringList{"Return"}; }, nullptr},
        {ToolbarExit, {13}, false, {"exit"}, [](const QString&) { return QStringList{"Exit " + gstrTitle}; },
         nullptr},
        {ToolbarHelp, {14}, true, {"help"}, [](const QString&) { return QStringList{"Help"}; }, nullptr},
    };
    return steps;
}

// One member whose Enabled state EnableDisableToolbars sets: a toolbar key or a menu item (with its index).
struct Member {
    const char* key = nullptr;
    const char* menuItem = nullptr;
    int menuIndex = -1;
};

// How a command's state follows from the enable argument: Enable takes it unchanged, Modify also
// needs a slot whose mode is not RecordModeEmpty, and Navigation also needs at least two records.
// The extra conditions can only hold a command back; a request to disable is carried out for all
// three.
enum class Value { Enable, Modify, Navigation };

struct EnableStep {
    std::int32_t bit;
    Value value;
    std::vector<Member> members;
};

Member button(const char* key) { return {key, nullptr, -1}; }
Member menu(const char* name, int index = -1) { return {nullptr, name, index}; }

const std::vector<EnableStep>& enableSteps()
{
    // Search shares the Navigation rule, so with a record count of 1 the search and find-next
    // commands are disabled together with the four move commands.
    static const std::vector<EnableStep> steps = {
        {ToolbarNew, Value::Enable, {button("new"), menu("mnuNew")}},
        {ToolbarOpen, Value::Enable, {button("open"), menu("mnuOpen")}},
        {ToolbarModify, Value::Modify, {button("modify"), menu("mnuModify")}},
        {ToolbarSave, Value::Enable, {button("save"), menu("mnuSave")}},
        {ToolbarCancel, Value::Enable, {button("cancel"), menu("mnuCancel")}},
        {ToolbarDelete, Value::Modify, {button("delete"), menu("mnuDelete")}},
        {ToolbarClipboard, Value::Modify,
         {button("cut"), menu("mnuCut"), button("copy"), menu("mnuCopy"), button("paste"), menu("mnuPaste")}},
        {ToolbarPrint, Value::Modify, {button("print"), menu("mnuPrint")}},
        {ToolbarPreview, Value::Modify, {button("preview"), menu("mnuPreview")}},
        {ToolbarNavigate, Value::Navigation,
         {button("movefirst"), menu("mnuNavigateRecord", 1), button("moveprior"), menu("mnuNavigateRecord", 2),
          button("movenext"), menu("mnuNavigateRecord", 3), button("movelast"), menu("mnuNavigateRecord", 4),
          menu("mnuNavigation")}},
        {ToolbarSearch, Value::Navigation,
         {menu("mnuFind"), button("search"), menu("mnusearch"), button("findnext"), menu("mnuFindNext")}},
        {ToolbarReturn, Value::Enable, {button("return"), menu("mnuReturn")}},
        {ToolbarExit, Value::Enable, {button("exit"), menu("mnuExit")}},
        {ToolbarHelp, Value::Enable, {button("help"), menu("mnuHelp")}},
    };
    return steps;
}

} // namespace

void SetToolbars(vb::Form& imageSource, vb::Form& target, std::int32_t buttons, const QVariant& imageSize)
{
    try {
        auto* images = target.find<vb::ImageList>(QStringLiteral("ImageList1"));
        auto* toolbar = target.find<vb::Toolbar>(QStringLiteral("Toolbar1"));
        if (images) {
            images->setImageHeight(imageSize.toInt());
            images->setImageWidth(imageSize.toInt());
        }
        const QString tipWord = (buttons & ToolbarOpen) ? QStringLiteral("File") : QStringLiteral("Record");

        // First pass: the image list is filled before a button refers to it. A missing picture
        // raises error 340, which the catch below reports, and the second pass then never runs, so
        // no buttons are added.
        for (const BuildStep& step : buildSteps()) {
            if (step.bit == 0 || !(buttons & step.bit)) continue;
            for (int index : step.pictures) {
                vb::Control picture = imageSource.control(QStringLiteral("imgPicture"), index);
                if (picture.isNull())
                    vb::Raise(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
                if (images) images->add(picture.picture());
            }
        }

        if (toolbar) {
            toolbar->setImageList(images);
            toolbar->addButton({}, vb::Toolbar::tbrSeparator);
        }
        // Numbers the buttons from 1 in the order their pictures were added, so the image list
        // must be empty beforehand. With New, Save and Clipboard in the mask, pictures 0, 2, 17,
        // 18 and 19 become images 1 to 5, and Cut gets number 3. Separators do not count.
        int counter = 0;
        for (const BuildStep& step : buildSteps()) {
            const bool always = step.bit == 0;
            if (!always && !(buttons & step.bit)) continue;
            if (step.separatorBefore && toolbar) toolbar->addButton({}, vb::Toolbar::tbrSeparator);
            // The separator-only step has no tips function; calling the empty one would throw an
            // exception that the VBError handler does not catch.
            if (always) continue;
            const QStringList tips = step.tips(tipWord);
            for (int i = 0; i < step.keys.size(); ++i) {
                ++counter;
                if (!toolbar) continue;
                QAction* b = toolbar->addButton(step.keys[i], vb::Toolbar::tbrDefault, counter);
                vb::Toolbar::setToolTipText(b, tips[i]);
                vb::Toolbar::setDescription(b, tips[i]);
            }
            if (step.menuItem) target.control(QString::fromLatin1(step.menuItem)).setVisible(true);
        }

        if (toolbar) {
            toolbar->setWrappable(false);
            toolbar->setAllowCustomize(false);
        }
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("SetToolbars"));
    }
}

void RefreshToolbar(vb::Form& window, bool changesPending, std::int16_t slot)
{
    // Stored before the mode is applied, because SetToolbarMode reads the flag to decide whether
    // Save is enabled.
    gblnChangesPending = changesPending;
    // The yield may run other event handlers that change the slot's mode, so the mode is read only
    // afterwards. A slot out of range raises at that point, with the flag already stored.
    vb::DoEvents();
    gintReturn = static_cast<short>(vb::Form::loadedForms().size());
    SetToolbarMode(window, RecordModeOf(slot), slot);
}

void SetToolbarMode(vb::Form& window, std::int16_t mode, std::int16_t slot)
{
    // None of the masks below contains the Return, Exit or Help bits (0x000E), so a change of mode
    // leaves those three as they were.
    switch (mode) {
    case RecordModeBrowse:
        // 0x72F0 is New, Open, Modify, Delete, Print, Preview, Navigate and Search; 0x0D00 is
        // Save, Cancel and Clipboard.
        EnableDisableToolbars(window, true, 0x72F0, slot);
        EnableDisableToolbars(window, false, 0x0D00, slot);
        break;
    case RecordModeModify:
    case RecordModeAdd:
        // Cancel and Clipboard (0x0500) are offered at once, but Save (0x0800) only while changes
        // are pending. The browsing commands are off until the edit ends.
        EnableDisableToolbars(window, true, 0x0500, slot);
        EnableDisableToolbars(window, gblnChangesPending, 0x0800, slot);
        EnableDisableToolbars(window, false, 0x72F0, slot);
        break;
    case RecordModeCancelOnly:
        // Cancel alone stays on; 0x7BF0 is every other command from Search up to Modify.
        EnableDisableToolbars(window, true, 0x0400, slot);
        EnableDisableToolbars(window, false, 0x7BF0, slot);
        break;
    case RecordModeEmpty:
        // With no current record, New (0x2000) is the one command left to enable, and it still
        // stays off when the database is read-only.
        EnableDisableToolbars(window, true, 0x2000, slot);
        EnableDisableToolbars(window, false, 0x5FF0, slot);
        break;
    default:
        break;
    }
}

namespace {

// Commands that write to the data database: none of them is offered while it can only be read. Preparing
// a report makes the projection's tables again, so printing writes too.
constexpr std::int32_t WritingCommands = ToolbarNew | ToolbarModify | ToolbarSave | ToolbarDelete | ToolbarPrint;

} // namespace

bool DataDatabaseReadOnly()
{
    try {
        return gcnData && gcnData.isOpen() && gcnData.IsReadOnly();
    } catch (const vb::VBError&) {
        // A failure while asking counts as not read-only, so the writing commands remain offered.
        return false;
    }
}

void EnableDisableToolbars(vb::Form& window, bool enable, std::int32_t buttons, std::int16_t slot)
{
    // The database is asked only when a writing command is about to be enabled; disabling needs no
    // answer.
    const bool readOnly = enable && (buttons & WritingCommands) && DataDatabaseReadOnly();
    // A slot without a record mode or a record count leaves the value at its safe default: disabled.
    const bool modifyValue = slot >= 0 && slot < RecordModeSlotCount && gintRecordMode[slot] != RecordModeEmpty
        && enable;
    const bool navigationValue = RecordCountOf(slot) >= 2 && enable;
    auto* toolbar = window.find<vb::Toolbar>(QStringLiteral("Toolbar1"));

    for (const EnableStep& step : enableSteps()) {
        if (!(buttons & step.bit)) continue;
        // For example, enabling 0x72F0 on a read-only database with three records and slot mode
        // Browse turns on Open, Preview, Navigate and Search, while New, Modify, Delete and Print
        // come out disabled.
        const bool value = (step.value == Value::Enable ? enable
            : step.value == Value::Modify               ? modifyValue
                                                        : navigationValue) &&
                           !(readOnly && (step.bit & WritingCommands));
        for (const Member& m : step.members) {
            if (m.key) {
                if (QAction* b = toolbar ? toolbar->button(QString::fromLatin1(m.key)) : nullptr) b->setEnabled(value);
            } else {
                const QString name = QString::fromLatin1(m.menuItem);
                vb::Control item = m.menuIndex >= 0 ? window.control(name, m.menuIndex) : window.control(name);
                item.setEnabled(value);
            }
        }
    }
}

namespace {

// A menu is shown while at least one of its commands is.
void followItems(QMenu* menu)
{
    if (!menu) return;
    const QList<QAction*> actions = menu->actions();
    // Separators are left out of the test, otherwise a menu whose commands are all hidden would
    // still be shown for its dividing lines.
    const bool any = std::any_of(actions.cbegin(), actions.cend(),
                                 [](const QAction* a) { return !a->isSeparator() && a->isVisible(); });
    menu->menuAction()->setVisible(any);
}

} // namespace

void FollowToolbarKeys(vb::Form& window, std::initializer_list<ToolbarKeyMenuItem> items)
{
    auto* toolbar = window.find<vb::Toolbar>(QStringLiteral("Toolbar1"));
    for (const ToolbarKeyMenuItem& entry : items) {
        QAction* item = entry.item;
        QAction* key = toolbar ? toolbar->button(QString::fromLatin1(entry.key)) : nullptr;
        // An item whose parent is not a menu gives null here; it still follows its key, and
        // followItems then does nothing.
        auto* menu = qobject_cast<QMenu*>(item->parent());
        if (!key) {
            item->setVisible(false);
            followItems(menu);
            continue;
        }
        const auto follow = [item, key, menu] {
            item->setEnabled(key->isEnabled());
            item->setVisible(key->isVisible());
            followItems(menu);
        };
        // Each call adds new connections, so tying the same item twice would make one click
        // trigger the key twice. Using the item and the key as context objects drops a connection
        // when either of them is destroyed.
        QObject::connect(key, &QAction::changed, item, follow);
        // The toolbar's own click of the key: the window's ButtonClick does the rest.
        QObject::connect(item, &QAction::triggered, key, [key] {
            if (key->isEnabled()) key->trigger();
        });
        // The changed signal reports later changes only, so the present state is copied once by
        // hand.
        follow();
    }
}

void AddRecordMenuItems(vb::Form& window, QMenu* menu, std::array<QAction*, 5>& navigate, QAction** search,
                        QAction** findNext)
{
    const char* const captions[4] = {"&First Record", "&Previous Record", "&Next Record", "&Last Record"};
    const QKeySequence keys[4] = {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_End)};
    // The items go into navigate[1] to navigate[4], matching the menu indexes
    // EnableDisableToolbars looks up; navigate[0] is not written. The search pointer must not be
    // null, while findNext may be.
    for (int i = 0; i < 4; ++i)
        navigate[i + 1] = window.addMenuItem(menu, "mnuNavigateRecord", QString::fromLatin1(captions[i]), keys[i], i + 1);
    window.addMenuSeparator(menu);
    *search = window.addMenuItem(menu, "mnusearch", QStringLiteral("&Search for Record..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_F));
    if (findNext)
        *findNext = window.addMenuItem(menu, "mnuFindNext", QStringLiteral("Find Ne&xt Record"), QKeySequence(Qt::Key_F3));
}
