/*
 * Turns an error number into its message and throws the VBError that carries both. Raise asks
 * ErrorText for the wording when the caller passes no description, so a caller's own text wins
 * over the table.
 */
#include "platform/vb/VBError.h"

namespace vb {

QString ErrorText(long number)
{
    switch (number) {
    case errReturnWithoutGoSub: return QStringLiteral("Return without GoSub");
    case errInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case errOverflow: return QStringLiteral("Overflow");
    case errSubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case errDivisionByZero: return QStringLiteral("Division by zero");
    case errTypeMismatch: return QStringLiteral("Type mismatch");
    case errFileNotFound: return QStringLiteral("File not found");
    case errPathNotFound: return QStringLiteral("Path not found");
    case errObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case errInvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case errNoCurrentRecord: return QStringLiteral("No current record.");
    case errItemNotFound: return QStringLiteral("Item not found in this collection.");
    case errObjectClosed: return QStringLiteral("Operation is not allowed when the object is closed.");
    // Numbers without a case above, errTableExists and errInputTableNotFound among them, give an
    // empty text. Raise them with a description, or the thrown error has none.
    default: return {};
    }
}

void Raise(long number, const QString& description, const QString& source)
{
    throw VBError(number, description.isEmpty() ? ErrorText(number) : description, source);
}

} // namespace vb
