// The back-end status check of a shared data database.
#include "data/data.h"

void TestDatabaseStatus()
{
    // The check itself (maintenance notice, newer release, lost connection) comes with the watching of a
    // shared database; until then a database outside the program folder is simply used.
}
