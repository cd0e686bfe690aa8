// The main window's calculators: the optional annual provision calculator of the Reserve Summary with its
// offer to copy the result, the remaining-years calculator and the year-new rule of the Reserve Detail, and
// the Dues Calculator's estimate of the monthly dues. They only fill fields; saving a record decides what is
// stored. A text a calculator cannot compute with is named in a message, and the fields keep their text.
#include "main_window/FieldFormats.h"
#include "main_window/FieldNumbers.h"
#include "main_window/MainMenu.h"
#include "main_window/MainMenuEngineFields.h"
#include "main_window/YearTables.h"
#include "main_window/main_window.h"

#include "core/CommonRoutines.h"
#include "core/core.h"
#include "engine/engine.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"

#include "platform/forms/ActionInput.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"
#include "platform/vb/TypedText.h"
#include "platform/forms/WriteText.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cmath>

using namespace main_window;

namespace {

constexpr std::uint32_t ProgressBlue = 0xCD0000; // red 0, green 0, blue 205 as 0x00BBGGRR

void warn(const QString& text)
{
    gstrMsgText = text;
    gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
}

QString quoted(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" '") + text + QLatin1Char('\'');
}

// How the calculator tells of a field it cannot compute with. Run by the Calculate button, it warns and puts
// the focus into the field. Run on leaving a field, it warns only while the record is being entered, and leaves
// the focus where the user moved it: taking it back would hold the user in a loop of fields.
struct CalculatorWarnings {
    bool asked;
    bool entering;
    bool tell(const QString& text, QLineEdit* field) const
    {
        if (!asked && !entering) return false;
        warn(text);
        if (asked) field->setFocus();
        return false;
    }
};

// The cleaned number of a field; empty reads 0. A text that is no number is named in a message.
bool cleanedNumber(const CalculatorWarnings& warnings, QLineEdit* field, const QString& caption, QVariant& number)
{
    number = UnformatNumber(field->text(), false);
    if (vb::IsNumeric(number)) return true;
    return warnings.tell(quoted(caption, field->text()) + QStringLiteral(" is not a number.  The calculation was not "
                                                                         "performed.  Please enter a number, for example ") +
                             vb::NumberExample() + QStringLiteral("."),
                         field);
}

bool rangeWarning(const QString& caption, const QString& text)
{
    warn(quoted(caption, text) + QStringLiteral(" is too large for this calculation.  The calculation was not performed."));
    return false;
}

} // namespace

bool MainMenu::showEnteredYearExpenses(bool asked)
{
    const std::optional<QDate> ending = vb::ReadTypedDate(txtFYEndingDate->text());
    const int year = ending ? ending->year() : -1;
    const CodeWrites writing(*this);
    if (year >= 0 && year <= 9999 && getHOARecordCount(YearTableName(year, YearTable::ExpenseItems), glngAssociationID) > 0) {
        vb::WriteText(txtMonthlyExpenses,
                      vb::ShownNumber(vb::Format(
                          QVariant::fromValue(CalculateMonthlyExpense(vb::Format(year, QStringLiteral("0000")))),
                          MoneyFieldFormat)));
        return true;
    }
    // Worked out without the year's expenses, the contribution would be offered far too high.
    txtMonthlyExpenses->clear();
    txtMOReserveContribution->clear();
    txtReserveContribution->clear();
    if (asked) {
        warn(year < 0 ? QStringLiteral("Please enter the Fiscal Year Ending Date first: the calculation needs the Monthly "
                                       "Expenses of that study year.")
                      : QStringLiteral("The study year ") + vb::Format(year, QStringLiteral("0000")) +
                            QStringLiteral(" has no expense items yet, so its Monthly Expenses are not known.  ") +
                            QStringLiteral("Save the Reserve Summary first (its expense items are made then), and "
                                           "calculate again."));
    }
    return false;
}

void MainMenu::CalculateAnnualContribution(bool asked)
{
    try {
        // A Reserve Summary being added shows no Monthly Expenses of its own yet.
        if (gintRecordMode[0] == RecordModeAdd && !showEnteredYearExpenses(asked)) return;
        const std::int16_t mode = gintRecordMode[0];
        const CalculatorWarnings warnings{asked, mode == RecordModeModify || mode == RecordModeAdd};
        QVariant units, dues, expenses;
        if (!cleanedNumber(warnings, txtUnits, QStringLiteral("Number of Units in Complex:"), units)) return;
        const double unitCount = vb::CDbl(units);
        if (unitCount <= 0.0) {
            warnings.tell(QStringLiteral("The number of Units in the complex must be entered before this ") +
                              QStringLiteral("calculation can be performed"),
                          txtUnits);
            return;
        }
        if (!cleanedNumber(warnings, txtMonthlyDues, QStringLiteral("Monthly Dues/Unit:"), dues)) return;
        if (!cleanedNumber(warnings, txtMonthlyExpenses, QStringLiteral("Monthly Expenses:"), expenses)) return;

        vb::Currency monthly, annual;
        try {
            monthly = vb::CCur(vb::CDbl(dues) * unitCount);
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errOverflow) throw;
            rangeWarning(QStringLiteral("Monthly Dues/Unit:"), txtMonthlyDues->text());
            return;
        }
        try {
            monthly = monthly - vb::CCur(expenses);
            annual = monthly * 12;
        } catch (const vb::VBError& e) {
            if (e.number() != vb::errOverflow) throw;
            rangeWarning(QStringLiteral("Monthly Expenses:"), txtMonthlyExpenses->text());
            return;
        }
        txtMOReserveContribution->setText(vb::ShownNumber(vb::Format(monthly, MoneyFieldFormat)));
        // Its Change is the offer to copy the figure into the annual provision.
        txtReserveContribution->setText(vb::ShownNumber(vb::Format(annual, MoneyFieldFormat)));
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":CalculateAnnualContribution"));
    }
}

void MainMenu::txtReserveContribution_Change()
{
    if (!isVisible()) return;
    const std::int16_t mode = gintRecordMode[gintTabNumber];
    if (mode == RecordModeBrowse || mode == RecordModeEmpty) return;
    if (txtReserveContribution->text().isEmpty()) return;
    if (vb::CStr(UnformatNumber(txtReserveContribution->text(), false)) ==
        vb::CStr(UnformatNumber(txtAnnualProvision->text(), false)))
        return;
    gstrMsgText = QStringLiteral("The entered Annual Reserve Contribution (") + txtAnnualProvision->text() +
                  QStringLiteral(") is different from the calculated ") + QStringLiteral("Annual Reserve Contribution (") +
                  txtReserveContribution->text() + QStringLiteral(").  Would you like to update the ") +
                  QStringLiteral("value with the calculated value?");
    gintReturn = static_cast<std::int16_t>(
        vb::MsgBox(gstrMsgText, vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton1, gstrMsgTitle));
    if (gintReturn == vb::vbYes) vb::WriteText(txtAnnualProvision, txtReserveContribution->text());
}

void MainMenu::CalculateRemainingYears()
{
    try {
        if (txtYearNew->text().isEmpty() || txtEstUsefulYears->text().isEmpty()) return;
        const double years = vb::Val(txtYearNew->text()) + vb::Val(txtEstUsefulYears->text()) - vb::Val(txtReserveYear->text());
        std::int16_t remaining = 0;
        if (!ToInt16(years, remaining)) {
            rangeWarning(QStringLiteral("Year Item was New:"), txtYearNew->text());
            return;
        }
        if (remaining < 0) remaining = 0;
        txtEstRemainYears->setText(vb::Format(remaining, QStringLiteral("#0")));
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":CalculateRemainingYears"));
    }
}

void MainMenu::txtYearNew_LostFocus()
{
    if (!isVisible()) return;
    try {
        // A text that is no year (a word, a date) stays as typed; saving the component refuses it.
        if (ParseFieldNumber(txtYearNew->text(), FieldNumberKind::Year).problem != FieldNumberProblem::None) return;
        std::int16_t years = 0;
        if (!LeadingInt16(txtYearNew->text(), years)) {
            rangeWarning(QStringLiteral("Year Item was New:"), txtYearNew->text());
            return;
        }
        // A small number is the years remaining: it becomes the year the item was new.
        if (years <= 100) {
            const std::optional<QDate> ending = vb::ReadTypedDate(txtFYEndingDate->text());
            if (!ending) {
                warn(quoted(QStringLiteral("Fiscal Year Ending Date:"), txtFYEndingDate->text()) +
                     QStringLiteral(" is not a date, so the Year Item was New cannot be worked out."));
                return;
            }
            const double year = ending->year() + years - vb::Val(txtEstUsefulYears->text());
            txtYearNew->setText(vb::CStr(year));
        }
        CalculateRemainingYears();
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":txtYearNew_LostFocus"));
    }
}

void MainMenu::cmdCalculateDues_Click()
{
    // A click that reaches the button while an estimate runs starts nothing.
    if (m_duesRunning) return;
    // The estimate writes the projection of the fiscal year: a database that can only be read refuses it.
    if (DataDatabaseReadOnly()) {
        gstrMsgText = QStringLiteral("The database can only be read, so the monthly dues cannot be estimated.");
        gintReturn = static_cast<std::int16_t>(vb::MsgBox(gstrMsgText, vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle));
        return;
    }
    m_duesRunning = true;
    try {
        gblnRegenerate = true;
        cmdCalculateDues->setEnabled(false);
        ProgressBar1->setMaximum(30);
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        SetProgressBarColor(ProgressBar1, ProgressBlue);
        lblProgress->setVisible(true);

        // A refused estimate leaves the boxes as they were.
        const std::array<QLineEdit*, 6> boxes = {txtBeginningBalance, txtMinReserveBalance, txtReserveBalanceLow,
                                                 txtReserveBalanceHigh, txtAvgExpenses, txtEstMoDues};
        std::array<QString, 6> before;
        for (std::size_t i = 0; i < boxes.size(); ++i) before[i] = boxes[i]->text();
        auto& fields = static_cast<MainMenuEngineFields&>(*m_engineFields);
        fields.estimateWritten = false;

        // The search begins with the writing projection of the fiscal year itself; a projection made here
        // first would only be made again.
        CalculateEstimatedMonthlyDues();
        if (!fields.estimateWritten)
            for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(before[i]);
    } catch (const vb::VBError&) {
        ReportUnexpectedError(objectName() + QStringLiteral(":cmdCalculateDues_Click"));
    }
    // Clicks held back while the search ran are dropped here, while the button is still shut.
    vb::DiscardPendingInput();
    cmdCalculateDues->setEnabled(!DataDatabaseReadOnly());
    lblProgress->setVisible(false);
    ProgressBar1->setVisible(false);
    m_duesRunning = false;
}
