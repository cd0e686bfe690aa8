#pragma once
// The record-mode slots the data-entry windows share with the form framework: one record mode per slot
// (the main window's slots are its tabs 0 to 3; the association window has slot 4 of its own), the counted
// position and the record count of slots 0 to 4, and the one program-wide flag for unsaved field changes. The
// saved bookmarks of slots 0 to 4 are gvarBookmark (shell.h).
#include <array>
#include <cstdint>

// The state of a record-mode slot.
enum RecordMode : std::int16_t {
    RecordModeBrowse = 0,
    RecordModeModify = 1,
    RecordModeAdd = 2,
    RecordModeCancelOnly = 3,  // understood by the toolbar, never set
    RecordModeEmpty = 4,       // no current record
};

// The commands a window offers, as one mask for its toolbar and menus.
enum ToolbarButtons : std::int32_t {
    ToolbarHelp = 0x0002,
    ToolbarExit = 0x0004,
    ToolbarReturn = 0x0008,
    ToolbarSearch = 0x0010,
    ToolbarNavigate = 0x0020,
    ToolbarPreview = 0x0040,
    ToolbarPrint = 0x0080,
    ToolbarClipboard = 0x0100,
    ToolbarDelete = 0x0200,
    ToolbarCancel = 0x0400,
    ToolbarSave = 0x0800,
    ToolbarOpen = 0x1000,
    ToolbarNew = 0x2000,
    ToolbarModify = 0x4000,
};

constexpr int RecordModeSlotCount = 21;  // slots 0 to 20
constexpr int RecordCountSlotCount = 5;  // slots 0 to 4

extern std::array<std::int16_t, RecordModeSlotCount> gintRecordMode;
extern std::array<std::int32_t, RecordCountSlotCount> glngRecordPosition;
extern std::array<std::int32_t, RecordCountSlotCount> glngRecordCount;
// Unsaved field changes are pending; written only by RefreshToolbar.
extern bool gblnChangesPending;

// The slot's record mode; raises Subscript out of range (9) for a slot outside 0 to 20.
std::int16_t& RecordModeOf(int slot);
// The slot's record count; 0 for the slots 5 to 20, which keep none.
std::int32_t RecordCountOf(int slot);
