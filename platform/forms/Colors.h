#pragma once
// Colours as the old run time stored them: a 32-bit value 0x00BBGGRR (red in the low byte), or, with the
// high bit set, a system colour (0x80000000 + the index of a palette role such as the window background).
#include <QColor>
#include <cstdint>

namespace vb {

using OleColor = std::uint32_t;

// The system colours the controls start with.
constexpr OleColor vbButtonFace = 0x8000000Fu;
constexpr OleColor vbWindowBackground = 0x80000005u;

// An exact RGB colour for a plain value; system colours come from the application's palette.
QColor ColorFromOle(OleColor color);
// The plain value of an RGB colour (its alpha is dropped).
constexpr OleColor OleFromRgb(int red, int green, int blue)
{
    return static_cast<OleColor>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

} // namespace vb
