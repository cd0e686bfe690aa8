/*
 * Holds the program-wide record-mode, position and count arrays, zeroed at the start (Browse, no
 * records); RecordModeOf returns a reference callers can assign through and raises for a bad slot,
 * while RecordCountOf answers 0.
 */
#include "shell/RecordModeSlots.h"

#include "platform/vb/VBError.h"

std::array<std::int16_t, RecordModeSlotCount> gintRecordMode{};
std::array<std::int32_t, RecordCountSlotCount> glngRecordPosition{};
std::array<std::int32_t, RecordCountSlotCount> glngRecordCount{};
bool gblnChangesPending = false;

std::int16_t& RecordModeOf(int slot)
{
    if (slot < 0 || slot >= RecordModeSlotCount) vb::Raise(vb::errSubscriptOutOfRange);
    return gintRecordMode[static_cast<std::size_t>(slot)];
}

std::int32_t RecordCountOf(int slot)
{
    return slot >= 0 && slot < RecordCountSlotCount ? glngRecordCount[static_cast<std::size_t>(slot)] : 0;
}
