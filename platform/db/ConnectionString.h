#pragma once
// Reading and writing connection strings: "key=value" pairs separated by ";". A value may be wrapped in
// braces ({...}, a "}" inside doubled, the ODBC form) or in double quotes ("...", a quote inside doubled,
// the OLE DB form) so that it can hold ";". This is the one reader of that form: the connection layer, the
// data layer's look-ups, the credentials file and the log's password remover all go through it.
#include <QList>
#include <QPair>
#include <QString>

namespace db {

struct ConnectionStringPair {
    QString key;              // as written, trimmed
    QString value;            // unquoted; a braced value keeps its braces (DRIVER={SQL Server})
    qsizetype valueStart = 0; // where the value's text begins (the first character after "=")
    qsizetype valueLength = 0; // the value's text up to the ";" that ends the pair, quotes included
};

QList<ConnectionStringPair> ParseConnectionString(const QString& connectionString);
// The value of a key (compared without regard to case, whole keys only); empty when absent.
QString ConnectionStringValue(const QString& connectionString, const QString& key);
bool HasConnectionStringKey(const QString& connectionString, const QString& key);
// Whether a key's value turns something on: "1", "yes" or "true" (any case).
bool ConnectionStringFlag(const QString& connectionString, const QString& key);

// Where a value that starts at `from` ends: after its quoting ({...} or "..."), at the next ";", line break
// or the end of the text. Text in a log line or a driver's message ends its values at a line break too.
qsizetype ConnectionValueEnd(const QString& text, qsizetype from);
// PWD, Password or any key ending in " Password" (JET OLEDB:Database Password).
bool IsPasswordKey(const QString& key);
// The text (a connection string, or any text that may quote one) with the value of every password key
// replaced by `replacement`; an empty value stays empty.
QString MaskConnectionPasswords(const QString& text, const QString& replacement);

// A typed value made safe to put after "key=": returned as it is when it holds none of ";", "{", "}"
// and no leading/trailing blank; otherwise wrapped in braces (ODBC strings, "}" doubled) or in double
// quotes (OLE DB strings, '"' doubled). Values that cannot be quoted (a brace-quoted value ending in a
// lone "}" cannot occur after doubling) are never refused silently: the result always parses back to
// `value`.
QString QuoteConnectionValue(const QString& value, bool odbc);

} // namespace db
