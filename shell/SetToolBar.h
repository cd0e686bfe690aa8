#pragma once
// Toolbar and menu state of the data-entry windows: the toolbar built once from a window's command mask, and
// the buttons and menu items enabled for the record mode of the window's slot. A window that lacks a named
// member (toolbar, image list, menu item) is simply not touched there.
#include "shell/RecordModeSlots.h"

#include <QVariant>
#include <cstdint>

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

// The toolbar pictures an image source window holds: hidden picture boxes imgPicture(0) to (23) and (26),
// children of holder. Elements 16 and 20 are kept for other toolbars and have no picture; 22 and 23 are the PDF
// and text file pictures of the Reports window.
void AddToolbarPictures(vb::Form& window, QWidget* holder);
