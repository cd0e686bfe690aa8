// The pages of the main window's tab control, and the hidden income-item fields. Every field has its caption
// to the left as its buddy, one caption column per tab, in the order the tabs list their fields.
#include "main_window/FieldRows.h"
#include "main_window/MainMenu.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace main_window;

namespace {

// Field widths in twips.
constexpr int DateWidth = 1215;
// A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel: 855 is 57 pixels and
// MoneyWidth, 1440, is 96.
constexpr int RateWidth = 855;
constexpr int MoneyWidth = 1440;
constexpr int CountWidth = 855;
constexpr int YearWidth = 615;
constexpr int AccountWidth = 1215;
constexpr int TextColumnWidth = 4815;
constexpr int UnitsListWidth = 1215;

// Blue is in the highest of the three bytes, so 0xFF0000 is blue here, while Qt's own 0xRRGGBB
// order would read it as red. These values are meant for SetForeColor and not for a QColor.
constexpr unsigned Blue = 0xFF0000;  // 0x00BBGGRR
constexpr unsigned Red = 0x0000FF;
constexpr unsigned Black = 0x000000;

// The grid is made without a parent, so the caller has to install it with setLayout or addLayout,
// which takes ownership. The third column gets the spare width, which keeps the first two at the
// width their contents need.
QGridLayout* newGrid()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Px(90));
    grid->setVerticalSpacing(Px(75));
    grid->setColumnStretch(2, 1);
    return grid;
}

// A frame without a border that holds one tab's record fields.
QFrame* newRecordFrame(vb::Form& form, QWidget* page, const char* name)
{
    auto* frame = new QFrame(page);
    frame->setFrameShape(QFrame::NoFrame);
    form.addControl(frame, QString::fromLatin1(name));
    return frame;
}

QComboBox* newUnitsList(vb::Form& form, QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    // This is a copy of the list's font, and changing it has no effect until setFont. The explicit
    // normal weight holds even when the parent's font is bold.
    QFont font = list->font();
    font.setBold(false);
    list->setFont(font);
    list->setFixedSize(Px(UnitsListWidth), Px(315));
    form.addControl(list, QString::fromLatin1(name));
    return list;
}

// An amount with "per" and its unit list beside it. The "per" is the list's caption: on this desktop assistive
// technology names a list by the label beside it, so that label carries the row's caption too.
QWidget* amountPerUnit(vb::Form& form, QWidget* parent, QLineEdit* amount, QComboBox* units, const QString& caption)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Px(90));
    // Both fields were made with the frame as parent. They move into the box, so that its row
    // layout places them and hiding or deleting the box takes them along.
    amount->setParent(box);
    units->setParent(box);
    auto* per = new QLabel(QStringLiteral("per"), box);
    per->setBuddy(units);
    // remove changes the string it is called on, so it works on a copy of the caption: "Expense
    // Amount:" becomes "Expense Amount per".
    const QString name = QString(caption).remove(QLatin1Char(':')) + QStringLiteral(" per");
    per->setAccessibleName(name);
    units->setAccessibleName(name);
    row->addWidget(amount);
    row->addWidget(per);
    row->addWidget(units);
    row->addStretch(1);
    Q_UNUSED(form);
    return box;
}

} // namespace

// Builds the Reserve Summary page, with the record's fields on the left and the calculator on the
// right. The page has no parent, so the caller takes it over; the widgets made below belong to it
// or to its children and go with it. readSummary reads the field pointers set here, so this must
// run before a save.
QWidget* MainMenu::buildReserveSummaryTab()
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(Px(120), Px(180), Px(120), Px(120));
    row->setSpacing(Px(180));

    fraReserveData = newRecordFrame(*this, page, "fraReserveData");
    QGridLayout* grid = newGrid();
    grid->setContentsMargins(0, 0, 0, 0);
    fraReserveData->setLayout(grid);
    QWidget* f = fraReserveData;
    // readSummary checks this date at every save, but writeReserveSummary stores it only for a new
    // record, where its year also becomes mstrReserveYear.
    txtFYEndingDate = NewTextBox(*this, f, "txtFYEndingDate", DateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Fiscal Year Ending Date:"), txtFYEndingDate);
    txtInflationRate = NewTextBox(*this, f, "txtInflationRate", RateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Estimated Inflation Rate:"), txtInflationRate);
    txtInflationDues = NewTextBox(*this, f, "txtInflationDues", RateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Monthly Dues Increase Rate:"), txtInflationDues);
    txtInterestRate = NewTextBox(*this, f, "txtInterestRate", RateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Estimated Interest Rate:"), txtInterestRate);
    txtTaxRate = NewTextBox(*this, f, "txtTaxRate", RateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Tax Rate on Accrued Interest:"), txtTaxRate);
    txtReserveBalance = NewTextBox(*this, f, "txtReserveBalance", MoneyWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Current Reserve Balance:"), txtReserveBalance);
    txtUnits = NewTextBox(*this, f, "txtUnits", CountWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Number of Units in Complex:"), txtUnits);
    txtAnnualProvision = NewTextBox(*this, f, "txtAnnualProvision", MoneyWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Current Annual Provision Contribution:"), txtAnnualProvision);
    // A save does not read this box; it puts the current date into LastUpdate.
    txtLastUpdate0 = NewTextBox(*this, f, "txtLastUpdate0", DateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Date of Last Update:"), txtLastUpdate0);
    // Rows are counted from 0, so rowCount() is the index just past the last field. The stretch
    // there takes spare height and keeps the fields together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    row->addWidget(fraReserveData, 0, Qt::AlignTop);

    // The optional annual provision calculator beside the record.
    fraCalculate = new QGroupBox(QStringLiteral("Calculate Annual Contribution"), page);
    addControl(fraCalculate, QStringLiteral("fraCalculate"));
    SetForeColor(fraCalculate, Blue);
    auto* calc = newGrid();
    calc->setContentsMargins(Px(120), Px(120), Px(120), Px(120));
    fraCalculate->setLayout(calc);
    QWidget* c = fraCalculate;
    Label3 = NewCaption(*this, c, QStringLiteral("Optional Annual Provision Calculator"), "Label3");
    Label3->setAlignment(Qt::AlignCenter);
    SetForeColor(Label3, Red);
    calc->addWidget(Label3, 0, 0, 1, 2);
    // Although it stands in the calculator, this field belongs to the record: readSummary reads it
    // and writeReserveSummary stores it as MonthlyDues. The other three amounts are not stored
    // with the record.
    txtMonthlyDues = NewTextBox(*this, c, "txtMonthlyDues", MoneyWidth);
    txtMonthlyExpenses = NewTextBox(*this, c, "txtMonthlyExpenses", MoneyWidth);
    txtMOReserveContribution = NewTextBox(*this, c, "txtMOReserveContribution", MoneyWidth);
    txtReserveContribution = NewTextBox(*this, c, "txtReserveContribution", MoneyWidth);
    const std::pair<const char*, QLineEdit*> rows[4] = {{"Monthly Dues/Unit:", txtMonthlyDues},
                                                        {"Monthly Expenses:", txtMonthlyExpenses},
                                                        {"Monthly Reserve Calculation:", txtMOReserveContribution},
                                                        {"Annual Reserve Calculation:", txtReserveContribution}};
    // AddFieldRow returns the caption label. Each one is set to black on its own, since the group
    // box around them is given blue.
    for (const auto& [caption, field] : rows)
        SetForeColor(AddFieldRow(*this, calc, c, QString::fromLatin1(caption), field), Black);
    cmdCalculate = new QPushButton(QStringLiteral("Calculate"), c);
    cmdCalculate->setFixedSize(Px(1215), Px(375));
    addControl(cmdCalculate, QStringLiteral("cmdCalculate"));
    // rowCount() is read before the button is added and so names the first free row below the four
    // fields.
    calc->addWidget(cmdCalculate, calc->rowCount(), 0, 1, 2, Qt::AlignCenter);
    row->addWidget(fraCalculate, 0, Qt::AlignTop);
    row->addStretch(1);
    return page;
}

// Builds the Reserve Detail page, which shows one component at a time. readComponent and
// writeComponent use the fields set here, so the page must exist before a component is saved.
QWidget* MainMenu::buildReserveDetailTab()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(Px(120), Px(180), Px(120), Px(120));
    fraReserveDetail = newRecordFrame(*this, page, "fraReserveDetail");
    QGridLayout* grid = newGrid();
    grid->setContentsMargins(0, 0, 0, 0);
    fraReserveDetail->setLayout(grid);
    QWidget* f = fraReserveDetail;

    txtReserveYear = NewTextBox(*this, f, "txtReserveYear", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Reserve Study Year:"), txtReserveYear);

    // The sort sequence, with the last sequence used as a hint beside it.
    auto* sequenceBox = new QWidget(f);
    auto* sequenceRow = new QHBoxLayout(sequenceBox);
    sequenceRow->setContentsMargins(0, 0, 0, 0);
    sequenceRow->setSpacing(Px(180));
    txtSequence = NewTextBox(*this, sequenceBox, "txtSequence", YearWidth);
    lblLastSequence = new QLabel(QStringLiteral("Last Sequence Number Used"), sequenceBox);
    // By default Qt guesses whether a label's text is rich text; PlainText shows whatever is put
    // here literally.
    lblLastSequence->setTextFormat(Qt::PlainText);
    addControl(lblLastSequence, QStringLiteral("lblLastSequence"));
    sequenceRow->addWidget(txtSequence);
    sequenceRow->addWidget(lblLastSequence);
    sequenceRow->addStretch(1);
    // The row's field is a box that holds two widgets, so the buddy is set to the text box itself:
    // the caption then names the part that takes the input.
    AddFieldRow(*this, grid, f, QStringLiteral("Sort Sequence:"), sequenceBox)->setBuddy(txtSequence);

    txtAccountNumber = NewTextBox(*this, f, "txtAccountNumber", AccountWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Account Number:"), txtAccountNumber);
    txtComponent = NewTextBox(*this, f, "txtComponent", TextColumnWidth, Align::Left);
    AddFieldRow(*this, grid, f, QStringLiteral("Component Description"), txtComponent);
    txtEstReplacementCost = NewTextBox(*this, f, "txtEstReplacementCost", MoneyWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Estimated Replacement Cost (today's $):"), txtEstReplacementCost);
    txtYearNew = NewTextBox(*this, f, "txtYearNew", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Year Item was New:"), txtYearNew);
    txtEstUsefulYears = NewTextBox(*this, f, "txtEstUsefulYears", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Estimated Useful Years:"), txtEstUsefulYears);
    // writeComponent does not read this box but works the value out. For study year 2024, an item
    // new in 2010 with 20 useful years has 20 - (2024 - 2010) = 6 years left; one new in 2000
    // gives -4, which is stored as 0.
    txtEstRemainYears = NewTextBox(*this, f, "txtEstRemainYears", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Estimated Years Remaining:"), txtEstRemainYears);
    txtLastUpdate1 = NewTextBox(*this, f, "txtLastUpdate1", DateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Date of Last Update:"), txtLastUpdate1);
    outer->addWidget(fraReserveDetail);
    outer->addStretch(1);
    return page;
}

// Builds the Expense Items page, which shows one item at a time. readExpense takes the account
// number and the amount from here, while writeExpenseItem reads the item text and the unit
// straight from their controls.
QWidget* MainMenu::buildExpenseItemsTab()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(Px(120), Px(180), Px(120), Px(120));
    fraExpenses = newRecordFrame(*this, page, "fraExpenses");
    QGridLayout* grid = newGrid();
    grid->setContentsMargins(0, 0, 0, 0);
    fraExpenses->setLayout(grid);
    QWidget* f = fraExpenses;

    txtExpenseYear = NewTextBox(*this, f, "txtExpenseYear", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Expense Year:"), txtExpenseYear);
    txtAccountNumberExpense = NewTextBox(*this, f, "txtAccountNumberExpense", AccountWidth, Align::Left);
    AddFieldRow(*this, grid, f, QStringLiteral("Account Number:"), txtAccountNumberExpense);
    // writeExpenseItem stores this text only for a new item; on an existing row the stored
    // ExpenseItem stays as it was, whatever is typed here.
    txtExpenseItem = NewTextBox(*this, f, "txtExpenseItem", TextColumnWidth, Align::Left);
    AddFieldRow(*this, grid, f, QStringLiteral("Expense Item:"), txtExpenseItem);
    txtExpenseAmount = NewTextBox(*this, f, "txtExpenseAmount", MoneyWidth);
    // The amount and its unit go into separate columns, ExpenseAmount and Unit. Both widgets must
    // exist before amountPerUnit, which puts them side by side.
    cboUnits = newUnitsList(*this, f, "cboUnits");
    AddFieldRow(*this, grid, f, QStringLiteral("Expense Amount:"),
                amountPerUnit(*this, f, txtExpenseAmount, cboUnits, QStringLiteral("Expense Amount:")))
        ->setBuddy(txtExpenseAmount);
    txtLastUpdate2 = NewTextBox(*this, f, "txtLastUpdate2", DateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Date of Last Update:"), txtLastUpdate2);
    outer->addWidget(fraExpenses);
    outer->addStretch(1);
    return page;
}

// Builds the dues calculator page. Its fields sit directly on the page without a record frame, and
// none of them is read by the writes of the summary, the component or the expense item.
QWidget* MainMenu::buildDuesCalculatorTab()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(Px(120), Px(180), Px(120), Px(120));
    outer->setSpacing(Px(120));

    lblFYEndingDate = new QLabel(QStringLiteral("Fiscal Year Ending Date:"), page);
    lblFYEndingDate->setTextFormat(Qt::PlainText);
    lblFYEndingDate->setAlignment(Qt::AlignCenter);
    SetForeColor(lblFYEndingDate, Blue);
    addControl(lblFYEndingDate, QStringLiteral("lblFYEndingDate"));
    outer->addWidget(lblFYEndingDate);
    cmdCalculateDues = new QPushButton(QStringLiteral("Estimate Monthly Dues"), page);
    cmdCalculateDues->setFixedSize(Px(2415), Px(375));
    addControl(cmdCalculateDues, QStringLiteral("cmdCalculateDues"));
    outer->addWidget(cmdCalculateDues, 0, Qt::AlignHCenter);

    QGridLayout* grid = newGrid();
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    txtBeginningBalance = NewTextBox(*this, page, "txtBeginningBalance", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Beginning Reserve Balance:"), txtBeginningBalance);
    txtMinReserveBalance = NewTextBox(*this, page, "txtMinReserveBalance", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Minimum Recommended Reserve Balance:"), txtMinReserveBalance);
    txtReserveBalanceLow = NewTextBox(*this, page, "txtReserveBalanceLow", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Lowest Calculated Reserve Balance:"), txtReserveBalanceLow);
    txtReserveBalanceHigh = NewTextBox(*this, page, "txtReserveBalanceHigh", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Highest Calculated Reserve Balance:"), txtReserveBalanceHigh);
    auto* heading = new QLabel(QStringLiteral("Monthly Expenses per Unit:"), page);
    heading->setTextFormat(Qt::PlainText);
    SetForeColor(heading, Blue);
    grid->addWidget(heading, grid->rowCount(), 1);
    txtAvgExpenses = NewTextBox(*this, page, "txtAvgExpenses", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Average Monthly Expenses:"), txtAvgExpenses);
    txtEstMoDues = NewTextBox(*this, page, "txtEstMoDues", MoneyWidth);
    AddFieldRow(*this, grid, page, QStringLiteral("Estimated Monthly Dues:"), txtEstMoDues);

    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setFixedSize(Px(3615), Px(255));
    ProgressBar1->setTextVisible(false);
    addControl(ProgressBar1, QStringLiteral("ProgressBar1"));
    // This caption is kept in a member and given a name, unlike the other captions of the page, so
    // it can be changed or hidden apart from the bar.
    lblProgress = AddFieldRow(*this, grid, page, QStringLiteral("Progress:"), ProgressBar1, "lblProgress");

    // The grid sits in the middle of the page; the caption column stays right-aligned.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addLayout(grid);
    centre->addStretch(1);
    // newGrid gave column 2 a stretch. At 0 the grid asks for no spare width, which the equal
    // stretches on both sides then share.
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(2, 0);
    outer->addLayout(centre);

    outer->addStretch(1);
    return page;
}

// Unlike the tab builders, this one takes its parent and returns nothing, since the group box is
// not a page of its own. The fields are built in full, so code that uses their pointers works
// although the user sees none of them.
void MainMenu::buildIncomeItems(QWidget* parent)
{
    fraIncomeItems = new QGroupBox(parent);
    addControl(fraIncomeItems, QStringLiteral("fraIncomeItems"));
    QGridLayout* grid = newGrid();
    fraIncomeItems->setLayout(grid);
    QWidget* f = fraIncomeItems;
    txtIncomeYear = NewTextBox(*this, f, "txtIncomeYear", YearWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Additional Income Year:"), txtIncomeYear);
    txtAccountNumberIncome = NewTextBox(*this, f, "txtAccountNumberIncome", AccountWidth, Align::Left);
    AddFieldRow(*this, grid, f, QStringLiteral("Account Number:"), txtAccountNumberIncome);
    txtIncomeItem = NewTextBox(*this, f, "txtIncomeItem", TextColumnWidth, Align::Left);
    AddFieldRow(*this, grid, f, QStringLiteral("Income Item:"), txtIncomeItem);
    txtIncomeAmount = NewTextBox(*this, f, "txtIncomeAmount", MoneyWidth);
    cboUnitsIncome = newUnitsList(*this, f, "cboUnitsIncome");
    AddFieldRow(*this, grid, f, QStringLiteral("Income Amount:"),
                amountPerUnit(*this, f, txtIncomeAmount, cboUnitsIncome, QStringLiteral("Income Amount:")))
        ->setBuddy(txtIncomeAmount);
    txtLastUpdate3 = NewTextBox(*this, f, "txtLastUpdate3", DateWidth);
    AddFieldRow(*this, grid, f, QStringLiteral("Date of Last Update:"), txtLastUpdate3);
    // Hidden explicitly, the box stays hidden when its parent is shown, and its fields with it.
    fraIncomeItems->setVisible(false);
}
