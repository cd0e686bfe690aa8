-- The report catalogue per calling window and the narrative paragraphs of the full report. Their rows come
-- with the report windows and layouts.
CREATE TABLE Reports (
    ReportNumber INTEGER2 NOT NULL,
    ReportForm TEXT(64) NOT NULL,
    ReportName TEXT(255),
    IsActive BIT,
    DateRange INTEGER2 NOT NULL DEFAULT 0,
    UseStartDate BIT,
    UseEndDate BIT,
    CONSTRAINT PrimaryKey PRIMARY KEY (ReportForm, ReportNumber)
);

CREATE TABLE ReportItems (
    Type INTEGER2 NOT NULL,
    Sequence LONG NOT NULL,
    Formatting TEXT(10),
    Description MEMO,
    CONSTRAINT PrimaryKey PRIMARY KEY (Type, Sequence)
);

-- The reports each calling window lists. Every report covers the whole stored study of the current association
-- and fiscal year, so none asks for dates (DateRange 0, no calendar). A report is active once its layout is part
-- of the program.
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (1, 'MainMenu', 'Yearly Reserve Summary (30 Years)', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (2, 'MainMenu', 'Reserve Funding Summary', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (3, 'MainMenu', 'Expense Detail', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (4, 'MainMenu', 'Monthly Dues per Unit', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (5, 'MainMenu', 'Reserve Percent Funded Detail', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (6, 'MainMenu', 'Reserve Component List', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (7, 'MainMenu', 'Contribution and Fund Breakdown', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (8, 'MainMenu', 'Executive Summary', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (9, 'MainMenu', 'Annual Expenditure Detail', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (15, 'MainMenu', 'Full Reserve Study Report', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (2, 'frmAssociations', 'Reserve Funding Summary', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (8, 'frmAssociations', 'Executive Summary', True, 0, False, False);
INSERT INTO Reports (ReportNumber, ReportForm, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES (15, 'frmAssociations', 'Full Reserve Study Report', True, 0, False, False);
