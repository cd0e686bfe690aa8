#pragma once
// Windows laid out in twips around a design font, on a desktop whose text is larger: the toolkit's scale factor
// scales every window alike (text and geometry, the fixed layouts kept), by DesktopTextScale of the desktop's
// font. The desktop's font is known only to a running toolkit, and the factor must be set before the program's
// application object exists: the first application object asks for it, and makes way for one made with the
// factor only when the desktop's text is larger.
#include <QApplication>
#include <QSize>
#include <QString>
#include <memory>

namespace vb {

// Makes the program's application object, in the given widget style. Sets the toolkit's scale factor for the
// desktop's font first (never so large that a window of designSize pixels no longer fits the screen); none when
// the desktop's text is no larger than the design font, or the user set a scale factor of their own (that one
// stands). With a factor, messages and the toolkit's dialogues, which follow the desktop's font already, keep its
// size rather than growing twice, and programs started from here get no factor. The program's own argument list
// stays whole (the toolkit takes its arguments out of a copy).
std::unique_ptr<QApplication> MakeScaledApplication(int argc, char** argv, const QString& style, double designPoints,
                                                    QSize designSize);

} // namespace vb
