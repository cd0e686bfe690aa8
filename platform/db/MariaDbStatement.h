#pragma once
// What the files of the MariaDB statements share: a kept statement with the buffers of its values and of
// its result columns, and the routines that bind the one and describe the other. Not for use outside
// platform/db.
#include "platform/db/MariaDbStatements.h"

#include <QByteArray>
#include <QMetaType>
#include <vector>
#include <mysql.h>

namespace db::internal {

// A value to bind, kept until the execute that sends it.
struct InValue {
    long long integer = 0;
    int int32 = 0;
    signed char tiny = 0;
    double real = 0;
    MYSQL_TIME time{};
    QByteArray bytes;
    my_bool null = 0;
};

// A result column's buffer, bound the way the toolkit's driver binds it.
struct OutField {
    std::vector<char> buffer;
    unsigned long length = 0;
    my_bool null = 0;
    my_bool error = 0;
    QMetaType::Type qtType = QMetaType::QString;
    bool blob = false;
    // FLOAT and DOUBLE come as the binary double of the stored number: the client's text of them keeps only
    // 6 and 15 digits, which reads back as another number than the table holds.
    bool real = false;
    QByteArray rawName;
    QByteArray rawTable;
    QByteArray rawColumn;
};

// A prepared statement kept for its text, with the buffers of its last run.
struct MariaDbStatement {
    MYSQL_STMT* stmt = nullptr;
    unsigned long paramCount = 0;
    std::vector<MYSQL_BIND> in;
    std::vector<InValue> inValues;
    // The result of the last execute: its columns as the server described them then.
    bool hasResult = false;
    bool stored = false;
    std::vector<MariaDbColumn> columns;
    std::vector<OutField> out;
    std::vector<MYSQL_BIND> outBinds;
    long affected = 0;
    quint64 generation = 0; // the cache's when the statement was taken out of it
    bool layoutChanged = false;
    quint64 layoutId = 0; // changes whenever the result's columns do

    ~MariaDbStatement()
    {
        if (stmt) mysql_stmt_close(stmt);
    }
    void freeResult()
    {
        if (stored) mysql_stmt_free_result(stmt);
        stored = false;
        hasResult = false;
    }
};

// Binds the values to the statement's placeholders when their number matches (as the toolkit's driver does:
// the server then refuses a statement whose placeholders have no values); false when the client refuses them.
bool bindMariaDbValues(ConnectionState& s, MariaDbStatement& st, const QVariant* const* params, qsizetype count);
// Takes the described columns of the result of `n` columns that an execute just gave, stores the whole
// result and binds its buffers; false when the client fails on it (its error is the statement's).
bool takeMariaDbResult(MYSQL* db, MariaDbStatement& st, unsigned n);

} // namespace db::internal
