#include "platform/db/MariaDbStatement.h"

#include "platform/db/Internal.h"

#include "platform/vb/VBError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVarLengthArray>
#include <errmsg.h>

namespace db::internal {

MariaDbStatements::~MariaDbStatements()
{
    clear();
}

MariaDbStatement* MariaDbStatements::acquire(const QString& sql, QString* error, unsigned* code, bool fresh)
{
    MariaDbStatement* st = nullptr;
    if (m_recent && m_recentSql.size() == sql.size() && (m_recentSql.constData() == sql.constData() || m_recentSql == sql)) {
        st = m_recent;
        m_recent = nullptr;
        m_recentSql = QString();
    } else {
        st = m_idle.take(sql);
    }
    if (st && fresh) {
        delete st;
        st = nullptr;
    }
    if (!st) {
        auto made = std::make_unique<MariaDbStatement>();
        made->stmt = mysql_stmt_init(m_db);
        if (!made->stmt) {
            *error = QString::fromUtf8(mysql_error(m_db));
            *code = mysql_errno(m_db);
            return nullptr;
        }
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(made->stmt, text.constData(), text.size()) != 0) {
            *error = QString::fromUtf8(mysql_stmt_error(made->stmt));
            *code = mysql_stmt_errno(made->stmt);
            return nullptr;
        }
        // Texts are sized when the whole result is in, as the driver does.
        const my_bool maxLength = 1;
        mysql_stmt_attr_set(made->stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &maxLength);
        made->paramCount = mysql_stmt_param_count(made->stmt);
        made->in.resize(made->paramCount);
        made->inValues.resize(made->paramCount);
        st = made.release();
    }
    st->generation = m_generation;
    return st;
}

void MariaDbStatements::release(const QString& sql, MariaDbStatement* st, bool keep)
{
    if (!st) return;
    st->freeResult();
    // Small texts keep their buffers for the next run of the statement (which sizes them again); large
    // values are let go.
    for (InValue& v : st->inValues)
        if (v.bytes.capacity() > 256) v.bytes = QByteArray();
    // A statement of the same text taken by a nested run is already back: keep one of them.
    if (!keep || st->generation != m_generation || (m_recent && m_recentSql == sql)) {
        delete st;
        return;
    }
    if (m_recent) {
        // The one before goes to the others (one look-up of its text); a copy of it already there is enough.
        if (m_idle.size() >= 200) {
            delete m_recent;
        } else {
            MariaDbStatement*& kept = m_idle[m_recentSql];
            if (kept) delete m_recent;
            else kept = m_recent;
        }
    }
    m_recent = st;
    m_recentSql = sql;
}

void MariaDbStatements::clear()
{
    qDeleteAll(m_idle);
    m_idle.clear();
    delete m_recent;
    m_recent = nullptr;
    m_recentSql = QString();
    seenColumns.clear();
    dates.clear();
    ++m_generation;
}

MariaDbQuery::MariaDbQuery(ConnectionState& s, const QString& sql, const QString& jetSql)
    : m_s(s), m_sql(sql), m_jetSql(jetSql)
{
    QString error;
    unsigned code = 0;
    m_st = s.maria->acquire(sql, &error, &code);
    if (!m_st)
        raiseStatementError(s, QSqlError(QStringLiteral("QMYSQL: Unable to prepare statement"), error,
                                         QSqlError::StatementError, QString::number(code)),
                            jetSql.isEmpty() ? sql : jetSql);
}

MariaDbQuery::~MariaDbQuery()
{
    if (m_st && m_s.maria) m_s.maria->release(m_sql, m_st);
    else delete m_st;
}

void MariaDbQuery::raise()
{
    const QSqlError error(QStringLiteral("QMYSQL: Unable to execute statement"),
                          QString::fromUtf8(mysql_stmt_error(m_st->stmt)), QSqlError::StatementError,
                          QString::number(mysql_stmt_errno(m_st->stmt)));
    m_st->freeResult();
    raiseStatementError(m_s, error, m_jetSql.isEmpty() ? m_sql : m_jetSql);
}

void MariaDbQuery::execute(const QVariantList& params, bool retried)
{
    QVarLengthArray<const QVariant*, 64> values;
    for (const QVariant& v : params) values << &v;
    execute(values.constData(), values.size(), retried);
}

void MariaDbQuery::execute(const QVariant* const* params, qsizetype count, bool retried)
{
    MariaDbStatement& st = *m_st;
    st.freeResult();
    if (!bindMariaDbValues(m_s, st, params, count)) raise();
    if (mysql_stmt_execute(st.stmt) != 0) {
        // The table was made again with another number of columns: the statement is prepared afresh.
        if (mysql_stmt_errno(st.stmt) != CR_NEW_STMT_METADATA || retried) raise();
        // Closing the old one first reads away the result the server sent with the new columns.
        m_s.maria->release(m_sql, m_st, false);
        QString error;
        unsigned code = 0;
        m_st = m_s.maria->acquire(m_sql, &error, &code, true);
        if (!m_st)
            raiseStatementError(m_s, QSqlError(QStringLiteral("QMYSQL: Unable to prepare statement"), error,
                                               QSqlError::StatementError, QString::number(code)),
                                m_jetSql.isEmpty() ? m_sql : m_jetSql);
        execute(params, count, true);
        return;
    }
    st.affected = long(int(mysql_stmt_affected_rows(st.stmt)));
    const unsigned n = mysql_stmt_field_count(st.stmt);
    if (n == 0) return;
    if (!takeMariaDbResult(m_s.maria->handle(), st, n)) raise();
}

std::unique_ptr<MariaDbQuery> runMariaDbJet(ConnectionState& s, const QString& jetSql, const QVariantList& params,
                                            const QString& context)
{
    const QString where = context.isEmpty() ? jetSql : context;
    const bool cached = s.tableNamesValid;
    try {
        auto q = std::make_unique<MariaDbQuery>(s, translate(s, jetSql), where);
        q->execute(params);
        return q;
    } catch (const vb::VBError& e) {
        // Another connection may have made the table since the names were read: read them again once.
        if (e.number() != errInputTableNotFound || !cached) throw;
    }
    tableNames(s, true);
    auto q = std::make_unique<MariaDbQuery>(s, translate(s, jetSql), where);
    q->execute(params);
    return q;
}

long runMariaDb(ConnectionState& s, const QString& sql, const QVariantList& params, QVariant* insertId)
{
    MariaDbQuery q(s, sql, sql);
    q.execute(params);
    if (insertId) *insertId = q.insertId();
    return q.affectedRows();
}

long runMariaDb(ConnectionState& s, const QString& sql, const QVariant* const* params, qsizetype count,
                QVariant* insertId)
{
    MariaDbQuery q(s, sql, sql);
    q.execute(params, count);
    if (insertId) *insertId = q.insertId();
    return q.affectedRows();
}

bool pingMariaDb(ConnectionState& s)
{
    if (!s.maria || mysql_ping(s.maria->handle()) == 0) return true;
    const unsigned code = mysql_errno(s.maria->handle());
    return code != CR_SERVER_GONE_ERROR && code != CR_SERVER_LOST && code != CR_CONN_HOST_ERROR &&
           code != CR_CONNECTION_ERROR && code != CR_SSL_CONNECTION_ERROR;
}

void attachMariaDbStatements(ConnectionState& s)
{
    const QVariant handle = s.db().driver()->handle();
    // The driver declares its handle under the typedef's name; the type's own name is the structure's.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return;
    if (MYSQL* h = *static_cast<MYSQL* const*>(handle.constData())) s.maria = std::make_unique<MariaDbStatements>(h);
}

} // namespace db::internal
