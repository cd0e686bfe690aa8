#pragma once
// Statements run straight on the SQLite handle of a connection, prepared once per SQL text and kept for
// the connection's life: binding and stepping through Qt's query objects cost many times the work itself.
// Values are bound and read back exactly as Qt's SQLite driver would, so callers see no difference.
// Not for use outside platform/db.
#include "platform/db/Types.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVarLengthArray>
#include <cstring>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct ConnectionState;

namespace internal {

// Values as SQLite stored them, kept compact until a field is read: numbers in place, ASCII text and blobs
// in the rows' byte blocks, other text as the string SQLite converted it to.
// A plain type, so that making room for rows costs no construction.
struct StoredCell {
    enum Kind : quint8 { Null, Integer, Real, Ascii, Text, Blob };
    Kind kind;
    quint32 size; // bytes (Ascii, Blob)
    union {
        qint64 integer;
        double real;
        const char* bytes; // Ascii, Blob (nullptr for an empty blob)
        qint64 text;       // index in the texts (Text)
    };
};

// The cells of a recordset's rows, in blocks that never move (a row's cells are found by their address).
// Blocks are of one size and go back to a pool of the thread when the rows go: reading rows again and again
// reuses the same memory instead of having the system map and clear new pages each time.
class StoredRows {
public:
    static constexpr qsizetype kBlockCells = 4096;
    static constexpr qsizetype kBlockBytes = 65536;
    StoredRows() = default;
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;
    ~StoredRows() { clear(); }

    StoredCell* newRow(int width);
    // A copy of the bytes, kept as long as the rows. Short ones (nearly every text a table holds) are
    // copied here, without a call for each.
    const char* keep(const char* data, qsizetype size)
    {
        if (size <= 0 || size > 32 || size > m_byteRoom) return keepLong(data, size);
        char* at = m_bytes;
        // Two overlapping moves of a fixed size cover any length up to twice that size.
        if (size >= 16) {
            std::memcpy(at, data, 16);
            std::memcpy(at + size - 16, data + size - 16, 16);
        } else if (size >= 8) {
            std::memcpy(at, data, 8);
            std::memcpy(at + size - 8, data + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(at, data, 4);
            std::memcpy(at + size - 4, data + size - 4, 4);
        } else {
            at[0] = data[0];
            at[size / 2] = data[size / 2];
            at[size - 1] = data[size - 1];
        }
        m_bytes += size;
        m_byteRoom -= size;
        return at;
    }
    qsizetype addText(const QString& text);
    const QString& text(qsizetype index) const { return m_texts.at(index); }
    void clear();

private:
    const char* keepLong(const char* data, qsizetype size);

    std::vector<std::unique_ptr<StoredCell[]>> m_cellBlocks; // of kBlockCells
    std::vector<std::unique_ptr<StoredCell[]>> m_wideRows;   // rows wider than a block, each on its own
    StoredCell* m_cells = nullptr;
    qsizetype m_cellRoom = 0;
    std::vector<std::unique_ptr<char[]>> m_byteBlocks; // of kBlockBytes
    std::vector<std::unique_ptr<char[]>> m_largeBytes; // longer texts and blobs, each on its own
    char* m_bytes = nullptr;
    qsizetype m_byteRoom = 0;
    QList<QString> m_texts;
};

// A stored value as the toolkit's driver gives it (qint64, double, QString, QByteArray, Null) and as the
// layer gives it for a field of that kind: fromStorage(value, type), without the value in between for the
// usual storage of each kind. Dates are converted once per distinct text and connection.
QVariant storedValue(const StoredRows& rows, const StoredCell& cell);
QVariant storedValueAs(ConnectionState& s, const StoredRows& rows, const StoredCell& cell, ColumnType type);

class SqliteStatements {
public:
    explicit SqliteStatements(sqlite3* handle) : m_db(handle) {}
    ~SqliteStatements();
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;

    sqlite3* handle() const { return m_db; }
    // A statement of that text, taken out of the cache (or newly prepared); nullptr with `error` set when
    // it cannot be prepared, and nullptr with an empty error when the text holds more than one statement.
    sqlite3_stmt* acquire(const QString& sql, QString* error, int* code);
    // Gives the statement back, reset; it is finalized instead when the cache was cleared meanwhile.
    void release(const QString& sql, sqlite3_stmt* stmt);
    // Finalizes every idle statement (after DDL, on close); statements in use are finalized on release.
    void clear();
    // Schema cookie of the database: changes whenever any connection changes the schema.
    int schemaVersion();
    // Whether the schema cannot be read now because another program holds the file (after the statement wait
    // handler's wait, as any statement's).
    bool schemaHeldByAnother();
    // Local date-times of the stored date texts already read (the conversion asks the system for the zone).
    QHash<QByteArray, QVariant>& dates() { return m_dates; }
    // The same for the texts read last, in a few slots found without hashing the text: a date column repeats
    // a handful of texts. nullptr when the text is not in its slot.
    const QVariant* recentDate(const char* text, quint32 size) const;
    void keepRecentDate(const char* text, quint32 size, const QVariant& value);
    static constexpr int kRecentDates = 1024; // slots (a power of two)

private:
    // Where the cache keeps the statement of a text (nullptr when it has none); the place last found is
    // remembered until an entry is added or the cache is cleared, which may move the entries.
    sqlite3_stmt** place(const QString& sql);
    void forgetPlace();

    QHash<QByteArray, QVariant> m_dates;
    struct RecentDate {
        quint64 words[3] = {0, 0, 0}; // the text, zero-padded (texts of up to 24 bytes)
        quint32 size = 0;             // 0: empty slot
        QVariant value;
    };
    std::unique_ptr<RecentDate[]> m_recentDates = std::make_unique<RecentDate[]>(kRecentDates);
    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_idle;
    quint64 m_generation = 0;
    QVarLengthArray<std::pair<sqlite3_stmt*, quint64>, 8> m_busy; // out of the cache, with their generation
    sqlite3_stmt* m_schemaVersion = nullptr;
    QString m_lastText;
    sqlite3_stmt** m_lastPlace = nullptr;
};

// One run of a cached statement: binds, steps and reads columns; gives the statement back when it ends.
class SqliteQuery {
public:
    // Raises the layer's error when the text cannot be prepared; ok() is false when the text holds more
    // than one statement (the caller then runs it through Qt's driver, which refuses it the same way).
    SqliteQuery(ConnectionState& s, const QString& sql, const QString& jetSql);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void bind(const QVariantList& params);
    // Binds `count` placeholders: cells[i] where it is given (as storedValue() of it would be bound), else
    // the next of `values`.
    void bind(const QVariantList& values, const StoredCell* const* cells, qsizetype count, const StoredRows& rows);
    // Steps once: true on a row, false when done; raises the layer's error on failure.
    bool next();
    long changes() const;
    int columnCount() const;
    QString columnName(int column) const;
    ColumnType columnType(int column) const;
    // The column of the current row as Qt's driver gives it (qint64, double, QString, QByteArray, Null).
    QVariant value(int column) const;
    // The column of the current row as it is stored, into `cell` (bytes kept by `rows`).
    void store(int column, StoredCell& cell, StoredRows& rows) const;
    // Columns first .. first + count - 1 of the current row into cells[0 .. count - 1], as store() does, with
    // the connection's lock taken once for the row instead of for every call on a column.
    void storeRow(int first, int count, StoredCell* cells, StoredRows& rows) const;

private:
    [[noreturn]] void raise(int code);
    void checkCount(qsizetype count);
    void bindValue(int at, const QVariant& value);

    ConnectionState& m_s;
    QString m_sql;
    QString m_jetSql;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace internal
} // namespace db
