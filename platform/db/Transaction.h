#pragma once
// A transaction for a scope: begun on construction, committed by commit() or at the end of the scope,
// rolled back when the scope is left by an exception (or by rollback()).
#include "platform/db/Connection.h"

#include <exception>

namespace db {

class Transaction {
public:
    explicit Transaction(Connection connection);
    // Throws when the commit at the end of a scope fails (never while an exception is in flight).
    ~Transaction() noexcept(false);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return m_active; }

private:
    Connection m_connection;
    int m_uncaught;
    bool m_active = true;
};

} // namespace db
