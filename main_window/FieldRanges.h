#pragma once
// The values a data-entry field can hold and show: the whole range of the column it is stored in. The display
// shows a stored value outside it as "out of range" (never wrapped or cut); entry refuses such a value with
// the same checks. A field's maximum length limits typing only: a value of the range is always shown whole.
#include "platform/db/Types.h"

#include <QString>
#include <QVariant>

namespace main_window {

// The text a field shows in place of a stored value it cannot hold.
extern const QString OutOfRangeText;

// True when the value lies in the range of the column kind: 16- and 32-bit whole numbers, money
// (-922,337,203,685,477.5808 to 922,337,203,685,477.5807), single precision, a date the calendar knows.
// A Null value is in every range; text and memo columns take any value.
bool InColumnRange(const QVariant& value, db::ColumnType type);

} // namespace main_window
