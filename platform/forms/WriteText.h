#pragma once
// Text written into a text box by code. A text box's maximum length (Control::setMaxLength) limits what the
// user types: text written by code is kept whole, and a text already in the box is never cut by a smaller
// maximum; the box takes no longer text from the user than it holds until the user shortens it.
#include <QString>

class QLineEdit;

namespace vb {

void WriteText(QLineEdit* box, const QString& text);

} // namespace vb
