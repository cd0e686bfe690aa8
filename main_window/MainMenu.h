#pragma once
// The main window: the association selector, the four data tabs, menus, toolbar, status bar and the timer of
// the back-end status check. It is loaded once and stays loaded; other parts of the system reach the members
// below directly (the database labels, the fiscal-year and dues fields, the progress bar, the menu items).
#include "platform/db/Recordset.h"
#include "platform/forms/Form.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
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
namespace main_window {
enum class FieldFormat;
}
namespace vb {
class ImageList;
class StatusBar;
class Toolbar;
class VBError;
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
    // Kind of data database (0) and its location (1), under the tabs.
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
    QAction* mnuCalculator = nullptr;
    QAction* mnuExit = nullptr;
    // The Records menu: the record keys, Search and Find Next of the toolbar (elements 1 to 4: first, prior,
    // next, last).
    QAction* mnuNavigation = nullptr;
    std::array<QAction*, 5> mnuNavigateRecord{};
    QAction* mnusearch = nullptr;
    QAction* mnuFindNext = nullptr;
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
    // Search and find next of the tab on show (the components of Reserve Detail; the other tabs only show
    // their current record again).
    void FindRecords();
    void FindNextRecord();
    // Associations: opens the association maintenance window, which hides this window until its Return.
    void mnuAssociations_Click();
    void mnuExit_Click();
    // Print Reports (menu, Ctrl+P, toolbar key "print"): the Reports window with this window's reports.
    void mnuPrint_Click();
    void Timer1_Timer();

    // ---- Calculators (MainMenuCalculators.cpp) ----
    // Monthly and annual reserve contribution from the dues per unit, the units and the monthly expenses.
    // While a Reserve Summary is added, the expenses are those of the year typed, once that year has expense
    // items; until then no contribution is worked out, and the Calculate button (asked) says why.
    void CalculateAnnualContribution(bool asked = true);
    // Years remaining from the year new, the useful years and the study year; never below 0.
    void CalculateRemainingYears();
    // Estimate Monthly Dues: the projection and the dues search, with the progress bar.
    void cmdCalculateDues_Click();
    // ---- Menu commands ----
    // Compacts the data database file, refused while a record is being edited; the tabs are loaded again after.
    void mnuCompact_Click();
    // Writes the association's rows of the study year to the file the user picks (development mode only).
    void mnuExport_Click();
    // Starts the desktop's calculator without waiting for it; a message when there is none.
    void RunCalculator(std::int16_t windowStyle);

    // Components of the year table: renumbers the association's IDs when some have none. Always true.
    bool ValidateReserveStudyData(const QString& tableName);
    // Highest Sort Sequence of the study year's component table, over every association; 0 when none.
    std::int32_t GetLastSeqNumber();

    // ---- Record commands of the data tabs (New, Modify, Save, Cancel, Delete) ----
    void mnuNew_Click();
    void mnuModify_Click();
    void mnuSave_Click();
    void mnuCancel_Click();
    void mnuDelete_Click();
    // Writes the current tab's fields as a new row (add mode) or into the current row (modify mode) and shows
    // the tab again in browse mode; a new Reserve Summary opens its study year. Called by Save after its tests.
    void UpdateFields();

    // ---- Study-year tables ----
    // Copies the current association's components of the prior year (raised by its inflation rate, remaining
    // years counted down) or of the template into the year's table, replacing the ones there; then reloads.
    void CreateReserveStudy(std::int16_t year);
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
    bool focusNextPrevChild(bool next) override;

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
    // The steps of LoadFields for one tab: its rows read (a missing expense table made first), or the tab empty.
    bool loadTab(std::int16_t tab);
    bool loadTabRows(std::int16_t tab);
    void showTabEmpty(std::int16_t tab);
    void displayRecord(std::int16_t tab);
    void createYearItems(std::int16_t year, bool income);
    // The record commands on the menus, their toolbar keys and shortcuts.
    void connectRecordCommands();
    // The steps of New and Modify after the record mode is set.
    void beginEditing(std::int16_t mode);
    // The Save command's tests and the writes of each tab; false when a field was refused.
    bool saveTestsPass(std::int16_t tab);
    bool writeReserveSummary(bool adding);
    bool writeComponent(bool adding);
    bool writeExpenseItem(bool adding);
    // A new Reserve Summary row and its study year's tables, committed together.
    void addStudyYear(std::int16_t year, const std::function<void()>& storeSummaryRow);
    // The study year's component or expense table, made empty when it is missing (an older database).
    void ensureYearTable(std::int16_t tab);
    void deleteYearRows(const QVariant& fiscalYearEnd);
    // deleteYearRows, telling the user when a write failure outside the program keeps the rows.
    void deleteYearRowsTelling(const QVariant& fiscalYearEnd);
    // Reserve Summary rows opened anew on another connection (the data database reopened while the window was
    // loaded) are the association's again, standing on the row on show; nothing is shown again.
    void reattachReserveSummary();
    // The current association when it is no longer in the list (deleted here or by another copy): the first
    // listed one becomes current and is stored as the last pick, or none when the list is empty. True when
    // the current association changed.
    bool replaceMissingAssociation();
    // At an activation: the Reserve Summary of the association that replaced a missing one.
    void showAnotherAssociationIfGone();

    // ---- Field handlers (MainMenuFieldHandlers.cpp) and calculators ----
    void connectFieldHandlers();
    // Tab while a record is entered, typing into read-only fields, Ctrl+Tab and the selector's search by
    // typing (MainMenuKeys.cpp).
    void connectKeys();
    // Exit's key pressed inside a text field: true when it was taken as Cut, or the user answered No to
    // ending the program; false when Exit is to go on.
    bool exitKeyInTextField();
    bool m_exitByKey = false;
    void markFieldChanged();
    void fieldGotFocus(const QString& name, bool selects, const QString& hint);
    void fieldLostFocus(const QString& name, main_window::FieldFormat format);
    void txtYearNew_LostFocus();
    // Puts the monthly expenses of the Reserve Summary being added into its box; false when its year has no
    // expense items yet (the box and the results are emptied, and when asked a message says so).
    bool showEnteredYearExpenses(bool asked);
    void txtReserveContribution_Change();
    bool m_duesRunning = false;
    // Above 0 while code writes fields or refills lists: what code writes marks no tab as changed.
    int m_codeWrites = 0;
    class CodeWrites {
    public:
        explicit CodeWrites(MainMenu& window) : m_window(window) { ++m_window.m_codeWrites; }
        ~CodeWrites() { --m_window.m_codeWrites; }
        CodeWrites(const CodeWrites&) = delete;
        CodeWrites& operator=(const CodeWrites&) = delete;

    private:
        MainMenu& m_window;
    };
    // Connects the menu commands other than the record commands and Exit; after the load built the toolbar.
    void connectMenuCommands();
    void reloadAfterCompaction();

    std::unique_ptr<EngineWindow> m_engineFields;
    // The stored LastAssociationID is read once, at the load: another copy's later pick must not switch
    // this copy's association between two of its own displays.
    bool m_lastAssociationRead = false;
    // The list of associations was found empty, and the tabs show the empty state for that.
    bool m_noAssociationLeft = false;
    // A missing expense table is created once per load; a second failure shows the tab empty.
    bool m_recoveringYearTable = false;
    // A save or delete that failed for a reason outside the program: the user is told; Cancel then reads the
    // tab's rows again (rereadTab), so that it shows the record as it is stored now.
    void keepEditAfterWriteFailure(std::int16_t tab, const vb::VBError& e, const QString& message);
    // Reads the tab's rows again and stands on the row that was current (the first when it is gone); false
    // when the database cannot be read, which leaves the rows as they were.
    bool rereadTab(std::int16_t tab);
    // rereadTab's steps; a failed read raises its error.
    void readTabStandingOnCurrent(std::int16_t tab);
    // The tabs whose rows could not be read when they were last loaded (the server had gone away, another
    // program held the database): the recordset such a tab holds may be another association's or year's, or
    // the one the projection read to its end, and is no ground for a command on the tab's record.
    std::array<bool, 3> m_tabNotRead{};
    // A command on the record of such a tab reads its rows again first and shows them, standing on the row that
    // was current when it is still there. True when the tab holds its rows (read now or before); false, with the
    // user told, while they cannot be read: the command does not run.
    bool readTabIfNotRead(std::int16_t tab);
    std::array<bool, 3> m_rereadOnCancel{};
    // The Reserve Summary recordset this window opened last (see reattachReserveSummary).
    db::Recordset m_summaryRecordset;
    friend void ReleaseProgramRecordsets();
    // The tab shown before the current one, for the tab control's Click.
    int m_shownTab = 1;
};
