// Primary-key lookup and key generation on the data database.
#include "data/data.h"

#include "core/core.h"
#include "data/SqlNames.h"
#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "platform/forms/Services.h"

#include <optional>

namespace {

// How often an allocation is tried in all when another copy took the number first or the server undid the
// transaction to resolve a lock conflict with another copy.
constexpr int kAllocationAttempts = 10;

db::Connection openOwnConnection()
{
    db::Connection cn = db::Connection::New();
    cn.setConnectionTimeout(30);
    cn.Open(gstrConnectionString);
    return cn;
}

QString nextKeySql(const QString& strTableName, const QString& strKeyName)
{
    return QStringLiteral("SELECT MAX(") + QuotedColumnName(strKeyName) + QStringLiteral(") + 1 AS MaxID ") +
           QStringLiteral("FROM ") + QuotedTableName(strTableName) + QStringLiteral(";");
}

long keyFrom(const QVariant& maxID)
{
    return (maxID.isNull() || !maxID.isValid()) ? 1 : long(maxID.toLongLong());
}

bool isDuplicateKey(const vb::VBError& e)
{
    return e.number() == db::errDuplicateKey ||
           e.description().contains(QLatin1String("duplicate values"), Qt::CaseInsensitive) ||
           e.description().contains(QLatin1String("Violation of PRIMARY KEY"), Qt::CaseInsensitive);
}

// The back end gave up waiting for another copy's lock, or chose this transaction to undo (a deadlock).
bool isLockConflict(const vb::VBError& e)
{
    return e.number() == db::errTableInUse;
}

// Reads the next key so that no other connection can add a row to the table until this transaction ends:
// SQLite takes its write lock with a statement that writes nothing, MariaDB locks the rows and the gap
// above them with a locking read. Other back ends rely on the retry after a duplicate key.
long lockedNextKey(db::Connection& cn, const QString& strTableName, const QString& strKeyName)
{
    const QString key = QuotedColumnName(strKeyName);
    const QString table = QuotedTableName(strTableName);
    QString sql = nextKeySql(strTableName, strKeyName);
    switch (cn.backEnd()) {
    case db::BackEnd::SQLite:
        cn.Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + key + QStringLiteral(" = ") + key +
                   QStringLiteral(" WHERE 1 = 0"));
        break;
    case db::BackEnd::MariaDB:
        sql.chop(1); // the ";"
        sql += QStringLiteral(" FOR UPDATE");
        break;
    default:
        break;
    }
    return keyFrom(cn.ExecuteScalar(CleanSQL(sql)));
}

} // namespace

QString getPK(const QString& strTableName)
{
    try {
        db::Connection cn = openOwnConnection();
        QString result;
        const db::Catalog catalog = cn.catalog();
        // Exact names only: a name that differs in letter case is another table here.
        for (const QString& table : catalog.Tables()) {
            if (table != strTableName)
                continue;
            for (const QString& column : catalog.PrimaryKey(table))
                result.prepend(column + QStringLiteral(", "));
        }
        cn.Close();
        return result;
    } catch (const vb::VBError& e) {
        ReportUnexpectedError(QStringLiteral("modOpenDatabases:getPK"), e);
    }
    return {};
}

long GenerateID(const QString& strTableName, const QString& strKeyName, bool blnDateBased)
{
    try {
        if (blnDateBased)
            vb::Raise(vb::errInvalidCall, QStringLiteral("Date-based keys are not offered"));
        const QString sql = CleanSQL(nextKeySql(strTableName, strKeyName));
        db::Connection cn = openOwnConnection();
        const long id = keyFrom(cn.ExecuteScalar(sql));
        cn.Close();
        return id;
    } catch (const vb::VBError& e) {
        vb::SetBusyPointer(false);
        ReportUnexpectedError(QStringLiteral("GenerateID"), e);
    }
    return 0;
}

long GenerateID(db::Connection cn, const QString& strTableName, const QString& strKeyName,
                const std::function<void(long lngID)>& insertRow)
{
    for (int attempt = 1;; ++attempt) {
        long id = 0;
        std::optional<db::Transaction> transaction;
        try {
            transaction.emplace(cn);
            id = lockedNextKey(cn, strTableName, strKeyName);
        } catch (const vb::VBError& e) {
            transaction.reset();
            if (isLockConflict(e) && attempt < kAllocationAttempts)
                continue;
            vb::SetBusyPointer(false);
            ReportUnexpectedError(QStringLiteral("GenerateID"), e);
        }
        try {
            insertRow(id);
            transaction->commit();
            return id;
        } catch (const vb::VBError& e) {
            transaction->rollback();
            if (attempt >= kAllocationAttempts)
                throw;
            if (isLockConflict(e))
                continue;
            if (!isDuplicateKey(e))
                throw;
            // Another copy holding the same number is worth another try; a duplicate of some other
            // value of the row is the caller's to report.
            const QVariant taken = cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                        QuotedTableName(strTableName) + QStringLiteral(" WHERE ") +
                                                        QuotedColumnName(strKeyName) + QStringLiteral(" = ?"),
                                                    {qlonglong(id)});
            if (taken.toLongLong() == 0)
                throw;
        }
    }
}
