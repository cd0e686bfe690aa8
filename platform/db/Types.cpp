/*
 * Stateless switches that turn a column kind into a numeric type code or a name, and a code back
 * into a kind. Input without a match gives a fallback value, not an error. The two code mappings
 * are not exact inverses, so a kind sent through both can come back different.
 */
#include "platform/db/Types.h"

namespace db {

int DaoTypeCode(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return 1;
    case ColumnType::Integer16: return 3;
    case ColumnType::Integer32: return 4;
    // Shares 4 with Integer32, so the auto-increment trait is lost on a round trip: Counter gives
    // 4, and FromDaoTypeCode(4) gives Integer32.
    case ColumnType::Counter: return 4;
    case ColumnType::Currency: return 5;
    case ColumnType::Single: return 6;
    case ColumnType::Double: return 7;
    case ColumnType::DateTime: return 8;
    case ColumnType::Text: return 10;
    case ColumnType::Memo: return 12;
    // With no default label, compilers that check enum switches can warn when a new kind has no
    // case.
    case ColumnType::Unknown: break;
    }
    return 0;
}

ColumnType FromDaoTypeCode(int code)
{
    switch (code) {
    case 1: return ColumnType::Boolean;
    // Shares the return of 3, so code 2 goes back out through DaoTypeCode as 3.
    case 2: // Byte: kept in a 16-bit column
    case 3: return ColumnType::Integer16;
    case 4: return ColumnType::Integer32;
    case 5: return ColumnType::Currency;
    case 6: return ColumnType::Single;
    case 7: return ColumnType::Double;
    case 8: return ColumnType::DateTime;
    case 10: return ColumnType::Text;
    case 12: return ColumnType::Memo;
    default: return ColumnType::Unknown;
    }
}

QString ColumnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return QStringLiteral("Boolean");
    case ColumnType::Integer16: return QStringLiteral("Integer");
    case ColumnType::Integer32: return QStringLiteral("Long");
    case ColumnType::Counter: return QStringLiteral("Counter");
    case ColumnType::Currency: return QStringLiteral("Currency");
    case ColumnType::Single: return QStringLiteral("Single");
    case ColumnType::Double: return QStringLiteral("Double");
    case ColumnType::DateTime: return QStringLiteral("Date");
    case ColumnType::Text: return QStringLiteral("Text");
    case ColumnType::Memo: return QStringLiteral("Memo");
    case ColumnType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

} // namespace db
