#include "data/data.h"

#include "core/core.h"

#include "platform/db/Catalog.h"
#include "platform/db/Transaction.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <QRegularExpression>
#include <QUuid>

db::Connection gcnData;
db::Recordset grsReserveParameters;

QString PerYearTemplateName(PerYearTable kind)
{
    switch (kind) {
    case PerYearTable::ReserveStudy: return QStringLiteral("ReserveStudy");
    case PerYearTable::ExpenseItems: return QStringLiteral("ExpenseItems");
    case PerYearTable::IncomeItems: return QStringLiteral("IncomeItems");
    }
    vb::Raise(vb::errInvalidCall);
}

QString PerYearTableName(int year, PerYearTable kind)
{
    if (year < 0 || year > 9999) vb::Raise(vb::errInvalidCall);
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + PerYearTemplateName(kind);
}

namespace {

// Server locks are named across the whole server: the prefix keeps them apart from others'.
QString lockName(const QString& working) { return QStringLiteral("reservestudy:") + working; }

const QRegularExpression& workingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4}(ReserveStudy|ExpenseItems|IncomeItems))_rollover_[0-9a-f]{8}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString PerYearWorkingName(const QString& table)
{
    return table + QStringLiteral("_rollover_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

bool HoldPerYearWorkingTable(db::Connection& cn, const QString& working)
{
    const QVariant got = cn.ExecuteScalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {lockName(working)});
    return !vb::IsNull(got) && vb::CLng(got) == 1;
}

void ReleasePerYearWorkingTable(db::Connection& cn, const QString& working)
{
    cn.ExecuteScalar(QStringLiteral("SELECT RELEASE_LOCK(?)"), {lockName(working)});
}

QString FinishPerYearWorkingTable(db::Connection& cn, const QString& working, bool dropEmpty)
{
    const QRegularExpressionMatch match = workingPattern().match(working);
    if (!match.hasMatch()) vb::Raise(vb::errInvalidCall);
    const QString table = match.captured(1);
    db::Catalog catalog(cn);
    if (dropEmpty &&
        vb::CLng(cn.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [") + working + QStringLiteral("]"))) == 0) {
        catalog.DropTable(working);
        return QStringLiteral("dropped ") + working + QStringLiteral(", a rollover's table that was never filled");
    }
    if (!catalog.hasTable(table)) {
        catalog.RenameTable(working, table);
        return QStringLiteral("renamed ") + working + QStringLiteral(" to ") + table;
    }
    // As a rollover into a table that has rows: component IDs are unique over the whole table, so the rows
    // come without them and the tab numbers them when it is next shown. The rows move in one transaction, so
    // a cut-off move leaves them in one table or the other, never in both.
    QStringList columns;
    for (const db::ColumnDef& column : catalog.Columns(working))
        if (column.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            columns << QStringLiteral("[") + column.name + QStringLiteral("]");
    const QString list = columns.join(QStringLiteral(", "));
    {
        db::Transaction transaction(cn);
        cn.Execute(QStringLiteral("INSERT INTO [") + table + QStringLiteral("] (") + list + QStringLiteral(") SELECT ") +
                   list + QStringLiteral(" FROM [") + working + QStringLiteral("]"));
        cn.Execute(QStringLiteral("DELETE FROM [") + working + QStringLiteral("]"));
        transaction.commit();
    }
    catalog.DropTable(working);
    return QStringLiteral("moved the rows of ") + working + QStringLiteral(" into ") + table;
}

void FinishCutOffPerYearTables(db::Connection& cn)
{
    try {
        if (cn.backEnd() != db::BackEnd::MariaDB) return;
        for (const QString& working : db::Catalog(cn).Tables()) {
            if (!workingPattern().match(working).hasMatch()) continue;
            // The copy making it still holds its lock.
            if (!HoldPerYearWorkingTable(cn, working)) continue;
            try {
                WriteLog(QStringLiteral("What an interrupted rollover left: ") + FinishPerYearWorkingTable(cn, working, true));
            } catch (const vb::VBError& e) {
                WriteLog(QStringLiteral("What an interrupted rollover left: ") + working + QStringLiteral(" kept: ") +
                         e.description());
            }
            ReleasePerYearWorkingTable(cn, working);
        }
    } catch (const vb::VBError& e) {
        // A database this user may not change, or a connection lost again: the opening goes on.
        WriteLog(QStringLiteral("What an interrupted rollover left was not looked at: ") + e.description());
    }
}
