#pragma once
// The main window: the association selector, the four data tabs, menus, toolbar, status bar and the timer of
// the back-end status check. It is loaded once and stays loaded; other parts of the system reach the members
// below directly (the database labels, the fiscal-year and dues fields, the progress bar, the menu items).
#include "platform/forms/Form.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTabWidget;
class QTimer;
class QWidget;
class EngineWindow;
namespace vb {
class ImageList;
class StatusBar;
class Toolbar;
} // namespace vb

class MainMenu : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it: its load handler runs here.
    explicit MainMenu(QWidget* parent = nullptr);
    ~MainMenu() override;

    // ---- Window frame ----
    vb::Toolbar* Toolbar1 = nullptr;
    vb::ImageList* ImageList1 = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;          // the periodic back-end status check, every 65,535 ms
    QLabel* lblAssociationName = nullptr;
    QComboBox* cboAssociations = nullptr;
    QTabWidget* SSTab1 = nullptr;
    // Kind of data database (0) and its location in capitals (1), under the tabs.
    std::array<QLabel*, 2> lblDatabase{};
    QFrame* fraICONs = nullptr;        // hidden holder of the toolbar pictures imgPicture(0..23, 26)
    // Borrowed by other parts of the system; here plain named objects (file choosers, mail and the update
    // fetch are services of their own on this platform).
    QObject* CommonDialog1 = nullptr;
    QObject* MAPISession1 = nullptr;
    QObject* MAPIMessages1 = nullptr;
    QObject* Inet1 = nullptr;

    // ---- Tab 0 "Reserve Summary" ----
    QFrame* fraReserveData = nullptr;
    QLineEdit* txtFYEndingDate = nullptr;
    QLineEdit* txtInflationRate = nullptr;
    QLineEdit* txtInflationDues = nullptr;
    QLineEdit* txtInterestRate = nullptr;
    QLineEdit* txtTaxRate = nullptr;
    QLineEdit* txtReserveBalance = nullptr;
    QLineEdit* txtUnits = nullptr;
    QLineEdit* txtAnnualProvision = nullptr;
    QLineEdit* txtLastUpdate0 = nullptr;
    QGroupBox* fraCalculate = nullptr;
    QLineEdit* txtMonthlyDues = nullptr;
    QLineEdit* txtMonthlyExpenses = nullptr;
    QLineEdit* txtMOReserveContribution = nullptr;
    QLineEdit* txtReserveContribution = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdCalculate = nullptr;

    // ---- Tab 1 "Reserve Detail" ----
    QFrame* fraReserveDetail = nullptr;
    QLineEdit* txtReserveYear = nullptr;
    QLineEdit* txtSequence = nullptr;
    QLabel* lblLastSequence = nullptr;
    QLineEdit* txtAccountNumber = nullptr;
    QLineEdit* txtComponent = nullptr;
    QLineEdit* txtEstReplacementCost = nullptr;
    QLineEdit* txtYearNew = nullptr;
    QLineEdit* txtEstUsefulYears = nullptr;
    QLineEdit* txtEstRemainYears = nullptr;
    QLineEdit* txtLastUpdate1 = nullptr;

    // ---- Tab 2 "Expense Items" ----
    QFrame* fraExpenses = nullptr;
    QLineEdit* txtExpenseYear = nullptr;
    QLineEdit* txtAccountNumberExpense = nullptr;
    QLineEdit* txtExpenseItem = nullptr;
    QLineEdit* txtExpenseAmount = nullptr;
    QComboBox* cboUnits = nullptr;
    QLineEdit* txtLastUpdate2 = nullptr;

    // ---- Tab 3 "Dues Calculator" ----
    QLabel* lblFYEndingDate = nullptr;
    QPushButton* cmdCalculateDues = nullptr;
    QLineEdit* txtBeginningBalance = nullptr;
    QLineEdit* txtMinReserveBalance = nullptr;
    QLineEdit* txtReserveBalanceLow = nullptr;
    QLineEdit* txtReserveBalanceHigh = nullptr;
    QLineEdit* txtAvgExpenses = nullptr;
    QLineEdit* txtEstMoDues = nullptr;
    QLabel* lblProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // ---- Income items: kept for the study-year rollover's tables, never shown ----
    QGroupBox* fraIncomeItems = nullptr;
    QLineEdit* txtIncomeYear = nullptr;
    QLineEdit* txtAccountNumberIncome = nullptr;
    QLineEdit* txtIncomeItem = nullptr;
    QLineEdit* txtIncomeAmount = nullptr;
    QComboBox* cboUnitsIncome = nullptr;
    QLineEdit* txtLastUpdate3 = nullptr;

    // ---- Menus ----
    QAction* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuModify = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuCancel = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuDatabase = nullptr;
    // "Use Local Database", "Use Network Database" (checked), "Refresh Local Database"; all hidden.
    std::array<QAction*, 3> mnuDatabaseOption{};
    QAction* mnuCompact = nullptr;
    QAction* mnuUtilities = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuSetup = nullptr;
    QAction* mnuBackgroundColors = nullptr;
    QAction* mnuAssociations = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuD30 = nullptr;
    QAction* mnuUpdateCheck = nullptr;
    QAction* mnuAutoUpdate = nullptr;
    QAction* mnuReleaseContents = nullptr;
    QAction* mnuDocument = nullptr;
    QAction* mnuSupport = nullptr;
    QAction* mnuWeb1 = nullptr;
    QAction* mnuWeb2 = nullptr;
    QAction* mnuD31 = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuPopUpWork = nullptr;
    QAction* mnuPopUpHelp = nullptr;

    // The study year on show: four digits of the Reserve Summary's fiscal-year ending date; empty until a
    // Reserve Summary record has been shown. Names the year tables of tabs 1 and 2.
    QString mstrReserveYear;

    // ---- Procedures other windows and the toolbar use ----
    void Form_Activate();
    // Opens the recordset of tab gintTabNumber for the current association and study year and shows it.
    void LoadFields();
    // Shows the current record of the tab's recordset, locks the tab's fields and sets the selector.
    void DisplayFields(std::int16_t tab);
    // Moves the tab on show: 1 first, 2 prior, 3 next, 4 last.
    void RecordData(std::int16_t action);
    // Fills the unit list and the association selector and selects the current association.
    void LoadComboBoxes();
    void DisplayMonthlyExpense(std::int16_t tab);
    // The selector's Click: makes the picked association current.
    void cboAssociations_Click();
    // The tab control's Click, with the tab shown before.
    void SSTab1_Click(std::int16_t previousTab);
    void Toolbar1_ButtonClick(QAction* button);
    void mnuExit_Click();
    // Print Reports (menu, Ctrl+P, toolbar key "print"): the Reports window with this window's reports.
    void mnuPrint_Click();
    void Timer1_Timer();

    // Components of the year table: renumbers the association's IDs when some have none. Always true.
    bool ValidateReserveStudyData(const QString& tableName);
    // Highest Sort Sequence of the study year's component table, over every association; 0 when none.
    std::int32_t GetLastSeqNumber();

    // ---- Study-year tables ----
    // Creates the year's expense (or income) items of the current association from the prior year's rows,
    // raised by its inflation rate, or from the template; then reloads the tab on show.
    void CreateExpenseItems(std::int16_t year);
    void CreateIncomeItems(std::int16_t year);
    // Rows of the association in the table; -1 when the table does not exist.
    std::int32_t getHOARecordCount(const QString& tableName, std::int32_t associationID);
    // InflationRate of the association's Reserve Summary of that calendar year; 0 when it has none.
    float GetInflationRate(std::int16_t year);

protected:
    // Activation by the desktop is not the Activate of the system (see ActivateMainMenu).
    void formActivate() override {}
    void queryUnload(bool& cancel, int unloadMode) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildFrame();
    QWidget* buildReserveSummaryTab();
    QWidget* buildReserveDetailTab();
    QWidget* buildExpenseItemsTab();
    QWidget* buildDuesCalculatorTab();
    void buildIncomeItems(QWidget* parent);
    void Form_Load();
    void ShowLoadingMessage(const QString& screenName);
    // The steps of LoadFields for one tab; false when the tab was loaded and shown on the way (the recovery
    // of a missing year table does that).
    bool loadTab(std::int16_t tab);
    void showTabEmpty(std::int16_t tab);
    void displayRecord(std::int16_t tab);
    void createYearItems(std::int16_t year, bool income);

    std::unique_ptr<EngineWindow> m_engineFields;
    // The stored LastAssociationID is read once, at the load: another copy's later pick must not switch
    // this copy's association between two of its own displays.
    bool m_lastAssociationRead = false;
    // A missing expense table is created once per load; a second failure shows the tab empty.
    bool m_recoveringYearTable = false;
    // The tab shown before the current one, for the tab control's Click.
    int m_shownTab = 1;
};
