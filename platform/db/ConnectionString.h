#pragma once
// Reading and writing connection strings: "key=value" pairs separated by ";". A value may be wrapped in
// braces ({...}, a "}" inside doubled, the ODBC form) or in double quotes ("...", a quote inside doubled,
// the OLE DB form) so that it can hold ";".
#include <QList>
#include <QPair>
#include <QString>

namespace db {

struct ConnectionStringPair {
    QString key;   // as written, trimmed
    QString value; // unquoted
};

QList<ConnectionStringPair> ParseConnectionString(const QString& connectionString);
// The value of a key (compared without regard to case, whole keys only); empty when absent.
QString ConnectionStringValue(const QString& connectionString, const QString& key);
bool HasConnectionStringKey(const QString& connectionString, const QString& key);

// A typed value made safe to put after "key=": returned as it is when it holds none of ";", "{", "}"
// and no leading/trailing blank; otherwise wrapped in braces (ODBC strings, "}" doubled) or in double
// quotes (OLE DB strings, '"' doubled). Values that cannot be quoted (a brace-quoted value ending in a
// lone "}" cannot occur after doubling) are never refused silently: the result always parses back to
// `value`.
QString QuoteConnectionValue(const QString& value, bool odbc);

} // namespace db
