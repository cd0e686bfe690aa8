#pragma once
// The data control of a layout: the query that feeds its detail section, run through the data layer on a
// connection the caller hands over. The layout keeps only the handle, never a connection string (which
// would carry the database password into the layout). The rows are read when the run needs them (or a
// hook asks first); the recordset then stands on the row being formatted.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariantList>
#include <utility>

namespace report {

class DataControl {
public:
    // The connection the query runs on; an open connection of the data layer.
    void setConnection(const db::Connection& connection);
    db::Connection connection() const { return m_connection; }
    // The SQL of the rows (Jet SQL, translated by the connection). A new text is read afresh.
    void setSource(const QString& sql);
    // The same with values bound to the query's "?" markers, in order (values are never spliced into SQL).
    void setSource(const QString& sql, const QVariantList& params);
    QString Source() const { return m_source; }
    QVariantList Parameters() const { return m_params; }

    // The rows, read on first use. Raises 91 when no connection is set or no query is given.
    db::Recordset& Recordset();
    bool isOpen() const { return !m_recordset.isNothing(); }
    // True when there is no row left (no row at all before the first move).
    bool eof();
    QVariant Fields(const QString& column);
    // Stands on the first row. Called by the last group footer's hook, it has the groups and the detail
    // run once more over the rows (a report that prints its rows twice, in two passes).
    void MoveFirst();
    // Whether MoveFirst was called since the last call (the engine asks).
    bool takeRewind() { return std::exchange(m_rewound, false); }
    // Runs the query again and stands on the first row.
    void Requery();

private:
    db::Connection m_connection;
    QString m_source;
    QString m_openedSource;
    QVariantList m_params;
    QVariantList m_openedParams;
    db::Recordset m_recordset;
    bool m_rewound = false;
};

} // namespace report
