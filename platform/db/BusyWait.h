#pragma once
// Opening a database file that another program holds locked. The opening waits a few seconds at most (a save
// of another copy passes in that time) and then fails with errFileInUse, whose text says that the file is in
// use by another program; later statements of the connection wait as long as its time-out says, and fail with
// errTableInUse after it.
#include "platform/db/Connection.h"

#include <functional>

namespace db {

constexpr long errFileInUse = 3051;

// While an opening of `connection` waits for such a lock, the handler is called about ten times a second with
// the milliseconds waited, so that the caller can say so and keep its windows painted. Set before Open; an
// empty handler removes it.
void SetBusyWaitHandler(Connection& connection, std::function<void(int waitedMs)> handler);

// A statement of any connection that has waited a second for such a lock calls this handler about twenty times a
// second with the file and the milliseconds waited, for as long as it waits; false gives up at once (the
// statement fails with errTableInUse). Program-wide; an empty handler removes it.
void SetStatementWaitHandler(std::function<bool(const QString& file, int waitedMs)> handler);

} // namespace db
