#include "platform/db/SqliteStatements.h"

#include "platform/db/Internal.h"

#include "platform/vb/Currency.h"
#include "platform/vb/VBError.h"

#include <QSqlError>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <sqlite3.h>

namespace db::internal {

namespace {

bool onlyBlanks(const void* tail)
{
    for (auto p = static_cast<const char16_t*>(tail); p && *p; ++p)
        if (!QChar::isSpace(*p) && *p != u';') return false;
    return true;
}

int bindText(sqlite3_stmt* st, int i, const QString& text)
{
    // ASCII text (nearly all) goes in as the UTF-8 SQLite keeps, which spares it a conversion of its own.
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    QVarLengthArray<char, 256> ascii(n);
    for (qsizetype k = 0; k < n; ++k) {
        if (u[k] >= 0x80)
            return sqlite3_bind_text16(st, i, u, int(n * sizeof(QChar)), SQLITE_TRANSIENT);
        ascii[k] = char(u[k]);
    }
    return sqlite3_bind_text(st, i, ascii.constData(), int(n), SQLITE_TRANSIENT);
}

// The common values bound as toStorage() gives them, without the copy it makes; false for any other.
bool bindDirect(sqlite3_stmt* st, int at, const QVariant& v, int* rc)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        *rc = sqlite3_bind_int(st, at, *static_cast<const int*>(v.constData()));
        return true;
    case QMetaType::Double:
        *rc = sqlite3_bind_double(st, at, *static_cast<const double*>(v.constData()));
        return true;
    case QMetaType::LongLong:
        *rc = sqlite3_bind_int64(st, at, *static_cast<const qlonglong*>(v.constData()));
        return true;
    case QMetaType::Float:
        *rc = sqlite3_bind_double(st, at, double(*static_cast<const float*>(v.constData())));
        return true;
    case QMetaType::QDate: {
        // A date alone goes in as its ISO text (the years ISO text can write, as Qt writes them).
        const QDate d = *static_cast<const QDate*>(v.constData());
        int year = 0, month = 0, day = 0;
        if (!d.isValid()) return false;
        d.getDate(&year, &month, &day);
        if (year < 0 || year > 9999) return false;
        char text[10] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                         char('0' + year % 10), '-', char('0' + month / 10), char('0' + month % 10), '-',
                         char('0' + day / 10), char('0' + day % 10)};
        *rc = sqlite3_bind_text(st, at, text, 10, SQLITE_TRANSIENT);
        return true;
    }
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        *rc = text.isNull() ? sqlite3_bind_null(st, at) : bindText(st, at, text);
        return true;
    }
    default:
        if (v.metaType() == QMetaType::fromType<vb::Currency>()) {
            *rc = sqlite3_bind_double(st, at, static_cast<const vb::Currency*>(v.constData())->toDouble());
            return true;
        }
        return false;
    }
}

} // namespace

SqliteStatements::~SqliteStatements()
{
    clear();
    if (m_schemaVersion) sqlite3_finalize(m_schemaVersion);
}

sqlite3_stmt* SqliteStatements::acquire(const QString& sql, QString* error, int* code)
{
    error->clear();
    *code = SQLITE_OK;
    // An idle statement stays in the cache while it is out (its place empty), so that giving it back
    // costs no new entry.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_stmt** kept = place(sql)) std::swap(st, *kept);
    if (!st) {
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            *code = rc;
            sqlite3_finalize(st);
            return nullptr;
        }
        if (!onlyBlanks(tail)) {
            sqlite3_finalize(st);
            return nullptr;
        }
        if (!st) return nullptr; // an empty text
    }
    m_busy.append({st, m_generation});
    return st;
}

void SqliteStatements::release(const QString& sql, sqlite3_stmt* st)
{
    if (!st) return;
    // Few statements are out at once, the last taken mostly first back.
    quint64 generation = m_generation;
    for (qsizetype i = m_busy.size() - 1; i >= 0; --i)
        if (m_busy[i].first == st) {
            generation = m_busy[i].second;
            m_busy.remove(i);
            break;
        }
    // Its values stay bound until the next run binds every one of them again.
    sqlite3_reset(st);
    if (generation != m_generation) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_stmt** kept = place(sql);
    if (!kept) {
        if (m_idle.size() >= 200) {
            sqlite3_finalize(st);
        } else {
            forgetPlace();
            m_idle.insert(sql, st);
        }
    } else if (*kept) {
        // A statement of the same text taken by a nested run is already back: keep one of them.
        sqlite3_finalize(st);
    } else {
        *kept = st;
    }
}

sqlite3_stmt** SqliteStatements::place(const QString& sql)
{
    // The same text (the very string) as the last one found: no hashing.
    if (m_lastPlace && sql.constData() == m_lastText.constData() && sql.size() == m_lastText.size())
        return m_lastPlace;
    const auto kept = m_idle.find(sql);
    if (kept == m_idle.end()) return nullptr;
    m_lastText = sql;
    m_lastPlace = &kept.value();
    return m_lastPlace;
}

void SqliteStatements::forgetPlace()
{
    m_lastPlace = nullptr;
    m_lastText = QString();
}

void SqliteStatements::clear()
{
    forgetPlace();
    for (sqlite3_stmt* st : std::as_const(m_idle)) sqlite3_finalize(st);
    m_idle.clear();
    ++m_generation;
}

bool SqliteStatements::schemaHeldByAnother()
{
    if (schemaVersion() >= 0) return false;
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

int SqliteStatements::schemaVersion()
{
    if (!m_schemaVersion && sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &m_schemaVersion, nullptr) != SQLITE_OK)
        return -1;
    int version = -1;
    if (sqlite3_step(m_schemaVersion) == SQLITE_ROW) version = sqlite3_column_int(m_schemaVersion, 0);
    sqlite3_reset(m_schemaVersion);
    return version;
}

SqliteQuery::SqliteQuery(ConnectionState& s, const QString& sql, const QString& jetSql)
    : m_s(s), m_sql(sql), m_jetSql(jetSql.isEmpty() ? sql : jetSql)
{
    QString error;
    int code = 0;
    m_stmt = s.sqlite->acquire(sql, &error, &code);
    if (!m_stmt && !error.isEmpty())
        raiseStatementError(s, QSqlError(QStringLiteral("Unable to execute statement"), error,
                                         QSqlError::StatementError, QString::number(code)),
                            m_jetSql);
    // Forward-only reads of the connection end before anything is written: their rows are those of the
    // moment they opened.
    if (m_stmt && !s.streams.isEmpty() && !sqlite3_stmt_readonly(m_stmt)) {
        try {
            settleStreams(s);
        } catch (...) {
            s.sqlite->release(m_sql, m_stmt);
            m_stmt = nullptr;
            throw;
        }
    }
}

SqliteQuery::~SqliteQuery()
{
    if (m_stmt) m_s.sqlite->release(m_sql, m_stmt);
}

void SqliteQuery::raise(int code)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_s.sqlite->handle()));
    // Back in the cache before the error is raised: raising clears the cache.
    m_s.sqlite->release(m_sql, m_stmt);
    m_stmt = nullptr;
    raiseStatementError(m_s, QSqlError(QStringLiteral("Unable to fetch row"), text, QSqlError::StatementError,
                                       QString::number(code)),
                        m_jetSql);
}

void SqliteQuery::checkCount(qsizetype count)
{
    // Every placeholder needs its value, also when none are given, as the toolkit's driver demands.
    if (sqlite3_bind_parameter_count(m_stmt) == count) return;
    m_s.sqlite->release(m_sql, m_stmt);
    m_stmt = nullptr;
    raiseStatementError(m_s, QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError),
                        m_jetSql);
}

void SqliteQuery::bindValue(int at, const QVariant& given)
{
    int rc = SQLITE_OK;
    // A typed Null (as the toolkit's driver reads one) is bound as Null below. The kinds bound directly
    // hold no pointer, so the variant's own null mark is all of isNull() for them.
    if (!given.data_ptr().is_null && bindDirect(m_stmt, at, given, &rc)) {
        if (rc != SQLITE_OK) raise(rc);
        return;
    }
    const QVariant v = toStorage(m_s, given);
    if (bindsAsNull(v)) {
        rc = sqlite3_bind_null(m_stmt, at);
    } else {
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, at, v.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, at, v.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
            break;
        case QMetaType::QDateTime:
            rc = bindText(m_stmt, at, v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QTime:
            rc = bindText(m_stmt, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        case QMetaType::QString:
            rc = bindText(m_stmt, at, *static_cast<const QString*>(v.constData()));
            break;
        default:
            rc = bindText(m_stmt, at, v.toString());
            break;
        }
    }
    if (rc != SQLITE_OK) raise(rc);
}

void SqliteQuery::bind(const QVariantList& params)
{
    checkCount(params.size());
    for (int i = 0; i < params.size(); ++i) bindValue(i + 1, params[i]);
}

void SqliteQuery::bind(const QVariantList& values, const StoredCell* const* cells, qsizetype count, const StoredRows& rows)
{
    checkCount(count);
    qsizetype next = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int at = int(i) + 1;
        const StoredCell* cell = cells[i];
        if (!cell) {
            bindValue(at, values.at(next++));
            continue;
        }
        // What storedValue() gives for the cell, bound as bindValue() would bind that.
        int rc = SQLITE_OK;
        switch (cell->kind) {
        case StoredCell::Integer: rc = sqlite3_bind_int64(m_stmt, at, cell->integer); break;
        case StoredCell::Real: rc = sqlite3_bind_double(m_stmt, at, cell->real); break;
        case StoredCell::Null: rc = sqlite3_bind_null(m_stmt, at); break;
        case StoredCell::Blob:
            rc = cell->bytes ? sqlite3_bind_blob(m_stmt, at, cell->bytes, int(cell->size), SQLITE_TRANSIENT)
                             : sqlite3_bind_null(m_stmt, at);
            break;
        case StoredCell::Ascii: rc = sqlite3_bind_text(m_stmt, at, cell->bytes, int(cell->size), SQLITE_TRANSIENT); break;
        case StoredCell::Text: rc = bindText(m_stmt, at, rows.text(cell->text)); break;
        }
        if (rc != SQLITE_OK) raise(rc);
    }
}

bool SqliteQuery::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raise(rc);
}

long SqliteQuery::changes() const { return sqlite3_changes(m_s.sqlite->handle()); }

int SqliteQuery::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteQuery::columnName(int column) const
{
    // Qt's driver drops the double quotes of a quoted column name.
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(m_stmt, column))).remove(u'"');
}

ColumnType SqliteQuery::columnType(int column) const
{
    const char* decl = sqlite3_column_decltype(m_stmt, column);
    return decl ? sqliteDeclaredType(QString::fromUtf8(decl)) : ColumnType::Unknown;
}

QVariant SqliteQuery::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(m_stmt, column)),
                       sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(QChar)));
    }
}

namespace {

// Whether the bytes are all ASCII, eight at a time.
bool isAscii(const unsigned char* text, int size)
{
    quint64 high = 0;
    int k = 0;
    for (; k + 8 <= size; k += 8) {
        quint64 word;
        std::memcpy(&word, text + k, 8);
        high |= word;
    }
    for (; k < size; ++k) high |= text[k];
    return (high & 0x8080808080808080ull) == 0;
}

// Blocks of rows no longer read, for the next rows read; a few megabytes at most.
struct BlockPool {
    static constexpr size_t kKept = 128;
    std::mutex lock;
    std::vector<std::unique_ptr<StoredCell[]>> cells;
    std::vector<std::unique_ptr<char[]>> bytes;
};

// The pool is never destroyed: rows of recordsets that live as long as the program are given back by
// destructors that exit() runs in an order nobody controls, after thread-local and static objects may be
// gone. What it holds stays reachable, so it reads as no leak.
BlockPool& blockPool()
{
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

template <typename T>
std::unique_ptr<T[]> takeBlock(std::vector<std::unique_ptr<T[]>> BlockPool::*kind, qsizetype size)
{
    BlockPool& pool = blockPool();
    {
        const std::lock_guard guard(pool.lock);
        auto& blocks = pool.*kind;
        if (!blocks.empty()) {
            std::unique_ptr<T[]> block = std::move(blocks.back());
            blocks.pop_back();
            return block;
        }
    }
    return std::make_unique_for_overwrite<T[]>(size_t(size));
}

template <typename T>
void giveBlocks(std::vector<std::unique_ptr<T[]>> BlockPool::*kind, std::vector<std::unique_ptr<T[]>>& blocks)
{
    if (blocks.empty()) return;
    BlockPool& pool = blockPool();
    {
        const std::lock_guard guard(pool.lock);
        auto& kept = pool.*kind;
        for (auto& block : blocks)
            if (kept.size() < BlockPool::kKept) kept.push_back(std::move(block));
    }
    // Blocks beyond what the pool keeps are freed outside its lock.
    blocks.clear();
}

} // namespace

StoredCell* StoredRows::newRow(int width)
{
    if (width > m_cellRoom) {
        if (width > kBlockCells) {
            // A row wider than a block (SQLite allows 32,767 columns) has a block of its own.
            m_wideRows.push_back(std::make_unique_for_overwrite<StoredCell[]>(size_t(width)));
            return m_wideRows.back().get();
        }
        m_cellBlocks.push_back(takeBlock(&BlockPool::cells, kBlockCells));
        m_cells = m_cellBlocks.back().get();
        m_cellRoom = kBlockCells;
    }
    StoredCell* row = m_cells;
    m_cells += width;
    m_cellRoom -= width;
    return row;
}

const char* StoredRows::keepLong(const char* data, qsizetype size)
{
    if (size == 0) return "";
    if (size > kBlockBytes / 4) {
        m_largeBytes.push_back(std::make_unique_for_overwrite<char[]>(size_t(size)));
        std::memcpy(m_largeBytes.back().get(), data, size_t(size));
        return m_largeBytes.back().get();
    }
    if (size > m_byteRoom) {
        m_byteBlocks.push_back(takeBlock(&BlockPool::bytes, kBlockBytes));
        m_bytes = m_byteBlocks.back().get();
        m_byteRoom = kBlockBytes;
    }
    char* at = m_bytes;
    std::memcpy(at, data, size_t(size));
    m_bytes += size;
    m_byteRoom -= size;
    return at;
}

qsizetype StoredRows::addText(const QString& text)
{
    m_texts.append(text);
    return m_texts.size() - 1;
}

void StoredRows::clear()
{
    giveBlocks(&BlockPool::cells, m_cellBlocks);
    m_wideRows.clear();
    m_cells = nullptr;
    m_cellRoom = 0;
    giveBlocks(&BlockPool::bytes, m_byteBlocks);
    m_largeBytes.clear();
    m_bytes = nullptr;
    m_byteRoom = 0;
    m_texts.clear();
}

void SqliteQuery::store(int column, StoredCell& cell, StoredRows& rows) const
{
    cell.size = 0;
    cell.integer = 0;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        cell.kind = StoredCell::Integer;
        cell.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = StoredCell::Real;
        cell.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_NULL:
        cell.kind = StoredCell::Null;
        break;
    case SQLITE_BLOB: {
        cell.kind = StoredCell::Blob;
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        cell.bytes = nullptr; // SQLite gives no bytes for an empty blob, and the driver a null array
        if (data) {
            cell.bytes = rows.keep(static_cast<const char*>(data), size);
            cell.size = quint32(size);
        }
        break;
    }
    default: {
        // Text in the database's own UTF-8 is kept as it is when it is ASCII (as nearly all is); other
        // text is converted by SQLite, as the driver has it converted.
        const auto* text = sqlite3_column_text(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        if (isAscii(text, size)) {
            cell.kind = StoredCell::Ascii;
            cell.bytes = rows.keep(reinterpret_cast<const char*>(text), size);
            cell.size = quint32(size);
        } else {
            cell.kind = StoredCell::Text;
            cell.text = rows.addText(value(column).toString());
        }
        break;
    }
    }
}

namespace {

// A text of up to 24 bytes as three words, zero-padded; false for a longer one.
bool dateWords(const char* text, quint32 size, quint64 (&words)[3])
{
    if (size == 0 || size > sizeof words) return false;
    words[0] = words[1] = words[2] = 0;
    std::memcpy(words, text, size);
    return true;
}

// The slot of a text: a date alone ("yyyy-MM-dd", as dates are stored) has the slot of its day, so that
// the days of nearly three years never share one; any other text one by its hash. The text is compared
// in full in its slot, so that any text of that length may take this way.
int dateSlot(const char* text, quint32 size, const quint64 (&words)[3])
{
    constexpr int kMask = SqliteStatements::kRecentDates - 1;
    if (size == 10) {
        const auto* t = reinterpret_cast<const unsigned char*>(text);
        const int year = t[2] * 10 + t[3], month = t[5] * 10 + t[6], day = t[8] * 10 + t[9];
        return (year * 372 + month * 31 + day) & kMask;
    }
    const quint64 mixed = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full) ^ words[2];
    return int((mixed ^ (mixed >> 29) ^ (mixed >> 47)) & kMask);
}

} // namespace

const QVariant* SqliteStatements::recentDate(const char* text, quint32 size) const
{
    quint64 words[3];
    if (!dateWords(text, size, words)) return nullptr;
    const RecentDate& slot = m_recentDates[dateSlot(text, size, words)];
    if (slot.size != size || slot.words[0] != words[0] || slot.words[1] != words[1] || slot.words[2] != words[2])
        return nullptr;
    return &slot.value;
}

void SqliteStatements::keepRecentDate(const char* text, quint32 size, const QVariant& value)
{
    quint64 words[3];
    if (!dateWords(text, size, words)) return;
    RecentDate& slot = m_recentDates[dateSlot(text, size, words)];
    std::memcpy(slot.words, words, sizeof words);
    slot.size = size;
    slot.value = value;
}

void SqliteQuery::storeRow(int first, int count, StoredCell* cells, StoredRows& rows) const
{
    // The values of the row are read from the statement's own copies (sqlite3_column_value), which take no
    // lock of their own: the connection's lock is held around them, as each column call would take it.
    sqlite3_mutex* lock = sqlite3_db_mutex(m_s.sqlite->handle());
    sqlite3_mutex_enter(lock);
    bool other = false; // a column that store() reads itself: text that is not ASCII
    for (int i = 0; i < count; ++i) {
        StoredCell& cell = cells[i];
        sqlite3_value* v = sqlite3_column_value(m_stmt, first + i);
        cell.size = 0;
        cell.integer = 0;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            cell.kind = StoredCell::Integer;
            cell.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            cell.kind = StoredCell::Real;
            cell.real = sqlite3_value_double(v);
            break;
        case SQLITE_NULL:
            cell.kind = StoredCell::Null;
            break;
        case SQLITE_BLOB: {
            cell.kind = StoredCell::Blob;
            const void* data = sqlite3_value_blob(v);
            const int size = sqlite3_value_bytes(v);
            cell.bytes = nullptr; // as store()
            if (data) {
                cell.bytes = rows.keep(static_cast<const char*>(data), size);
                cell.size = quint32(size);
            }
            break;
        }
        default: {
            const auto* text = sqlite3_value_text(v);
            const int size = sqlite3_value_bytes(v);
            if (isAscii(text, size)) {
                cell.kind = StoredCell::Ascii;
                cell.bytes = rows.keep(reinterpret_cast<const char*>(text), size);
                cell.size = quint32(size);
            } else {
                // Marked for store() below, outside the lock it takes itself.
                cell.kind = StoredCell::Text;
                other = true;
            }
            break;
        }
        }
    }
    sqlite3_mutex_leave(lock);
    if (other)
        for (int i = 0; i < count; ++i)
            if (cells[i].kind == StoredCell::Text) store(first + i, cells[i], rows);
}

namespace {

// ASCII text as a string variant.
Q_NEVER_INLINE QVariant asciiVariant(const char* bytes, quint32 size)
{
    return QString::fromLatin1(bytes, size);
}

} // namespace

QVariant storedValue(const StoredRows& rows, const StoredCell& cell)
{
    switch (cell.kind) {
    case StoredCell::Integer: return qint64(cell.integer);
    case StoredCell::Real: return cell.real;
    case StoredCell::Null: return QVariant(QMetaType::fromType<QString>());
    case StoredCell::Blob: return cell.bytes ? QByteArray(cell.bytes, cell.size) : QByteArray();
    case StoredCell::Ascii: return asciiVariant(cell.bytes, cell.size);
    case StoredCell::Text: return rows.text(cell.text);
    }
    return {};
}

namespace {

// A date's text (ASCII) as the layer gives it: dates repeat down a column and each local-time conversion asks
// the system for the time zone, so each distinct text is converted once per connection.
Q_NEVER_INLINE QVariant storedDate(ConnectionState& s, const StoredRows& rows, const StoredCell& cell)
{
    if (const QVariant* recent = s.sqlite->recentDate(cell.bytes, cell.size)) return *recent;
    QHash<QByteArray, QVariant>& dates = s.sqlite->dates();
    const QByteArray key = QByteArray::fromRawData(cell.bytes, cell.size);
    const auto hit = dates.constFind(key);
    if (hit != dates.cend()) {
        s.sqlite->keepRecentDate(cell.bytes, cell.size, *hit);
        return *hit;
    }
    if (dates.size() >= 4096) dates.clear();
    const QVariant v = fromStorage(s, storedValue(rows, cell), ColumnType::DateTime);
    dates.insert(QByteArray(key.constData(), key.size()), v);
    s.sqlite->keepRecentDate(cell.bytes, cell.size, v);
    return v;
}

} // namespace

namespace {

// Money rounded to four places; an amount beyond the money range is kept as read (as fromStorage).
Q_NEVER_INLINE QVariant storedMoney(double amount)
{
    try {
        return vb::Currency::fromDouble(amount).toDouble();
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errOverflow) throw;
        return amount;
    }
}

Q_NEVER_INLINE QVariant convertedValue(ConnectionState& s, const StoredRows& rows, const StoredCell& cell, ColumnType type)
{
    return fromStorage(s, storedValue(rows, cell), type);
}

} // namespace

// Every field is read through here: the kinds every table holds, in the storage their columns give them,
// are made at once, the others by the helpers above (kept apart, so that this one needs no frame of its own).
QVariant storedValueAs(ConnectionState& s, const StoredRows& rows, const StoredCell& cell, ColumnType type)
{
    switch (cell.kind) {
    case StoredCell::Null:
        return QVariant();
    case StoredCell::Integer:
        switch (type) {
        case ColumnType::Integer16:
        case ColumnType::Integer32:
        case ColumnType::Counter:
            if (cell.integer >= std::numeric_limits<int>::min() && cell.integer <= std::numeric_limits<int>::max())
                return int(cell.integer);
            return qlonglong(cell.integer);
        case ColumnType::Double: return double(cell.integer);
        case ColumnType::Single: return float(double(cell.integer));
        case ColumnType::Currency: return storedMoney(double(cell.integer));
        default: break;
        }
        break;
    case StoredCell::Real:
        switch (type) {
        case ColumnType::Double:
        case ColumnType::Unknown:
            return cell.real;
        case ColumnType::Single: return float(cell.real);
        case ColumnType::Currency: return storedMoney(cell.real);
        default: break;
        }
        break;
    case StoredCell::Ascii:
        switch (type) {
        case ColumnType::Text:
        case ColumnType::Memo:
        case ColumnType::Unknown:
            return asciiVariant(cell.bytes, cell.size);
        case ColumnType::DateTime:
            if (s.sqlite) return storedDate(s, rows, cell);
            break;
        default: break;
        }
        break;
    case StoredCell::Text:
        if (type == ColumnType::Text || type == ColumnType::Memo || type == ColumnType::Unknown) return rows.text(cell.text);
        break;
    case StoredCell::Blob:
        break;
    }
    return convertedValue(s, rows, cell, type);
}

} // namespace db::internal
