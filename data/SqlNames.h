#pragma once
// Table and column names that go into SQL text. They come from the code, from the control database's
// table definitions or from a shared database's catalogue, so each is checked against the plain
// identifier pattern and written in brackets (the connection's dialect quotes them for the back end).
#include <QString>

// Letters, digits and "_", 1 to 64 characters (per-year tables begin with their year).
bool IsPlainTableName(const QString& name);
// As a table name, but not beginning with a digit.
bool IsPlainColumnName(const QString& name);

// "[name]"; error 5 for a name that is not plain.
QString QuotedTableName(const QString& name);
QString QuotedColumnName(const QString& name);
