#pragma once
// Gives a window that fixes its own colours (a white surface, blue or red captions) the light scheme those were
// chosen for, whatever the desktop's palette: the window and button colours with black text (grey when
// disabled). Fields keep their own colours (see Control::setBackColor); lists and views keep the desktop's.
#include <QColor>

class QWidget;

namespace vb {

void UseLightScheme(QWidget* window, const QColor& windowColour);

} // namespace vb
