#include "platform/db/MariaDbStatements.h"

#include "platform/db/Internal.h"
#include "platform/db/RecordsetState.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <mysql.h>

namespace db::internal {

bool takeKeptMariaDbLayout(ConnectionState& s, RecordsetState& r, const MariaDbQuery& q)
{
    const auto kept = s.recordsetLayouts.constFind(r.jetSql);
    if (kept == s.recordsetLayouts.cend() || kept->serverLayout != q.layoutId()) return false;
    useLayout(r, *kept);
    return true;
}

void readMariaDbRows(MariaDbQuery& q, RecordsetState& r)
{
    const int n = int(r.fields.size());
    const QList<RecordsetField>& fields = r.fields;
    while (q.next()) {
        RecordsetRow& row = r.rows.emplace_back();
        // Made in place: appending each value checks the list's room and sharing every time.
        row.values.resize(n);
        QVariant* values = row.values.data();
        for (int i = 0; i < n; ++i) values[i] = q.valueAs(i, fields[i].type);
    }
}

namespace {

// Its kind, size and whether it is in the primary key.
quint64 columnSignature(int type, unsigned decimals, unsigned flags, unsigned long length)
{
    return (quint64(type) << 48) ^ (quint64(decimals) << 40) ^ (quint64((flags & PRI_KEY_FLAG) ? 1 : 0) << 39) ^
           quint64(length);
}

// Compares what a result says of a table's columns (lower-case name, signature) with what results said
// since its definition was read; what it says is the new baseline after a difference.
bool matchesSeenColumns(ConnectionState& s, const QString& table, const QList<std::pair<QString, quint64>>& now)
{
    QHash<QString, quint64>& seen = s.maria->seenColumns[table];
    bool matches = true;
    for (const auto& [key, signature] : now) {
        const auto hit = seen.constFind(key);
        if (hit != seen.cend() && *hit != signature) matches = false;
    }
    if (!matches) seen.clear();
    for (const auto& [key, signature] : now) seen.insert(key, signature);
    return matches;
}

} // namespace

bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const MariaDbQuery& q)
{
    // The same columns as at the statement's last run: nothing can have changed.
    if (!s.maria || !q.columnsChanged()) return true;
    QList<std::pair<QString, quint64>> now;
    for (int i = 0; i < q.columnCount(); ++i) {
        const MariaDbColumn& c = q.column(i);
        if (c.column.isEmpty() || c.table.compare(table, Qt::CaseInsensitive) != 0) continue;
        now.append({c.column.toLower(), columnSignature(c.serverType, c.decimals, c.flags, c.length)});
    }
    return matchesSeenColumns(s, table, now);
}

bool mariaDbTableStillMatches(ConnectionState& s, const QString& table, const QSqlQuery& q)
{
    if (!s.maria || !q.result()) return true;
    const QVariant handle = q.result()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL_RES*") != 0 && qstrcmp(handle.typeName(), "st_mysql_res*") != 0))
        return true;
    MYSQL_RES* res = *static_cast<MYSQL_RES* const*>(handle.constData());
    if (!res) return true;
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    const QByteArray stored = table.toUtf8();
    QList<std::pair<QString, quint64>> now;
    for (unsigned i = 0; i < mysql_num_fields(res); ++i) {
        const MYSQL_FIELD& f = fields[i];
        if (!f.org_name || !*f.org_name || !f.org_table || qstricmp(f.org_table, stored.constData()) != 0) continue;
        now.append({QString::fromUtf8(f.org_name).toLower(), columnSignature(int(f.type), f.decimals, f.flags, f.length)});
    }
    return matchesSeenColumns(s, table, now);
}

} // namespace db::internal
