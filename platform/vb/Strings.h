#pragma once
// Text helpers whose old run-time meaning differs from Qt's nearest call.
#include <QString>

namespace vb {

// Remove blanks (U+0020) only: tabs, line breaks and other white space stay, unlike QString::trimmed.
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

} // namespace vb
