#pragma once
// Colours as the old run time stored them: a 32-bit value 0x00BBGGRR (red in the low byte), or, with the
// high bit set, a system colour (0x80000000 + the index of a palette role such as the window background).
#include <QColor>

class QWidget;
#include <cstdint>

namespace vb {

using OleColor = std::uint32_t;

// The system colours the controls start with.
constexpr OleColor vbButtonFace = 0x8000000Fu;
constexpr OleColor vbWindowBackground = 0x80000005u;

// An exact RGB colour for a plain value; system colours come from the application's palette.
QColor ColorFromOle(OleColor color);
// Gives a window that fixes its own colours (a white surface, blue or red captions) the light scheme those were
// chosen for, whatever the desktop's palette: the window and button colours with black text (grey when
// disabled). Fields keep their own colours (see Control::setBackColor); lists and views keep the desktop's.
void UseLightScheme(QWidget* window, const QColor& windowColour);

// The plain value of an RGB colour (its alpha is dropped).
constexpr OleColor OleFromRgb(int red, int green, int blue)
{
    return static_cast<OleColor>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

} // namespace vb
