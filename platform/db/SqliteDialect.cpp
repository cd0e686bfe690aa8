#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace db {

BackEnd SqliteDialect::backEnd() const { return BackEnd::SQLite; }

// The declared types carry the column kind back out (Catalog and Recordset read them), and give the
// affinity each kind needs: money and single are REAL so SQL division is never integer division; text
// compares and sorts without regard to case, as Jet's does.
QString SqliteDialect::columnType(const ColumnDef& c) const
{
    switch (c.type) {
    case ColumnType::Boolean: return QStringLiteral("BOOLEAN");
    case ColumnType::Integer16: return QStringLiteral("SMALLINT");
    // "INT", not "INTEGER": a one-column INTEGER key would become the rowid and number itself.
    case ColumnType::Integer32: return QStringLiteral("INT");
    case ColumnType::Counter: return QStringLiteral("INTEGER");
    case ColumnType::Single: return QStringLiteral("FLOAT");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Currency: return QStringLiteral("CURRENCY REAL");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Memo: return QStringLiteral("LONGTEXT COLLATE NOCASE");
    case ColumnType::Text:
    case ColumnType::Unknown:
        break;
    }
    return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size > 0 ? c.size : 255);
}

QString SqliteDialect::function(const QString& f, const QStringList& a) const
{
    const QString base = Dialect::function(f, a);
    if (!base.isEmpty()) return base;
    const auto one = [&](const char* pattern) { return a.size() == 1 ? QString::fromLatin1(pattern).arg(a[0]) : QString(); };
    if (f == QLatin1String("year")) return one("CAST(strftime('%Y', %1) AS INTEGER)");
    if (f == QLatin1String("month")) return one("CAST(strftime('%m', %1) AS INTEGER)");
    if (f == QLatin1String("day")) return one("CAST(strftime('%d', %1) AS INTEGER)");
    if (f == QLatin1String("ucase")) return one("upper(%1)");
    if (f == QLatin1String("lcase")) return one("lower(%1)");
    if (f == QLatin1String("len")) return one("length(%1)");
    if (f == QLatin1String("cstr")) return one("CAST(%1 AS TEXT)");
    if (f == QLatin1String("val") || f == QLatin1String("cdbl") || f == QLatin1String("csng"))
        return one("CAST(%1 AS REAL)");
    if (f == QLatin1String("ccur")) return one("round(%1, 4)");
    if (f == QLatin1String("cint") || f == QLatin1String("clng")) return one("CAST(round(%1) AS INTEGER)");
    if (f == QLatin1String("int")) return one("CAST(floor(%1) AS INTEGER)");
    if (f == QLatin1String("fix")) return one("CAST(%1 AS INTEGER)");
    if (f == QLatin1String("mid") && (a.size() == 2 || a.size() == 3))
        return QStringLiteral("substr(%1)").arg(a.join(QLatin1String(", ")));
    if (f == QLatin1String("left") && a.size() == 2) return QStringLiteral("substr(%1, 1, %2)").arg(a[0], a[1]);
    if (f == QLatin1String("right") && a.size() == 2)
        return QStringLiteral("(CASE WHEN (%2) > 0 THEN substr(%1, -(%2)) ELSE '' END)").arg(a[0], a[1]);
    if (f == QLatin1String("now") && a.isEmpty()) return QStringLiteral("datetime('now', 'localtime')");
    if (f == QLatin1String("date") && a.isEmpty()) return QStringLiteral("date('now', 'localtime')");
    if (f == QLatin1String("concat") && !a.isEmpty()) return concatenate(a);
    return {};
}

} // namespace db
