#include "platform/db/Transaction.h"

namespace db {

Transaction::Transaction(Connection connection)
    : m_connection(std::move(connection)), m_uncaught(std::uncaught_exceptions())
{
    m_connection.BeginTrans();
}

Transaction::~Transaction() noexcept(false)
{
    if (!m_active) return;
    // Leaving the scope by an exception undoes the work; leaving it normally keeps it.
    if (std::uncaught_exceptions() > m_uncaught) {
        m_active = false;
        try {
            m_connection.RollbackTrans();
        } catch (...) {
            // The error in flight is the one to report.
        }
        return;
    }
    commit();
}

void Transaction::commit()
{
    if (!m_active) return;
    m_active = false;
    try {
        m_connection.CommitTrans();
    } catch (...) {
        // A commit that fails (a full disk) leaves nothing half done.
        try {
            m_connection.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

void Transaction::rollback()
{
    if (!m_active) return;
    m_active = false;
    m_connection.RollbackTrans();
}

} // namespace db
