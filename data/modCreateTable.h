#pragma once
// Table creation under a working name, for the upgrade steps that make a table and fill it before it takes
// its own name (on a back end whose table changes commit at once).
#include "platform/db/Connection.h"

#include <QString>

// Builds the table that `strTableName`'s stored definition describes, named `strNewName`. True once the rows
// are processed, also when a table of that name was already there; other failures go to the fatal report.
bool CreateTableAs(db::Connection database, const QString& strTableName, const QString& strNewName);
