// Loading a tab's recordset for the current association and study year, and showing its current record.
#include "main_window/MainMenu.h"
#include "main_window/StoredValueDisplay.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString DateFormat = QStringLiteral("MM/DD/YYYY");
const QString RateFormat = QStringLiteral("#0.00%;-#0.00%");
const QString CountFormat = QStringLiteral("#,##0;-#,##0");

} // namespace

void MainMenu::LoadFields()
{
    const std::int16_t tab = gintTabNumber;
    WriteLog(QStringLiteral("LoadFields: TabNumber: ") + QString::number(tab));
    // Not read now: the tab shows what it showed before, and its record is read again before a command uses it.
    const auto notRead = [this, tab] {
        if (tab >= 0 && tab < int(m_tabNotRead.size())) m_tabNotRead[tab] = true;
    };
    if (!DataConnectionReady()) return notRead();
    try {
        if (!loadTab(tab)) return;
    } catch (const vb::VBError&) {
        notRead();
        ReportReadError(objectName() + QStringLiteral(":LoadFields"));
        return;
    }
    DisplayFields(tab);
}

bool MainMenu::readTabIfNotRead(std::int16_t tab)
{
    if (tab < 0 || tab >= int(m_tabNotRead.size()) || !m_tabNotRead[tab]) return true;
    if (!DataConnectionReady()) return false;
    try {
        readTabStandingOnCurrent(tab);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":LoadFields"));
        return false;
    }
    DisplayFields(tab);
    ShowRecordPosition(*this, tab);
    return !m_tabNotRead[tab];
}

bool MainMenu::loadTab(std::int16_t tab)
{
    const bool read = loadTabRows(tab);
    // Whatever the tab holds now was read for the association and study year on show.
    if (tab >= 0 && tab < int(m_tabNotRead.size())) m_tabNotRead[tab] = false;
    return read;
}

bool MainMenu::loadTabRows(std::int16_t tab)
{
    switch (tab) {
    case 0: {
        grsReserveParameters = gcnData.OpenRecordset(
            QStringLiteral("SELECT * From ReserveParameters WHERE AssociationID = ? ORDER BY FYEndingDate"),
            {glngAssociationID});
        m_summaryRecordset = grsReserveParameters;
        DataControl(DataControlRefresh, grsReserveParameters, 0);
        // The latest fiscal year is shown first.
        const QString text = glngRecordCount[0] > 0 ? DataControl(DataControlLast, grsReserveParameters, 0) : QString();
        SetStatusMessage(this, text);
        WriteLog(QStringLiteral("Loading Data for ") + gstrAssociationName + QStringLiteral("(") +
                 QString::number(glngAssociationID) + QStringLiteral(")"));
        return true;
    }
    case 1:
    case 2: {
        const bool components = tab == 1;
        if (mstrReserveYear.isEmpty()) {
            // No study year: nothing of another association's or year's rows stays to be shown or edited.
            (components ? grsReserveStudy : grsExpenseItems) = db::Recordset();
            showTabEmpty(tab);
            return true;
        }
        const int year = StudyYear(mstrReserveYear);
        const QString table = YearTableName(year, components ? YearTable::ReserveStudy : YearTable::ExpenseItems);
        db::Recordset& rs = components ? grsReserveStudy : grsExpenseItems;
        try {
            // Opened aside: when the rows cannot be read now, the tab keeps those it has.
            db::Recordset opened = gcnData.OpenRecordset(
                QStringLiteral("SELECT * From [") + table + QStringLiteral("] WHERE AssociationID = ? ORDER BY ") +
                    (components ? QStringLiteral("Sequence") : QStringLiteral("ExpenseItem")),
                {glngAssociationID});
            rs = opened;
        } catch (const vb::VBError& e) {
            if (!IsMissingTable(e)) throw;
            rs = db::Recordset();
            // The year's expense items are made once (copied from the prior year or the template), and the tab
            // is read again. A component table is made by the study-year rollover or a first component's save
            // only; without one the tab stays empty. A database that can only be read gets nothing made: the
            // tab shows no items, as the year has none there.
            if (!components && !m_recoveringYearTable && !DataDatabaseReadOnly()) {
                m_recoveringYearTable = true;
                const struct Done {
                    bool& flag;
                    ~Done() { flag = false; }
                } done{m_recoveringYearTable};
                if (MakeMissingYearTables(objectName(), static_cast<std::int16_t>(year), false, WriteKind::YearItems)) return loadTabRows(tab);
            }
            showTabEmpty(tab);
            return true;
        }
        SetStatusMessage(this, DataControl(DataControlRefresh, rs, tab));
        return true;
    }
    default:
        return true;
    }
}

void MainMenu::showTabEmpty(std::int16_t tab)
{
    glngRecordCount[tab] = 0;
    glngRecordPosition[tab] = 0;
    gintRecordMode[tab] = RecordModeEmpty;
    SetStatusMessage(this, QString());
}

void MainMenu::DisplayFields(std::int16_t tab)
{
    try {
        try {
            ClearFormFields(*this, tab);
            LoadComboBoxes();
            txtExpenseYear->setText(mstrReserveYear);
            txtReserveYear->setText(mstrReserveYear);

            // The components of the Reserve Summary's year get their IDs before any tab shows them. A stored
            // ending date that is no date names no year: the display shows it empty and goes on.
            const QVariant endingDate = grsReserveParameters.value(QStringLiteral("FYEndingDate"));
            if (vb::IsDate(endingDate)) {
                const int year = vb::Year(vb::CDate(endingDate));
                gintReturn = ValidateReserveStudyData(YearTableName(year, YearTable::ReserveStudy)) ? -1 : 0;
            }

            if (tab >= 0 && tab < int(gvarBookmark.size())) gvarBookmark[tab] = QVariant();
            WriteLog(QStringLiteral("DisplayFields:TabNumber:") + QString::number(tab));
            if (gintRecordMode[tab] != RecordModeEmpty) {
                displayRecord(tab);
                gintRecordMode[tab] = RecordModeBrowse;
            }
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errNoCurrentRecord) throw;
            if (gintRecordMode[tab] == RecordModeEmpty) ShowNoRecordsMessage();
            else gintRecordMode[tab] = RecordModeEmpty;
        }
        // Without a Reserve Summary on show there is no study year: no year's components or expense items are
        // taken for this association's.
        if (tab == 0 && gintRecordMode[0] == RecordModeEmpty) {
            mstrReserveYear.clear();
            txtExpenseYear->clear();
            txtReserveYear->clear();
        }

        EnableDisableFormFields(*this, false, tab, false);
        // The association can be changed on the Reserve Summary only.
        rtnEnableDisableField(*this, vb::Control::of(cboAssociations), tab == 0 ? 4 : 3);
        // The estimate and the compaction write: a database that can only be read offers neither.
        cmdCalculateDues->setEnabled(!DataDatabaseReadOnly());
        mnuCompact->setEnabled(!DataDatabaseReadOnly());
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":DisplayFields"));
    }
}

void MainMenu::displayRecord(std::int16_t tab)
{
    main_window::StoredValueDisplay show(this, tab);
    const auto put = [&show](QLineEdit* field, const db::Recordset& rs, const char* column, const QString& pattern = {}) {
        show.put(field, rs, QString::fromLatin1(column), pattern);
    };
    const auto putMoney = [&show](QLineEdit* field, const db::Recordset& rs, const char* column) {
        show.putMoney(field, rs, QString::fromLatin1(column));
    };
    switch (tab) {
    case 0: {
        const db::Recordset& rs = grsReserveParameters;
        gvarBookmark[0] = rs.Bookmark();
        put(txtFYEndingDate, rs, "FYEndingDate", DateFormat);
        put(txtInflationRate, rs, "InflationRate", RateFormat);
        put(txtInflationDues, rs, "InflationDues", RateFormat);
        put(txtInterestRate, rs, "InterestRate", RateFormat);
        put(txtTaxRate, rs, "TaxRate", RateFormat);
        putMoney(txtReserveBalance, rs, "ReserveBalance");
        putMoney(txtAnnualProvision, rs, "AnnualProvision");
        put(txtUnits, rs, "Units", CountFormat);
        put(txtLastUpdate0, rs, "LastUpdate", DateFormat);
        // Without an ending date to show there is no study year: the year tables of another record are not
        // taken for this one's.
        if (const std::optional<QDate> ending = vb::ReadTypedDate(txtFYEndingDate->text()))
            mstrReserveYear = vb::Format(ending->year(), QStringLiteral("0000"));
        else
            mstrReserveYear.clear();
        DisplayMonthlyExpense(tab);
        putMoney(txtMonthlyDues, rs, "MonthlyDues");
        break;
    }
    case 1: {
        if (mstrReserveYear.isEmpty()) break;
        const db::Recordset& rs = grsReserveStudy;
        gvarBookmark[1] = rs.Bookmark();
        put(txtSequence, rs, "Sequence");
        put(txtAccountNumber, rs, "AccountNumber");
        put(txtComponent, rs, "Component");
        putMoney(txtEstReplacementCost, rs, "EstReplacementCost");
        put(txtYearNew, rs, "YearNew");
        put(txtEstUsefulYears, rs, "EstUsefulYears");
        put(txtEstRemainYears, rs, "EstRemainYears");
        put(txtLastUpdate1, rs, "LastUpdate", DateFormat);
        lblLastSequence->setText(QStringLiteral("Last Sequence Number Used: ") + vb::Format(GetLastSeqNumber(), CountFormat));
        break;
    }
    case 2: {
        if (mstrReserveYear.isEmpty()) break;
        const db::Recordset& rs = grsExpenseItems;
        gvarBookmark[2] = rs.Bookmark();
        put(txtAccountNumberExpense, rs, "AccountNumber");
        put(txtExpenseItem, rs, "ExpenseItem");
        putMoney(txtExpenseAmount, rs, "ExpenseAmount");
        try {
            gintReturn = static_cast<std::int16_t>(
                SetComboElement(vb::Control::of(cboUnits), rs.value(QStringLiteral("Unit")), tab).toInt());
        } catch (const vb::VBError& e) {
            // A Null unit, a missing column or one the provider cannot give leaves the list unselected.
            if (e.number() != vb::errInvalidUseOfNull && e.number() != vb::errItemNotFound && e.number() != 3251)
                throw;
        }
        put(txtLastUpdate2, rs, "LastUpdate", DateFormat);
        break;
    }
    default:
        break;
    }
}

bool MainMenu::ValidateReserveStudyData(const QString& tableName)
{
    try {
        const QVariant missing = gcnData.ExecuteScalar(
            QStringLiteral("SELECT Count(Component) AS RCnt FROM [") + tableName +
                QStringLiteral("] WHERE ID IS NULL AND AssociationID = ?"),
            {glngAssociationID});
        if (vb::IsNull(missing) || vb::CLng(missing) == 0) return true;

        // Every component of the association is numbered again in Sort Sequence order.
        db::Recordset rs = gcnData.OpenRecordset(QStringLiteral("SELECT * FROM [") + tableName +
                                                     QStringLiteral("] WHERE AssociationID = ? ORDER BY Sequence"),
                                                 {glngAssociationID});
        std::int32_t number = 0;
        while (!rs.eof()) {
            rs.setValue(QStringLiteral("ID"), ++number);
            rs.Update();
            rs.MoveNext();
        }
        rs.Close();
        return true;
    } catch (const vb::VBError& e) {
        // A year without a component table has nothing to number.
        if (IsMissingTable(e)) return true;
        // The numbering cannot be written now (a full disk, a database that can only be read): the next
        // showing numbers them.
        if (IsOutsideWriteFailure(e) && ReadFailureMessage(e).isEmpty()) {
            WriteLog(QStringLiteral("ValidateReserveStudyData: not numbered: ") + e.description());
            return false;
        }
        ReportReadError(objectName() + QStringLiteral(":ValidateReserveStudyData"));
        return false;
    }
}

std::int32_t MainMenu::GetLastSeqNumber()
{
    try {
        WriteLog(QStringLiteral("Obtaining the last Sequence Number Used"));
        const QString table = YearTableName(StudyYear(mstrReserveYear), YearTable::ReserveStudy);
        const QVariant highest =
            gcnData.ExecuteScalar(QStringLiteral("SELECT MAX(Sequence) AS Seq FROM [") + table + QStringLiteral("] AS SEQ"));
        return vb::IsNull(highest) ? 0 : vb::CLng(highest);
    } catch (const vb::VBError&) {
        ReportReadError(objectName() + QStringLiteral(":GetLastSeqNumber"));
        return 0;
    }
}
