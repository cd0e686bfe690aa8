#pragma once
// Error numbers and texts the data-access layer raises (as vb::VBError), in the form the callers test for:
// the numbers of the old data-access components and words of their provider texts ("cannot find",
// "already exists", "duplicate values", "already in use", "does not exist", "no value given").
// Provider codes are the 32-bit HRESULT values as unsigned numbers in a long, so `number() == 0x80004005`
// holds.
#include "platform/vb/VBError.h"

#include <QString>

namespace db {

enum ErrorNumber : long {
    errObjectNotSet = vb::errObjectNotSet,             // 91: a Nothing handle was used
    errInvalidUseOfNull = vb::errInvalidUseOfNull,     // 94
    errTableExists = vb::errTableExists,               // 3010: "Table 'X' already exists."
    errNoCurrentRecord = vb::errNoCurrentRecord,       // 3021: at BOF/EOF or on a deleted row
    errDuplicateKey = 3022,                            // text contains "duplicate values"
    errTableInUse = 3211,                              // text contains "already in use"
    errDiskFull = 3026,                                // "Not enough space on disk."
    errReadOnly = 3027,                                // a write to a database that can only be read
    errInputTableNotFound = vb::errInputTableNotFound, // 3078: text names the table in quotes
    errItemNotFound = vb::errItemNotFound,             // 3265: no field of that name or position
    errTableDoesNotExist = 3376,                       // DROP of a missing table: "does not exist"
    errObjectClosed = vb::errObjectClosed,             // 3704: closed connection or recordset
    errProviderNotFound = 3706,                        // a provider this installation does not have
    errConnectionNotOpen = 3709,                       // statement on a connection that never opened
    errProviderFailure = 0x80004005L,                  // E_FAIL: a database file that cannot be opened
    errNoValueGiven = 0x80040E10L,                     // a column the table does not have
    errSyntax = 0x80040E14L,                           // the back end refused the statement
    errNotValidPassword = 0x80040E4DL,                 // wrong or missing database password
    errUpdateConflict = 0x80040E38L,                   // the row to update or delete is gone or changed
};

// Throws vb::VBError(number, text, "platform/db"). The text never contains a password: callers pass
// connection strings only through RedactedConnectionString.
[[noreturn]] void RaiseDb(long number, const QString& text);

// The connection string with every password value (PWD=, Password=, JET OLEDB:Database Password=)
// replaced by "****", for logs and error texts.
QString RedactedConnectionString(const QString& connectionString);

} // namespace db
