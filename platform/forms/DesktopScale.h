#pragma once
// Windows laid out in twips around a design font, on a desktop whose text is larger: the toolkit's scale factor
// scales every window alike (text and geometry, the fixed layouts kept), by DesktopTextScale of the desktop's
// font. The desktop's font is known only to a running toolkit, and the factor must be set before the program's
// application object exists, so a short-lived first one asks for it.
#include <QSize>

namespace vb {

// Before the application object is made: sets the toolkit's scale factor for the desktop's font (never so large
// that a window of designSize pixels no longer fits the screen) and returns it; 1 when the desktop's text is no
// larger than the design font, or the user set a scale factor of their own (that one stands).
double ScaleForDesktopFont(int argc, char** argv, double designPoints, QSize designSize);
// After it is made, with ScaleForDesktopFont's factor: messages and the toolkit's dialogues, which follow the
// desktop's font already, keep its size rather than growing twice; programs started from here get no factor.
void KeepDesktopTextSize(double factor);

} // namespace vb
