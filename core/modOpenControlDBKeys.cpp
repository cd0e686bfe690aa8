/*
 * Moves values between the settings record and the forms in which the row stores them. A Key
 * carries a pointer to its member, and std::visit picks the conversion from that member's type, so
 * a new key of an existing type needs only a line in the table. setMember converts on the way in;
 * memberValue gives the typed value on the way out, and storedText turns that into text which
 * setMember can read back.
 */
#include "core/modOpenControlDBKeys.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <type_traits>

namespace ini_keys {

namespace {

// A truth value as the settings store it: -1/0 (any number, non-zero True) or the words True and False.
bool toBoolean(const QVariant& value)
{
    // The words are tried before the number test, which would reject them. Text "0" gives False,
    // "-1" and "2" give True, and other words raise a type mismatch.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (!vb::IsNumeric(text))
            vb::Raise(vb::errTypeMismatch);
    }
    return vb::CDbl(value) != 0;
}

} // namespace

// Positions have gaps, so they are searched for rather than used as an index: 6 is the second key.
// An unlisted one, such as 4, raises an error.
const Key& keyAt(int position)
{
    for (const Key& key : Keys) {
        if (key.position == position)
            return key;
    }
    vb::Raise(vb::errSubscriptOutOfRange);
}

QVariant memberValue(const INIRecord& record, const Key& key)
{
    return std::visit(
        [&](auto member) -> QVariant {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, std::int16_t>)
                return int(record.*member);
            else if constexpr (std::is_same_v<T, bool>)
                return IntToBoolean(record.*member ? -1 : 0);
            else
                return record.*member;
        },
        key.member);
}

void setMember(INIRecord& record, const Key& key, const QVariant& value)
{
    if (value.isNull())
        vb::Raise(vb::errInvalidUseOfNull);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                record.*member = value.toString();
            } else if constexpr (std::is_same_v<T, std::int16_t>) {
                record.*member = vb::CInt(value);
            } else if constexpr (std::is_same_v<T, bool>) {
                record.*member = IntToBoolean(toBoolean(value) ? -1 : 0);
            } else {
                // Date values are taken as they are, a bare date as the start of its day; only
                // other kinds, such as text, go through CDate.
                if (value.typeId() == QMetaType::QDateTime)
                    record.*member = value.toDateTime();
                else if (value.typeId() == QMetaType::QDate)
                    record.*member = value.toDate().startOfDay();
                else
                    record.*member = vb::CDate(value);
            }
        },
        key.member);
}

// The form follows the key's type code, not the member's type, so the two must agree in the table.
// True becomes "-1", which toBoolean reads as True again.
QString storedText(const INIRecord& record, const Key& key)
{
    const QVariant value = memberValue(record, key);
    switch (key.type) {
    case Boolean: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case Integer: return QString::number(value.toInt());
    case Date: return vb::CStr(value);  // the short date, and the time of day when there is one
    case Text: break;
    }
    return value.toString();
}

} // namespace ini_keys
