// The study-year rollover: a new fiscal year's component, expense and income tables, copied for the current
// association from the prior year (raised by that year's inflation rate) or from the templates. A new Reserve
// Summary row and every year table it brings are committed together or not at all.
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/shell.h"

#include "platform/db/Catalog.h"
#include "platform/db/Errors.h"
#include "platform/db/Transaction.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QDateTime>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct KindNames {
    QString templateTable;
    QString columns;      // copied, in this order
    QString amount;
    QString location;     // after the window's name, for the fatal report
};

const KindNames& namesOf(YearTable kind)
{
    static const KindNames components{
        QStringLiteral("ReserveStudy"),
        QStringLiteral("AssociationID, Sequence, AccountNumber, Component, EstReplacementCost, YearNew, EstUsefulYears, "
                       "EstRemainYears, LastUpdate, ID"),
        QStringLiteral("EstReplacementCost"), QStringLiteral(":CreateReserveStudy")};
    static const KindNames expenses{
        QStringLiteral("ExpenseItems"),
        QStringLiteral("AssociationID, AccountNumber, ExpenseItem, ExpenseAmount, Unit, LastUpdate"),
        QStringLiteral("ExpenseAmount"), QStringLiteral(":CreateExpenseItems")};
    static const KindNames income{
        QStringLiteral("IncomeItems"),
        QStringLiteral("AssociationID, AccountNumber, IncomeItem, IncomeAmount, Unit, LastUpdate"),
        QStringLiteral("IncomeAmount"), QStringLiteral(":CreateIncomeItems")};
    switch (kind) {
    case YearTable::ReserveStudy: return components;
    case YearTable::ExpenseItems: return expenses;
    case YearTable::IncomeItems: break;
    }
    return income;
}

// The columns of a year table as the templates of the shipped database have them, without key or index.
db::TableDef yearTableDef(const QString& name, YearTable kind)
{
    using db::ColumnType;
    db::TableDef def;
    def.name = name;
    const auto column = [&def](const char* columnName, ColumnType type, int size = 0) {
        def.columns.append(db::ColumnDef(QString::fromLatin1(columnName), type, size));
    };
    def.columns.append(db::ColumnDef(QStringLiteral("AssociationID"), ColumnType::Integer32, 0, false, 0));
    if (kind == YearTable::ReserveStudy) {
        column("Sequence", ColumnType::Integer16);
        column("AccountNumber", ColumnType::Double);
        column("Component", ColumnType::Text, 255);
        column("EstReplacementCost", ColumnType::Currency);
        column("YearNew", ColumnType::Integer16);
        column("EstUsefulYears", ColumnType::Integer16);
        column("EstRemainYears", ColumnType::Integer16);
        column("LastUpdate", ColumnType::DateTime);
        column("ID", ColumnType::Integer32);
        return def;
    }
    const bool income = kind == YearTable::IncomeItems;
    column("AccountNumber", ColumnType::Double);
    column(income ? "IncomeItem" : "ExpenseItem", ColumnType::Text, 255);
    column(income ? "IncomeAmount" : "ExpenseAmount", ColumnType::Currency);
    column("Unit", ColumnType::Integer16);
    column("LastUpdate", ColumnType::DateTime);
    return def;
}

// Rows of the association in the table; -1 when there is no such table. Other errors reach the caller.
std::int32_t countRows(const QString& table)
{
    try {
        const QVariant count = gcnData.ExecuteScalar(
            QStringLiteral("SELECT COUNT(*) AS RCnt FROM [") + table + QStringLiteral("] WHERE AssociationID = ?"),
            {glngAssociationID});
        return vb::IsNull(count) ? 0 : vb::CLng(count);
    } catch (const vb::VBError& e) {
        if (IsMissingTable(e)) return -1;
        throw;
    }
}

// The association's inflation rate of that calendar year; 0 without a row or without a rate.
float inflationRate(int year)
{
    const QDateTime first(QDate(year, 1, 1), QTime(0, 0));
    const QDateTime next(QDate(year + 1, 1, 1), QTime(0, 0));
    db::Recordset rs = gcnData.OpenRecordset(
        QStringLiteral("SELECT InflationRate FROM ReserveParameters WHERE AssociationID = ? "
                       "AND FYEndingDate >= ? AND FYEndingDate < ?"),
        {glngAssociationID, first, next});
    const float rate = rs.eof() || rs.isNull(QStringLiteral("InflationRate"))
                           ? 0.0f
                           : vb::CSng(rs.value(QStringLiteral("InflationRate")));
    rs.Close();
    return rate;
}

// An amount raised by the factor, in whole units (halves away from zero).
vb::Currency raised(vb::Currency amount, float factor)
{
    const vb::Currency exact = amount * static_cast<double>(factor);
    return vb::CCur(QVariant(vb::Format(QVariant::fromValue(exact), QStringLiteral("#0."))));
}

enum class Source { PriorYear, Template, None };

// What one kind of year table gets in the rollover.
struct YearCopy {
    YearTable kind;
    int year = 0;
    QString target;
    QString source;
    Source from = Source::None;
    std::int32_t targetRows = -1;  // the association's rows already in the target; -1: no target table
    bool targetEmpty = true;       // no association has rows in the target (or there is none)
};

YearCopy planCopy(int year, YearTable kind)
{
    YearCopy copy{kind, year, YearTableName(year, kind), {}, Source::None, -1};
    WriteLog(namesOf(kind).location.mid(1) + QStringLiteral(":") + copy.target);
    copy.targetRows = countRows(copy.target);
    if (copy.targetRows > 0)
        copy.targetEmpty = false;
    else if (copy.targetRows == 0)
        copy.targetEmpty = vb::CLng(gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM [") + copy.target +
                                                          QStringLiteral("]"))) == 0;
    const QString prior = YearTableName(year - 1, kind);
    const QString templ = namesOf(kind).templateTable;
    if (countRows(prior) != -1) {
        copy.source = prior;
        copy.from = Source::PriorYear;
    } else if (countRows(templ) != -1) {
        // A database without the template has nowhere else to look: the year begins empty.
        copy.source = templ;
        copy.from = Source::Template;
    }
    return copy;
}

void copyComponents(const YearCopy& copy)
{
    if (copy.from == Source::None) return;
    const QString where = QStringLiteral(" FROM [") + copy.source + QStringLiteral("] WHERE AssociationID = ?");
    const QString columns = namesOf(copy.kind).columns;
    // A table without any rows (one that a rollover cut off on a server left behind after making it) gets the
    // copy as a new table does.
    if (copy.targetRows != -1 && !copy.targetEmpty) {
        // The association's components there are replaced by a fresh copy. IDs are unique over the whole
        // table, so the copy leaves them out and the tab numbers them when it is next shown.
        const QString withoutID = QString(columns).remove(QStringLiteral(", ID"));
        gcnData.Execute(QStringLiteral("DELETE FROM [") + copy.target + QStringLiteral("] WHERE AssociationID = ?"),
                        {glngAssociationID});
        gcnData.Execute(QStringLiteral("INSERT INTO [") + copy.target + QStringLiteral("] (") + withoutID +
                            QStringLiteral(") SELECT ") + withoutID + where,
                        {glngAssociationID});
    } else {
        gcnData.Execute(QStringLiteral("INSERT INTO [") + copy.target + QStringLiteral("] (") + columns +
                            QStringLiteral(") SELECT ") + columns + where,
                        {glngAssociationID});
    }

    // Costs rise by the prior year's inflation (0 for a first year) in whole units; the years remaining
    // are counted from the study year.
    const float factor = 1.0f + inflationRate(copy.year - 1);
    const QDateTime today(vb::Date(), QTime(0, 0));
    db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM [") + copy.target +
                                                 QStringLiteral("] WHERE AssociationID = ? ORDER BY Sequence"),
                                             {glngAssociationID});
    while (!rs.eof()) {
        // A row without a cost or without its years keeps what it has there.
        if (!rs.isNull(QStringLiteral("EstReplacementCost")))
            rs.setValue(QStringLiteral("EstReplacementCost"),
                        QVariant::fromValue(raised(rs.currency(QStringLiteral("EstReplacementCost")), factor)));
        if (!rs.isNull(QStringLiteral("EstUsefulYears")) && !rs.isNull(QStringLiteral("YearNew"))) {
            const int remaining = vb::CInt(rs.value(QStringLiteral("EstUsefulYears"))) -
                                  (copy.year - vb::CInt(rs.value(QStringLiteral("YearNew"))));
            rs.setValue(QStringLiteral("EstRemainYears"), int(vb::CInt(QVariant(std::max(remaining, 0)))));
        }
        rs.setValue(QStringLiteral("LastUpdate"), today);
        rs.Update();
        rs.MoveNext();
    }
    rs.Close();
}

void copyItems(const YearCopy& copy)
{
    // An association that has items in that year keeps them as they are.
    if (copy.targetRows > 0 || copy.from == Source::None) return;
    const KindNames& names = namesOf(copy.kind);
    gcnData.Execute(QStringLiteral("INSERT INTO [") + copy.target + QStringLiteral("] (") + names.columns +
                        QStringLiteral(") SELECT ") + names.columns + QStringLiteral(" FROM [") + copy.source +
                        QStringLiteral("] WHERE AssociationID = ?"),
                    {glngAssociationID});
    if (copy.from != Source::PriorYear) return;

    // Amounts of a prior year rise by its inflation and are kept in whole units.
    const float factor = 1.0f + inflationRate(copy.year - 1);
    const QDateTime today(vb::Date(), QTime(0, 0));
    db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM [") + copy.target +
                                                 QStringLiteral("] WHERE AssociationID = ?"),
                                             {glngAssociationID});
    while (!rs.eof()) {
        if (!rs.isNull(names.amount))
            rs.setValue(names.amount, QVariant::fromValue(raised(rs.currency(names.amount), factor)));
        rs.setValue(QStringLiteral("LastUpdate"), today);
        rs.Update();
        rs.MoveNext();
    }
    rs.Close();
}

// The notice of a component copy that found no prior year; empty when it found one.
QString componentNotice(const YearCopy& copy)
{
    if (copy.from == Source::PriorYear) return {};
    QString text = QStringLiteral("A Reserve Study for the prior year (") + vb::Format(copy.year - 1, QStringLiteral("0000")) +
                   QStringLiteral(") does not exist.  ");
    if (copy.from == Source::None)
        text += QStringLiteral("There is no template of components either; the year begins without components.  ");
    return text + QStringLiteral("\r\nBegin by entering 'Reserve Detail' on the next tab.");
}

bool isDuplicateKey(const vb::VBError& e)
{
    const QString text = e.description();
    return e.number() == db::errDuplicateKey || text.contains(QLatin1String("Violation of PRIMARY KEY"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("duplicate values"), Qt::CaseInsensitive);
}

// The new Reserve Summary row went with the transaction that failed, while the recordset that stored it still
// holds it: the rows are read again (when the database can be read) and the row shown before is current again.
void forgetUnstoredSummaryRow()
{
    try {
        if (!gcnData.isConnectionLost()) grsReserveParameters.Requery();
    } catch (const vb::VBError& e) {
        WriteLog(QStringLiteral("Rollover: the Reserve Summary rows could not be read again: ") + e.description());
    }
    try {
        if (gvarBookmark[0].isValid()) grsReserveParameters.setBookmark(gvarBookmark[0]);
    } catch (const vb::VBError&) {
        // No row to come back to: the tab shows what the recordset stands on.
    }
}

// Copies the kinds into the year, after storeRow (when given) has written its row; one transaction. SQLite
// undoes table creation with the rest. A server commits each CREATE TABLE at once: MariaDB makes the missing
// tables under working names that take their own names only after the commit (a rollover cut off before it
// leaves no table of the year, and the next opening drops the working ones); other servers make them under their
// own names and drop them again when the transaction fails. Returns the notice for the user. A duplicate key of
// the stored row, and a write that failed for a reason outside the program (a full disk, a lost server, ...),
// reach the caller (which keeps the edit, or tells that the year's tables were not made); any other error ends in
// the fatal report.
QString rollInto(const QString& window, int year, const std::vector<YearTable>& kinds, const std::function<void()>& storeRow)
{
    QString location = window + QStringLiteral(":UpdateFields");
    std::vector<QString> created;  // under working names where they are used
    std::vector<QString> held;     // working tables whose lock this copy holds
    bool stored = false;
    const bool ddlInTransaction = gcnData.backEnd() == db::BackEnd::SQLite;
    const bool workingNames = gcnData.backEnd() == db::BackEnd::MariaDB;
    const auto release = [&held] {
        for (const QString& working : held) {
            try {
                ReleasePerYearWorkingTable(gcnData, working);
            } catch (const vb::VBError&) {
                // A lost connection has given the lock back already.
            }
        }
        held.clear();
    };
    try {
        std::vector<YearCopy> copies;
        for (YearTable kind : kinds) copies.push_back(planCopy(year, kind));

        std::optional<db::Transaction> transaction;
        if (ddlInTransaction) transaction.emplace(gcnData);
        db::Catalog catalog(gcnData);
        for (YearCopy& copy : copies) {
            if (copy.targetRows != -1) continue;
            location = window + namesOf(copy.kind).location;
            if (workingNames) {
                const QString working = PerYearWorkingName(copy.target);
                if (!HoldPerYearWorkingTable(gcnData, working))
                    vb::Raise(vb::errInvalidCall, QStringLiteral("The server lock of ") + working + QStringLiteral(" is taken"));
                held.push_back(working);
                copy.target = working;
            }
            catalog.CreateTable(yearTableDef(copy.target, copy.kind));
            created.push_back(copy.target);
        }
        if (!transaction) transaction.emplace(gcnData);

        if (storeRow) {
            location = window + QStringLiteral(":UpdateFields");
            storeRow();
            stored = true;
        }
        QString notice;
        for (const YearCopy& copy : copies) {
            location = window + namesOf(copy.kind).location;
            if (copy.kind == YearTable::ReserveStudy) {
                copyComponents(copy);
                notice = componentNotice(copy);
            } else {
                copyItems(copy);
            }
        }
        transaction->commit();
        // The year is stored: a working table that cannot take its name now keeps its rows for the next opening,
        // which finishes it.
        for (const QString& working : held) {
            try {
                WriteLog(QStringLiteral("Rollover: ") + FinishPerYearWorkingTable(gcnData, working, false));
            } catch (const vb::VBError& e) {
                WriteLog(QStringLiteral("Rollover: ") + working + QStringLiteral(" left for the next opening: ") +
                         e.description());
            }
        }
        release();
        return notice;
    } catch (const vb::VBError& e) {
        if (!ddlInTransaction) {
            for (const QString& table : created) {
                try {
                    db::Catalog(gcnData).DropTable(table);
                } catch (const vb::VBError& dropError) {
                    WriteLog(QStringLiteral("Rollover: ") + table + QStringLiteral(" left behind: ") + dropError.description());
                }
            }
        }
        release();
        if (IsOutsideWriteFailure(e) || (storeRow && isDuplicateKey(e))) {
            if (stored) forgetUnstoredSummaryRow();
            throw;
        }
        ReportUnexpectedError(location, e);
    }
}

} // namespace

void CreateEmptyYearTable(int year, YearTable kind)
{
    db::Catalog(gcnData).CreateTable(yearTableDef(YearTableName(year, kind), kind));
}

void MainMenu::addStudyYear(std::int16_t year, const std::function<void()>& storeSummaryRow)
{
    const QString notice =
        rollInto(objectName(), year, {YearTable::ReserveStudy, YearTable::ExpenseItems, YearTable::IncomeItems}, storeSummaryRow);
    if (!notice.isEmpty()) {
        gstrMsgText = notice;
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation, gstrMsgTitle));
    }
    LoadFields();
}

void MainMenu::CreateReserveStudy(std::int16_t year)
{
    const QString notice = rollInto(objectName(), year, {YearTable::ReserveStudy}, {});
    if (!notice.isEmpty()) {
        gstrMsgText = notice;
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbInformation, gstrMsgTitle));
    }
    LoadFields();
}

void MainMenu::CreateExpenseItems(std::int16_t year) { createYearItems(year, false); }

void MainMenu::CreateIncomeItems(std::int16_t year) { createYearItems(year, true); }

void MainMenu::createYearItems(std::int16_t year, bool income)
{
    rollInto(objectName(), year, {income ? YearTable::IncomeItems : YearTable::ExpenseItems}, {});
    LoadFields();
}

bool MakeMissingYearTables(const QString& window, std::int16_t year, bool withComponents, WriteKind told)
{
    try {
        const db::Catalog catalog(gcnData);
        if (withComponents && !catalog.hasTable(YearTableName(year, YearTable::ReserveStudy))) {
            try {
                CreateEmptyYearTable(year, YearTable::ReserveStudy);
            } catch (const vb::VBError& e) {
                // Another copy made it a moment ago.
                if (e.number() != db::errTableExists) throw;
            }
        }
        if (!catalog.hasTable(YearTableName(year, YearTable::ExpenseItems)))
            rollInto(window, year, {YearTable::ExpenseItems}, {});
        return true;
    } catch (const vb::VBError& e) {
        const QString message = WriteFailureMessage(e, told);
        if (message.isEmpty()) ReportUnexpectedError(window + QStringLiteral(":CreateReserveStudy"), e);
        WriteLog(QStringLiteral("The tables of the study year ") + vb::Format(year, QStringLiteral("0000")) +
                 QStringLiteral(" were not made: ") + e.description());
        vb::SetBusyPointer(false);
        gstrMsgText = message;
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
        return false;
    }
}

std::int32_t MainMenu::getHOARecordCount(const QString& tableName, std::int32_t associationID)
{
    try {
        const QVariant count = gcnData.ExecuteScalar(QStringLiteral("SELECT COUNT(*) AS RCnt FROM [") + tableName +
                                                         QStringLiteral("] WHERE AssociationID = ?"),
                                                     {associationID});
        return vb::IsNull(count) ? 0 : vb::CLng(count);
    } catch (const vb::VBError& e) {
        if (IsMissingTable(e)) return -1;
        // A lost server or a held file is told, and the count is taken as unknown (none).
        ReportReadError(objectName() + QStringLiteral(":getHOARecordCount"));
        return 0;
    }
}

float MainMenu::GetInflationRate(std::int16_t year)
{
    try {
        return inflationRate(year);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":GetInflationRate"));
    }
}
