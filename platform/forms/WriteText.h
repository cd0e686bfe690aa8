#pragma once
// Text written into a text box by code, kept whole. A text box's maximum length (Control::setMaxLength) cuts
// neither what code writes nor what the user types: it is the longest text the field check lets pass.
#include <QString>

class QLineEdit;

namespace vb {

void WriteText(QLineEdit* box, const QString& text);

} // namespace vb
