// Saving a record of the main window's data tabs: the Save command's tests, and the writes of the Reserve
// Summary, a component and an expense item. Values are read back from the fields as the window shows them.
#include "main_window/FieldNumbers.h"
#include "main_window/MainMenu.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/CommonRoutines.h"
#include "core/core.h"
#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/modFormControls.h"
#include "shell/shell.h"

#include "platform/db/Catalog.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/TypedText.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <cmath>
#include <optional>

namespace {

struct SummaryValues {
    QVariant fiscalYearEnd;  // QDateTime; read in add mode only
    QVariant inflationRate, inflationDues, interestRate, taxRate, reserveBalance, annualProvision, units, monthlyDues;
};

struct ComponentValues {
    QVariant sequence, accountNumber, cost, yearNew, usefulYears;
};

struct ExpenseValues {
    QVariant accountNumber, amount;
};

void warn(const QString& text, QLineEdit* focus)
{
    gstrMsgText = text;
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
    if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus();
}

// Each of the fields, or nothing after the first refusal. A range names what the projection can work with.
#define READ(target, box, kind, description, ...)                                               \
    do {                                                                                        \
        const std::optional<QVariant> value =                                                   \
            ReadFieldNumber(box, kind, description __VA_OPT__(, ) __VA_ARGS__);                 \
        if (!value) return std::nullopt;                                                        \
        target = *value;                                                                        \
    } while (false)


std::optional<SummaryValues> readSummary(MainMenu& w, bool adding)
{
    SummaryValues v;
    // The fiscal-year ending date must be a date, whatever the mode: it names the year's tables.
    QVariant typed = w.txtFYEndingDate->text();
    const QVariant date = ValidateDate(typed);
    if (!date.isValid()) {
        warn(QStringLiteral("The Fiscal Year Ending Date entered (") + w.txtFYEndingDate->text().trimmed() +
                 QStringLiteral(") is not a valid date.\r\nPlease enter the date as ") + vb::DateFormText() +
                 QStringLiteral("."),
             w.txtFYEndingDate);
        return std::nullopt;
    }
    if (adding) v.fiscalYearEnd = QDateTime(*vb::ReadTypedDate(vb::CStr(date)), QTime(0, 0));
    using K = FieldNumberKind;
    READ(v.inflationRate, w.txtInflationRate, K::Rate, QStringLiteral("Estimated Inflation Rate"), RateRange());
    READ(v.inflationDues, w.txtInflationDues, K::Rate, QStringLiteral("Monthly Dues Increase Rate"), RateRange());
    READ(v.interestRate, w.txtInterestRate, K::Rate, QStringLiteral("Estimated Interest Rate"), RateRange());
    READ(v.taxRate, w.txtTaxRate, K::Rate, QStringLiteral("Tax Rate on Accrued Interest"), RateRange());
    READ(v.reserveBalance, w.txtReserveBalance, K::Money, QStringLiteral("Current Reserve Balance"), MoneyRange());
    READ(v.units, w.txtUnits, K::Count, QStringLiteral("Number of Units in Complex"), UnitsRange());
    READ(v.annualProvision, w.txtAnnualProvision, K::Money, QStringLiteral("Current Annual Provision Contribution"),
         MoneyRange());
    READ(v.monthlyDues, w.txtMonthlyDues, K::Money, QStringLiteral("Monthly Dues/Unit"), MoneyRange());
    return v;
}

// The study's inflation rate, which the projection applies to every replacement cost; 0 when there is none.
double studyInflationRate()
{
    try {
        if (grsReserveParameters.isNothing() || grsReserveParameters.eof() || grsReserveParameters.bof()) return 0;
        const QVariant rate = grsReserveParameters.value(QStringLiteral("InflationRate"));
        return vb::IsNull(rate) ? 0.0 : vb::CDbl(rate);
    } catch (const vb::VBError&) {
        return 0;
    }
}

std::optional<ComponentValues> readComponent(MainMenu& w, int studyYear)
{
    ComponentValues v;
    using K = FieldNumberKind;
    READ(v.sequence, w.txtSequence, K::Whole16, QStringLiteral("Sort Sequence"));
    READ(v.accountNumber, w.txtAccountNumber, K::Number, QStringLiteral("Account Number"));
    READ(v.cost, w.txtEstReplacementCost, K::Money, QStringLiteral("Estimated Replacement Cost"),
         ReplacementCostRange(studyInflationRate()));
    READ(v.yearNew, w.txtYearNew, K::Year, QStringLiteral("Year Item was New"), YearNewRange(studyYear));
    READ(v.usefulYears, w.txtEstUsefulYears, K::Whole16, QStringLiteral("Estimated Useful Years"), UsefulYearsRange());
    return v;
}

std::optional<ExpenseValues> readExpense(MainMenu& w)
{
    ExpenseValues v;
    using K = FieldNumberKind;
    READ(v.accountNumber, w.txtAccountNumberExpense, K::Number, QStringLiteral("Account Number"));
    READ(v.amount, w.txtExpenseAmount, K::Money, QStringLiteral("Expense Amount"), MoneyRange());
    return v;
}

#undef READ

double numberOf(const QVariant& value) { return vb::IsNull(value) ? 0.0 : value.toDouble(); }

QDateTime today() { return QDateTime(vb::Date(), QTime(0, 0)); }

bool isDuplicateKey(const vb::VBError& e)
{
    const QString text = e.description();
    return e.number() == db::errDuplicateKey || text.contains(QLatin1String("Violation of PRIMARY KEY"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("duplicate values"), Qt::CaseInsensitive);
}

db::Recordset& recordsetOf(std::int16_t tab)
{
    return tab == 0 ? grsReserveParameters : tab == 1 ? grsReserveStudy : grsExpenseItems;
}

// Whether the recordset stands on a row of the association on show.
bool rowOfAssociation(const db::Recordset& rs)
{
    try {
        if (rs.isNothing() || rs.eof() || rs.bof()) return false;
        const QVariant owner = rs.value(QStringLiteral("AssociationID"));
        return !vb::IsNull(owner) && vb::CLng(owner) == glngAssociationID;
    } catch (const vb::VBError& e) {
        if (e.number() != vb::errNoCurrentRecord) throw;
        return false;
    }
}

} // namespace

void MainMenu::mnuSave_Click()
{
    try {
        const std::int16_t tab = gintTabNumber;
        if (tab > 2) return;
        if (gintRecordMode[tab] != RecordModeAdd && gintRecordMode[tab] != RecordModeModify) return;
        if (!saveTestsPass(tab)) return;
        UpdateFields();
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":mnuSave_Click"));
    }
}

bool MainMenu::saveTestsPass(std::int16_t tab)
{
    // The numbers are read first: their refusal names what must be mended, where the length test of the
    // field rules would only count the characters of a number shown in its display format.
    std::optional<SummaryValues> summary;
    std::optional<ComponentValues> component;
    switch (tab) {
    case 0:
        summary = readSummary(*this, gintRecordMode[0] == RecordModeAdd);
        if (!summary) return false;
        break;
    case 1:
        component = readComponent(*this, StudyYear(mstrReserveYear));
        if (!component) return false;
        break;
    case 2:
        if (!readExpense(*this)) return false;
        break;
    default: break;
    }
    if (!ValidFields(*this, tab)) return false;
    switch (tab) {
    case 0: {
        const std::optional<SummaryValues>& v = summary;
        if (numberOf(v->inflationDues) < numberOf(v->inflationRate)) {
            warn(QStringLiteral("The Inflation Rate for Dues must be greater than or equal to ") +
                     QStringLiteral("the specified Inflation Rate."),
                 txtInflationDues);
            return false;
        }
        return true;
    }
    case 1: {
        const std::optional<ComponentValues>& v = component;
        if (numberOf(v->usefulYears) <= 0) {
            warn(QStringLiteral("The number of Estimated Useful Years must be set to a value of 1 or more.") +
                     QStringLiteral("\r\n") + QStringLiteral("Please enter a value greater than 0."),
                 txtEstUsefulYears);
            return false;
        }
        return true;
    }
    default: return true;
    }
}

void MainMenu::UpdateFields()
{
    gblnRegenerate = true;
    const std::int16_t tab = gintTabNumber;
    WriteLog(QStringLiteral("UpdateFields: TabNumber=") + QString::number(tab) + QStringLiteral(" RecordMode=") +
             QString::number(gintRecordMode[tab]));
    if (tab > 2) return;
    const bool adding = gintRecordMode[tab] == RecordModeAdd;
    const QString shownYear = mstrReserveYear;
    try {
        // A server connection lost at an earlier attempt is opened again first.
        ReopenLostDataConnection();
        // Rows of an association that is gone (deleted in the association window or by another copy since it was
        // shown here, or none left at all) would belong to no association: nothing is stored for it.
        if (!AssociationListed(gcnData, glngAssociationID)) {
            WriteLog(QStringLiteral("UpdateFields: not saved: association ") + QString::number(glngAssociationID) +
                     QStringLiteral(" is no longer listed"));
            if (tab >= 0 && tab < int(m_rereadOnCancel.size())) m_rereadOnCancel[tab] = true;
            const QString name = cboAssociations->currentText().trimmed();
            warn((name.isEmpty() ? QStringLiteral("The association shown") : QStringLiteral("The association '") + name + u'\'') +
                     QStringLiteral(" is no longer in the list of associations (it was deleted after it was shown "
                                    "here), so your changes were not saved.") +
                     QStringLiteral("\r\n") +
                     QStringLiteral("Cancel the changes, then choose a listed association or add this one again in "
                                    "the association window."),
                 nullptr);
            return;
        }
        // A changed row is written where it was read: a recordset that has lost its current row, or holds
        // another association's, would take the values into no row or into that association's.
        if (!adding && !rowOfAssociation(recordsetOf(tab))) {
            WriteLog(QStringLiteral("UpdateFields: not saved: the row being changed is not current"));
            if (tab >= 0 && tab < int(m_rereadOnCancel.size())) m_rereadOnCancel[tab] = true;
            warn(QStringLiteral("The record being changed could not be read again, so your changes were not saved.") +
                     QStringLiteral("\r\n") +
                     QStringLiteral("Cancel shows the record as it is stored now; then make your changes again."),
                 nullptr);
            return;
        }
        const bool written = tab == 0 ? writeReserveSummary(adding) : tab == 1 ? writeComponent(adding) : writeExpenseItem(adding);
        if (!written) return;
    } catch (const vb::VBError& e) {
        const QString failure = WriteFailureMessage(e, WriteKind::Save);
        if (!isDuplicateKey(e) && failure.isEmpty()) ReportUnexpectedError(objectName() + QStringLiteral(":UpdateFields"), e);
        // The row was not stored: the edit stays open with what was typed, on the year shown before.
        mstrReserveYear = shownYear;
        try {
            recordsetOf(tab).CancelUpdate();
        } catch (const vb::VBError&) {
            // Nothing was pending any more.
        }
        if (!failure.isEmpty()) {
            keepEditAfterWriteFailure(tab, e, failure);
            return;
        }
        const QString field = tab == 0   ? QStringLiteral("'Fiscal Year Ending Date'")
                              : tab == 1 ? QStringLiteral("'Component Description'")
                                         : QStringLiteral("'Expense Item'");
        warn(QStringLiteral("This record already exists in the database.") + QStringLiteral("\r\n") +
                 QStringLiteral("Either use another ") + field + QStringLiteral(" for your entry -or-") +
                 QStringLiteral("\r\n") +
                 QStringLiteral("Cancel this ADD And modify The original record using the EDIT function."),
             nullptr);
        return;
    }

    try {
        db::Recordset& rs = recordsetOf(tab);
        if (gintRecordMode[tab] == RecordModeAdd || !gvarBookmark[tab].isValid()) {
            if (gintRecordMode[tab] == RecordModeAdd) glngRecordCount[tab] += 1;
            if (tab == 0) grsReserveParameters.MoveLast();
            else LoadFields();
        } else {
            rs.setBookmark(gvarBookmark[tab]);
        }
        if (!rs.isNothing() && !rs.eof() && !rs.bof()) glngRecordPosition[tab] = rs.AbsolutePosition();
        DisplayFields(tab);
        ShowRecordPosition(*this, tab);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":UpdateFields"));
    }
}

bool MainMenu::writeReserveSummary(bool adding)
{
    const std::optional<SummaryValues> v = readSummary(*this, adding);
    if (!v) return false;
    const auto store = [&] {
        db::Recordset& rs = grsReserveParameters;
        if (adding) {
            rs.AddNew();
            rs.setValue(QStringLiteral("FYEndingDate"), v->fiscalYearEnd);
            mstrReserveYear = vb::Format(vb::Year(vb::CDate(v->fiscalYearEnd)), QStringLiteral("0000"));
        }
        rs.setValue(QStringLiteral("InflationRate"), v->inflationRate);
        rs.setValue(QStringLiteral("InflationDues"), v->inflationDues);
        rs.setValue(QStringLiteral("InterestRate"), v->interestRate);
        rs.setValue(QStringLiteral("TaxRate"), v->taxRate);
        rs.setValue(QStringLiteral("ReserveBalance"), v->reserveBalance);
        rs.setValue(QStringLiteral("AnnualProvision"), v->annualProvision);
        rs.setValue(QStringLiteral("Units"), v->units);
        rs.setValue(QStringLiteral("LastUpdate"), today());
        // The association this copy shows, whatever another copy picked meanwhile.
        rs.setValue(QStringLiteral("AssociationID"), glngAssociationID);
        rs.setValue(QStringLiteral("MonthlyDues"), v->monthlyDues);
        rs.Update();
    };
    if (adding) addStudyYear(static_cast<std::int16_t>(vb::Year(vb::CDate(v->fiscalYearEnd))), store);
    else store();
    return true;
}

bool MainMenu::writeComponent(bool adding)
{
    const int studyYear = StudyYear(mstrReserveYear);
    const std::optional<ComponentValues> v = readComponent(*this, studyYear);
    if (!v) return false;
    ensureYearTable(1);
    db::Recordset& rs = grsReserveStudy;
    // The years remaining from the study year; never below 0.
    const double remaining =
        std::max(numberOf(v->usefulYears) - (studyYear - numberOf(v->yearNew)), 0.0);

    if (adding) rs.AddNew();
    rs.setValue(QStringLiteral("AccountNumber"), v->accountNumber);
    // An empty Sort Sequence leaves the column as it is (Null on a new row).
    if (!vb::IsNull(v->sequence)) rs.setValue(QStringLiteral("Sequence"), v->sequence);
    rs.setValue(QStringLiteral("Component"), txtComponent->text());
    rs.setValue(QStringLiteral("EstReplacementCost"), v->cost);
    rs.setValue(QStringLiteral("YearNew"), v->yearNew);
    rs.setValue(QStringLiteral("EstUsefulYears"), v->usefulYears);
    rs.setValue(QStringLiteral("EstRemainYears"), int(vb::CInt(QVariant(remaining))));
    rs.setValue(QStringLiteral("LastUpdate"), today());
    rs.setValue(QStringLiteral("AssociationID"), glngAssociationID);
    if (!adding) {
        rs.Update();
        return true;
    }
    // The new component's ID is one more than the highest of the whole table, taken and stored together.
    GenerateID(gcnData, YearTableName(studyYear, YearTable::ReserveStudy), QStringLiteral("ID"), [&](long id) {
        rs.setValue(QStringLiteral("ID"), static_cast<std::int32_t>(id));
        rs.Update();
    });
    return true;
}

bool MainMenu::writeExpenseItem(bool adding)
{
    const std::optional<ExpenseValues> v = readExpense(*this);
    if (!v) return false;
    ensureYearTable(2);
    db::Recordset& rs = grsExpenseItems;
    if (adding) {
        rs.AddNew();
        rs.setValue(QStringLiteral("ExpenseItem"), txtExpenseItem->text());
    }
    rs.setValue(QStringLiteral("AccountNumber"), v->accountNumber);
    rs.setValue(QStringLiteral("ExpenseAmount"), v->amount);
    const QVariant unit = GetComboValue(vb::Control::of(cboUnits));
    rs.setValue(QStringLiteral("Unit"), unit.isValid() ? unit : QVariant());
    rs.setValue(QStringLiteral("LastUpdate"), today());
    rs.setValue(QStringLiteral("AssociationID"), glngAssociationID);
    rs.Update();
    return true;
}

void MainMenu::ensureYearTable(std::int16_t tab)
{
    db::Recordset& rs = recordsetOf(tab);
    if (!rs.isNothing()) return;
    // An older database may lack the study year's table: it is made empty, as a rollover makes it.
    const int year = StudyYear(mstrReserveYear);
    const bool components = tab == 1;
    const QString table = YearTableName(year, components ? YearTable::ReserveStudy : YearTable::ExpenseItems);
    if (!db::Catalog(gcnData).hasTable(table))
        CreateEmptyYearTable(year, components ? YearTable::ReserveStudy : YearTable::ExpenseItems);
    rs = gcnData.OpenRecordset(QStringLiteral("SELECT * From [") + table + QStringLiteral("] WHERE AssociationID = ? ORDER BY ") +
                                   (components ? QStringLiteral("Sequence") : QStringLiteral("ExpenseItem")),
                               {glngAssociationID});
}
