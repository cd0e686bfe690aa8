#pragma once
// Passwords of stored data connections. The settings row keeps a connection string with its password values
// removed; the passwords live in a per-user credentials file readable only by its owner, keyed by provider,
// server, database and login, and are put back into the connection string when the settings are read.
#include <QString>

// The connection string with the values of its password keys (PWD=, Password=, "... Password=") emptied;
// everything else, and a string whose password values are all empty, stays exactly as it was.
QString StripConnectionPasswords(const QString& connectionString);
// Keeps the first non-empty password of the connection string in the credentials file under the string's
// provider, server, database and login; a connection without a password removes what was kept for it.
// Raises error 75 when the file cannot be written.
void SaveConnectionPassword(int providerID, const QString& connectionString);
// The stored connection string with the kept password put into its first empty password key; unchanged when
// nothing is kept for it or it has no such key.
QString MergeConnectionPassword(int providerID, const QString& storedConnectionString);
// <per-user configuration folder>/credentials
QString ConnectionCredentialsFile();
