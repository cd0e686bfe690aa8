/*
 * Spells for MariaDB and SQL Server the pieces of SQL on which the two differ, such as quoted
 * names, joined text, column types and function calls. Operands come in as finished SQL text and
 * are pasted in as they are. Function names are compared in lower case and reserved words in upper
 * case, so callers must pass them that way. An empty string from function() means that there is no
 * form for that name with that number of arguments.
 */
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <QSet>

namespace db {

BackEnd MariaDbDialect::backEnd() const { return BackEnd::MariaDB; }

QString MariaDbDialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    // A backtick within the name is doubled so that it cannot end the quoted name: a`b becomes
    // `a``b`.
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// CONCAT_WS skips Null operands, as Jet's & treats them as empty text.
QString MariaDbDialect::concatenate(const QStringList& operands) const
{
    return QStringLiteral("CONCAT_WS('', %1)").arg(operands.join(QLatin1String(", ")));
}

// Booleans are TINYINT(1) and 16-bit integers SMALLINT, so the two read back apart; money is exact DECIMAL.
QString MariaDbDialect::columnType(const ColumnDef& c) const
{
    switch (c.type) {
    case ColumnType::Boolean: return QStringLiteral("TINYINT(1)");
    case ColumnType::Integer16: return QStringLiteral("SMALLINT");
    case ColumnType::Integer32: return QStringLiteral("INT");
    // MariaDB accepts AUTO_INCREMENT only on a column that is a key, so the table must index it
    // too.
    case ColumnType::Counter: return QStringLiteral("INT AUTO_INCREMENT");
    case ColumnType::Single: return QStringLiteral("FLOAT");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Currency: return QStringLiteral("DECIMAL(19,4)");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Memo: return QStringLiteral("LONGTEXT");
    case ColumnType::Text:
    case ColumnType::Unknown:
        break;
    }
    // A size of zero or less counts as not given: 50 gives VARCHAR(50), 0 gives VARCHAR(255).
    return QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
}

QString MariaDbDialect::function(const QString& f, const QStringList& a) const
{
    // Tested before the base class, so IF wins over any form found there. The operands go in with
    // a single arg() call, since chained calls would also replace a %2 within an operand's own
    // text.
    if (f == QLatin1String("iif") && a.size() == 3) return QStringLiteral("IF(%1, %2, %3)").arg(a[0], a[1], a[2]);
    const QString base = Dialect::function(f, a);
    // The entries below count only where the base class has no answer.
    if (!base.isEmpty()) return base;
    const auto one = [&](const char* pattern) { return a.size() == 1 ? QString::fromLatin1(pattern).arg(a[0]) : QString(); };
    if (f == QLatin1String("ucase")) return one("UPPER(%1)");
    if (f == QLatin1String("lcase")) return one("LOWER(%1)");
    if (f == QLatin1String("len")) return one("CHAR_LENGTH(%1)");
    if (f == QLatin1String("cstr")) return one("CAST(%1 AS CHAR)");
    if (f == QLatin1String("val") || f == QLatin1String("cdbl") || f == QLatin1String("csng"))
        return one("CAST(%1 AS DOUBLE)");
    if (f == QLatin1String("ccur")) return one("CAST(%1 AS DECIMAL(19,4))");
    // Without ROUND, a text such as '2.7' would be cut to 2 instead of giving 3.
    if (f == QLatin1String("cint") || f == QLatin1String("clng")) return one("CAST(ROUND(%1) AS SIGNED)");
    // FLOOR goes down and TRUNCATE goes towards zero: -2.5 gives -3 here and -2 for fix.
    if (f == QLatin1String("int")) return one("FLOOR(%1)");
    if (f == QLatin1String("fix")) return one("TRUNCATE(%1, 0)");
    if (f == QLatin1String("mid") && (a.size() == 2 || a.size() == 3))
        return QStringLiteral("SUBSTRING(%1)").arg(a.join(QLatin1String(", ")));
    if (f == QLatin1String("now") && a.isEmpty()) return QStringLiteral("NOW()");
    if (f == QLatin1String("date") && a.isEmpty()) return QStringLiteral("CURDATE()");
    return {};
}

// Names of the system's columns that MariaDB reserves as keywords.
bool MariaDbDialect::isReservedName(const QString& upperWord) const
{
    static const QSet<QString> words = {QStringLiteral("INTERVAL"), QStringLiteral("KEY"), QStringLiteral("RANGE"),
                                        QStringLiteral("READ"), QStringLiteral("WRITE"), QStringLiteral("OPTION"),
                                        QStringLiteral("USAGE"), QStringLiteral("CONDITION")};
    return words.contains(upperWord);
}

BackEnd SqlServerDialect::backEnd() const { return BackEnd::SqlServer; }

QString SqlServerDialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    // Only the closing bracket needs doubling, as an opening one has no meaning inside brackets:
    // a]b becomes [a]]b].
    n.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

QString SqlServerDialect::dateLiteral(const QDateTime& value) const
{
    // The unseparated form is read the same whatever the server's date format setting.
    if (value.time() == QTime(0, 0)) return QLatin1Char('\'') + value.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    // The pattern has no fraction, so 08:15:30.250 is written as 08:15:30.
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyyMMdd HH:mm:ss")) + QLatin1Char('\'');
}

QString SqlServerDialect::concatenate(const QStringList& operands) const
{
    QStringList parts;
    // In SQL Server + gives Null as soon as one operand is Null, hence COALESCE, and it would add
    // numbers, hence the cast to text. The cast cuts an operand after 4000 characters.
    for (const QString& o : operands) parts << QStringLiteral("COALESCE(CAST(%1 AS NVARCHAR(4000)),'')").arg(o);
    return QLatin1Char('(') + parts.join(QLatin1String(" + ")) + QLatin1Char(')');
}

QString SqlServerDialect::columnType(const ColumnDef& c) const
{
    switch (c.type) {
    // Unlike on MariaDB, Booleans share their type with 16-bit integers, so the server's type
    // alone does not tell them apart.
    case ColumnType::Boolean: return QStringLiteral("SMALLINT");
    case ColumnType::Integer16: return QStringLiteral("SMALLINT");
    case ColumnType::Integer32: return QStringLiteral("INT");
    case ColumnType::Counter: return QStringLiteral("INT IDENTITY(1,1)");
    case ColumnType::Single: return QStringLiteral("REAL");
    // FLOAT without a precision has 8 bytes here, whereas MariaDB's FLOAT has 4.
    case ColumnType::Double: return QStringLiteral("FLOAT");
    case ColumnType::Currency: return QStringLiteral("DECIMAL(19,4)");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Memo: return QStringLiteral("NVARCHAR(MAX)");
    case ColumnType::Text:
    case ColumnType::Unknown:
        break;
    }
    return QStringLiteral("NVARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
}

QString SqlServerDialect::function(const QString& f, const QStringList& a) const
{
    const QString base = Dialect::function(f, a);
    if (!base.isEmpty()) return base;
    const auto one = [&](const char* pattern) { return a.size() == 1 ? QString::fromLatin1(pattern).arg(a[0]) : QString(); };
    if (f == QLatin1String("ucase")) return one("UPPER(%1)");
    if (f == QLatin1String("lcase")) return one("LOWER(%1)");
    if (f == QLatin1String("trim")) return one("LTRIM(RTRIM(%1))");
    // Only the form with a length is taken; mid with two arguments ends at the empty result.
    if (f == QLatin1String("mid") && a.size() == 3) return QStringLiteral("SUBSTRING(%1, %2, %3)").arg(a[0], a[1], a[2]);
    if (f == QLatin1String("now") && a.isEmpty()) return QStringLiteral("GETDATE()");
    return {};
}

} // namespace db
