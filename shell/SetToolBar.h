#pragma once
// Toolbar and menu state of the data-entry windows: the toolbar built once from a window's command mask, and
// the buttons and menu items enabled for the record mode of the window's slot. A window that lacks a named
// member (toolbar, image list, menu item) is simply not touched there.
#include "shell/RecordModeSlots.h"

#include <QVariant>
#include <array>
#include <initializer_list>
#include <cstdint>

class QAction;
class QMenu;
class QWidget;
namespace vb {
class Form;
}

// Builds the target's image list and toolbar from the mask, with the pictures of the image source window's
// imgPicture array, and shows the menu items of the chosen commands. Appends; clears nothing.
void SetToolbars(vb::Form& imageSource, vb::Form& target, std::int32_t buttons, const QVariant& imageSize);
// Records whether changes are pending, yields once, and sets the toolbar for the slot's record mode.
// Raises Subscript out of range (9) for a slot outside 0 to 20.
void RefreshToolbar(vb::Form& window, bool changesPending, std::int16_t slot);
// Enables and disables the commands of one record mode; a mode outside 0 to 4 changes nothing.
void SetToolbarMode(vb::Form& window, std::int16_t mode, std::int16_t slot);
// True while the data database is open and can only be read: commands that write are not offered then.
bool DataDatabaseReadOnly();
// Sets Enabled on the buttons and menu items of the bits in the mask.
void EnableDisableToolbars(vb::Form& window, bool enable, std::int32_t buttons, std::int16_t slot);

// Menu items that carry out toolbar keys, so that every command of the toolbar has a keyboard route: each item
// clicks its key (the window's ButtonClick runs, as for the mouse), and takes the key's enabled state and
// visibility whenever they change. A menu none of whose items is visible is hidden. Call it once the toolbar
// holds the keys; an item whose key the toolbar lacks is hidden.
struct ToolbarKeyMenuItem {
    QAction* item;
    const char* key;
};
void FollowToolbarKeys(vb::Form& window, std::initializer_list<ToolbarKeyMenuItem> items);
// A data-entry window's Records menu, the same on every window: First, Previous, Next and Last Record
// (mnuNavigateRecord 1 to 4: Ctrl+Home, Ctrl+Page Up, Ctrl+Page Down, Ctrl+End), then Search for Record
// (mnusearch, Ctrl+F) and, when findNext is given, Find Next Record (mnuFindNext, F3). The items do nothing
// until FollowToolbarKeys ties them to the toolbar's keys.
void AddRecordMenuItems(vb::Form& window, QMenu* menu, std::array<QAction*, 5>& navigate, QAction** search,
                        QAction** findNext);
// The keys of the Records menu's items, for FollowToolbarKeys.
inline constexpr const char* RecordMenuKeys[] = {"movefirst", "moveprior", "movenext", "movelast", "search", "findnext"};

// The toolbar pictures an image source window holds: hidden picture boxes imgPicture(0) to (23) and (26),
// children of holder. Elements 16 and 20 are kept for other toolbars and have no picture; 22 and 23 are the PDF
// and text file pictures of the Reports window.
void AddToolbarPictures(vb::Form& window, QWidget* holder);
