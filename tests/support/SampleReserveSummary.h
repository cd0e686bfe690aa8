#pragma once
// The main window loads while the data database opens and shows the latest Reserve Summary of the association
// picked last; when that association has none it tells the user so in a message box. Tests of the opening that
// count the opening's own messages, and runs of the real program that no one answers, first give the sample
// association 0 a Reserve Summary with this.
#include "platform/db/Connection.h"

#include <QString>

namespace testing_support {

// One ReserveParameters row (fiscal year ending 12/31/2011) for association 0.
void AddSampleReserveSummary(db::Connection cn);
// The same in the database file (no password) of a Jet connection string's Data Source.
void AddSampleReserveSummary(const QString& databaseFile);

} // namespace testing_support
