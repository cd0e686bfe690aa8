-- Field rules of the data-entry windows: one row per field of a window. The program only reads them.
--   TabNumber     the tab, and record-mode slot, of the field (negative: every tab).
--   DisableOn     the enabling rule by record mode (browse, modify, add, empty):
--                   0 editable in modify and add        2 editable in add only (key columns)
--                   3 always read-only                  4 editable in modify and add, highlighted, optional
--                   12 always editable, highlighted (inputs of the Dues Calculator, which has no record)
--                 Codes 0 and 2 are required where editable; highlighted codes never are.
--   FieldSize     the longest text the field takes; Null leaves the field out of validation. Amounts take 25,
--                 the longest amount of the money range as shown: ($922,337,203,685,477.58).
--   FieldSequence the order in which a tab's fields are validated.
--   Description   the field's name in validation messages.
-- Fields without a row stay locked; buttons and the association selector are set by the window itself.
CREATE TABLE FormFieldsDisabled (
    FormName TEXT(64) NOT NULL,
    FieldName TEXT(64) NOT NULL,
    TabNumber INTEGER2,
    DisableOn INTEGER2 NOT NULL,
    FieldSize INTEGER2,
    FieldSequence DOUBLE,
    Description TEXT(255),
    HelpContextID INTEGER2,
    ToolTipText TEXT(255)
);

-- MainMenu, tab 0 "Reserve Summary": one ReserveParameters row. The fiscal-year ending date is its key and is
-- entered only with a new row.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtFYEndingDate', 0, 2, 10, 10, 'Fiscal Year Ending Date', 'Last day of the fiscal year of this study (MM/DD/YYYY)');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtInflationRate', 0, 0, 8, 20, 'Estimated Inflation Rate', 'Expected yearly rise of replacement costs, in percent');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtInflationDues', 0, 0, 8, 30, 'Monthly Dues Increase Rate', 'Planned yearly rise of the monthly dues, in percent');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtInterestRate', 0, 0, 8, 40, 'Estimated Interest Rate', 'Expected yearly interest on the reserve, in percent');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtTaxRate', 0, 0, 8, 50, 'Tax Rate on Accrued Interest', 'Tax taken from the interest earned, in percent');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtReserveBalance', 0, 0, 25, 60, 'Current Reserve Balance', 'Reserve funds on hand at the start of the study');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtUnits', 0, 0, 9, 70, 'Number of Units in Complex', 'Number of dwelling units that pay dues');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtAnnualProvision', 0, 0, 25, 80, 'Current Annual Provision Contribution', 'Amount paid into the reserve each year');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtLastUpdate0', 0, 3, Null, 90, 'Date of Last Update', 'Date this record was last saved');
-- The optional annual provision calculator of the same tab: the monthly dues are stored with the row; the
-- monthly expenses and the two results are computed.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtMonthlyDues', 0, 4, 25, 100, 'Monthly Dues/Unit', 'Monthly dues paid by each unit');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtMonthlyExpenses', 0, 3, Null, 110, 'Monthly Expenses', 'Monthly total of the expense items of this year');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtMOReserveContribution', 0, 3, Null, 120, 'Monthly Reserve Calculation', 'Dues of all units less the monthly expenses');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtReserveContribution', 0, 3, Null, 130, 'Annual Reserve Calculation', 'Twelve times the monthly reserve calculation');

-- Tab 1 "Reserve Detail": one component of the study year. The study year is shown, not entered; the years
-- remaining are computed from the year new and the useful years.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtReserveYear', 1, 3, Null, 10, 'Reserve Study Year', 'Fiscal year of the study these components belong to');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtSequence', 1, 4, 6, 20, 'Sort Sequence', 'Position of the component in lists and reports');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtAccountNumber', 1, 4, 15, 30, 'Account Number', 'Account number of the component (digits only)');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtComponent', 1, 0, 60, 40, 'Component Description', 'What the component is, as the reports name it');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtEstReplacementCost', 1, 0, 25, 50, 'Estimated Replacement Cost', 'Cost of replacing the component at today''s prices');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtYearNew', 1, 0, 4, 60, 'Year Item was New', 'Year the component was new; up to 100 is taken as the years remaining');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtEstUsefulYears', 1, 0, 3, 70, 'Estimated Useful Years', 'Years the component lasts from new');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtEstRemainYears', 1, 3, Null, 80, 'Estimated Years Remaining', 'Years left before replacement, computed');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtLastUpdate1', 1, 3, Null, 90, 'Date of Last Update', 'Date this component was last saved');

-- Tab 2 "Expense Items": one operating expense item of the study year. The item's name is its key and is
-- entered only with a new row.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtExpenseYear', 2, 3, Null, 10, 'Expense Year', 'Fiscal year of the study these expenses belong to');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtAccountNumberExpense', 2, 4, 15, 20, 'Account Number', 'Account number of the expense (digits only)');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtExpenseItem', 2, 2, 60, 30, 'Expense Item', 'What the expense is for');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtExpenseAmount', 2, 0, 25, 40, 'Expense Amount', 'Amount paid each period');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'cboUnits', 2, 0, 10, 50, 'Frequency of Payment', 'How often the amount is paid');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtLastUpdate2', 2, 3, Null, 60, 'Date of Last Update', 'Date this expense item was last saved');

-- Tab 3 "Dues Calculator": no record. The minimum balance is the input of the dues search, the rest are its
-- results.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtBeginningBalance', 3, 3, Null, 10, 'Beginning Reserve Balance', 'Reserve balance at the start of the projection');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtMinReserveBalance', 3, 12, 25, 20, 'Minimum Recommended Reserve Balance', 'Lowest reserve balance the dues must keep');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtReserveBalanceLow', 3, 3, Null, 30, 'Lowest Calculated Reserve Balance', 'Lowest ending balance of the projection');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtReserveBalanceHigh', 3, 3, Null, 40, 'Highest Calculated Reserve Balance', 'Highest ending balance of the projection');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtAvgExpenses', 3, 3, Null, 50, 'Average Monthly Expenses', 'Average monthly expenses per unit');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('MainMenu', 'txtEstMoDues', 3, 3, Null, 60, 'Estimated Monthly Dues', 'Monthly dues per unit that keep the minimum balance');

-- Help topics: the window's own (the "<FORM>" row, which names no control) and, for every field, the topic of its
-- tab, so F1 on a field opens the help of the tab it is on.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, HelpContextID)
VALUES ('MainMenu', '<FORM>', -1, 3, Null, 0, 'Main Menu', 1000);
UPDATE FormFieldsDisabled SET HelpContextID = 1010 WHERE FormName = 'MainMenu' AND TabNumber = 0;
UPDATE FormFieldsDisabled SET HelpContextID = 1020 WHERE FormName = 'MainMenu' AND TabNumber = 1;
UPDATE FormFieldsDisabled SET HelpContextID = 1030 WHERE FormName = 'MainMenu' AND TabNumber = 2;
UPDATE FormFieldsDisabled SET HelpContextID = 1040 WHERE FormName = 'MainMenu' AND TabNumber = 3;
