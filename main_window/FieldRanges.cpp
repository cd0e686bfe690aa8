/*
 * Decides whether a value fits the column it belongs to, without changing it. InColumnRange picks
 * the test by column kind: whole numbers are rounded and compared with the type's limits, single
 * and double precision need a finite number, and money and dates are left to the vb conversions.
 */
#include "main_window/FieldRanges.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <cmath>
#include <limits>

namespace main_window {

const QString OutOfRangeText = QStringLiteral("out of range");

namespace {

// A whole number or a number in text, as a double; false for anything else.
bool numberOf(const QVariant& value, double& number)
{
    bool ok = false;
    number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    return ok && std::isfinite(number);
}

bool wholeInRange(const QVariant& value, double low, double high)
{
    double number = 0;
    if (!numberOf(value, number)) return false;
    // Rounds before comparing, halves to even by default: 32767.4 fits 16 bits, 32767.5 becomes
    // 32768 and does not.
    const double whole = std::nearbyint(number);
    return whole >= low && whole <= high;
}

} // namespace

bool InColumnRange(const QVariant& value, db::ColumnType type)
{
    if (!value.isValid() || value.isNull()) return true;
    switch (type) {
    case db::ColumnType::Integer16:
        return wholeInRange(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    case db::ColumnType::Integer32:
    case db::ColumnType::Counter:
        return wholeInRange(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    case db::ColumnType::Currency:
        try {
            // The conversion runs only for the error it raises; its result is dropped.
            if (value.typeId() == QMetaType::QString) vb::Currency::fromString(value.toString().trimmed());
            else {
                double number = 0;
                if (!numberOf(value, number)) return false;
                vb::Currency::fromDouble(number);
            }
            return true;
        } catch (const vb::VBError&) {
            return false;
        }
    case db::ColumnType::Single: {
        double number = 0;
        return numberOf(value, number) && std::fabs(number) <= double(std::numeric_limits<float>::max());
    }
    case db::ColumnType::Double: {
        double number = 0;
        return numberOf(value, number);
    }
    case db::ColumnType::DateTime:
        return vb::IsDate(value);
    default:
        return true;
    }
}

} // namespace main_window
