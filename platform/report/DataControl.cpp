/*
 * Runs a query lazily and keeps its recordset for as long as the text and parameters match those
 * it was opened with. The setters only record what is wanted; the row methods go through
 * Recordset(), which reopens when needed.
 */
#include "platform/report/DataControl.h"

#include "platform/vb/VBError.h"

namespace report {

void DataControl::setConnection(const db::Connection& connection)
{
    m_connection = connection;
    // Rows of the former connection are dropped, since the comparison in Recordset() does not look
    // at the connection.
    m_recordset = {};
}

void DataControl::setSource(const QString& sql)
{
    m_source = sql;
    m_params.clear();
}

void DataControl::setSource(const QString& sql, const QVariantList& params)
{
    m_source = sql;
    m_params = params;
}

db::Recordset& DataControl::Recordset()
{
    if (m_recordset.isNothing() || m_openedSource != m_source || m_openedParams != m_params) {
        if (m_connection.isNothing())
            vb::Raise(vb::errObjectNotSet, QStringLiteral("The data control has no connection."));
        if (m_source.trimmed().isEmpty())
            vb::Raise(vb::errObjectNotSet, QStringLiteral("The data control has no query."));
        m_recordset = m_connection.OpenRecordset(m_source, m_params);
        m_openedSource = m_source;
        m_openedParams = m_params;
    }
    return m_recordset;
}

bool DataControl::eof()
{
    return Recordset().eof();
}

QVariant DataControl::Fields(const QString& column)
{
    return Recordset().value(column);
}

void DataControl::MoveFirst()
{
    db::Recordset& rs = Recordset();
    // Both ends at once means no rows, so there is nothing to move to; the rewind is still noted.
    if (!rs.eof() || !rs.bof()) rs.MoveFirst();
    m_rewound = true;
}

void DataControl::Requery()
{
    // Opening has just run the current query, so running it again would be wasted.
    if (m_recordset.isNothing() || m_openedSource != m_source || m_openedParams != m_params) {
        Recordset();
        return;
    }
    m_recordset.Requery();
}

} // namespace report
