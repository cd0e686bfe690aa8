/*
 * Checks names against two fixed patterns and brackets those that pass; the quoting functions
 * raise an error for any other name, so a caller gets no text to put into a statement.
 */
#include "data/SqlNames.h"

#include "platform/vb/VBError.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& tablePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return pattern;
}

const QRegularExpression& columnPattern()
{
    // The first character takes one place and {0,63} the rest, so 64 is the limit here too;
    // 2011ReserveStudy passes as a table name but fails here.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return pattern;
}

} // namespace

bool IsPlainTableName(const QString& name)
{
    return tablePattern().match(name).hasMatch();
}

bool IsPlainColumnName(const QString& name)
{
    return columnPattern().match(name).hasMatch();
}

QString QuotedTableName(const QString& name)
{
    if (!IsPlainTableName(name))
        vb::Raise(vb::errInvalidCall, QStringLiteral("Not a usable table name: '%1'").arg(name));
    // No escaping is needed, since the pattern admits no bracket that could end the name early.
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString QuotedColumnName(const QString& name)
{
    if (!IsPlainColumnName(name))
        vb::Raise(vb::errInvalidCall, QStringLiteral("Not a usable column name: '%1'").arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}
