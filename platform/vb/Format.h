#pragma once
// The old run time's Format for the patterns the system uses. Display rounding is half away from zero;
// "." and "," always, never the locale's separators.
#include <QString>
#include <QVariant>

namespace vb {

// Numeric patterns with optional ";"-separated negative section ("$#,##0.00;($#,##0.00)", "#0.00%;-#0.00%",
// "#,##0", "#0", "#0.", "00", "0000", "0.0%", "$#,##0", "#0.00", ...) and date/time patterns ("MM/DD/YYYY",
// "hh:mm:ss", "YYYY", "YYYYMM", ...). A Null value formats as an empty text; a text that is no number
// or date comes back as it is.
QString Format(const QVariant& value, const QString& pattern);

} // namespace vb
