-- Tables of the shipped data database ReserveDB.mdb, in the Jet form the program writes its SQL in.
-- Kinds: money CURRENCY, rates as fractions (DOUBLE, or SINGLE where the upgrade statements fix it),
-- 16-bit whole numbers INTEGER2, 32-bit INTEGER / LONG, dates DATETIME.

-- One row per association; 0 is "Sample Data".
CREATE TABLE Associations (
    AssociationID LONG NOT NULL,
    AssociationName TEXT(255),
    AssociationPicture TEXT(255),
    FYEndingDate INTEGER2,
    Units INTEGER2,
    UpdateDate DATETIME,
    CONSTRAINT PrimaryKey PRIMARY KEY (AssociationID)
);
CREATE INDEX idxAssociationName ON Associations (AssociationName);

-- One row per association and fiscal year: the Reserve Summary tab.
CREATE TABLE ReserveParameters (
    FYEndingDate DATETIME NOT NULL,
    InflationRate DOUBLE,
    InterestRate DOUBLE,
    ReserveBalance CURRENCY,
    AnnualProvision CURRENCY,
    Units LONG,
    LastUpdate DATETIME,
    AssociationID INTEGER NOT NULL DEFAULT 0,
    MonthlyDues CURRENCY,
    TaxRate SINGLE,
    Contingency SINGLE,
    InflationDues SINGLE,
    CONSTRAINT PrimaryKey PRIMARY KEY (FYEndingDate, AssociationID)
);

-- Templates of a first study year. The per-year tables are copies of these columns, without key or index.
CREATE TABLE ReserveStudy (
    AssociationID INTEGER DEFAULT 0,
    Sequence INTEGER2,
    AccountNumber DOUBLE,
    Component TEXT(255),
    EstReplacementCost CURRENCY,
    YearNew INTEGER2,
    EstUsefulYears INTEGER2,
    EstRemainYears INTEGER2,
    LastUpdate DATETIME,
    ID LONG
);

CREATE TABLE ExpenseItems (
    AssociationID INTEGER DEFAULT 0,
    AccountNumber DOUBLE,
    ExpenseItem TEXT(255),
    ExpenseAmount CURRENCY,
    Unit INTEGER2,
    LastUpdate DATETIME
);

CREATE TABLE IncomeItems (
    AssociationID INTEGER DEFAULT 0,
    AccountNumber DOUBLE,
    IncomeItem TEXT(255),
    IncomeAmount CURRENCY,
    Unit INTEGER2,
    LastUpdate DATETIME
);

-- The program row: one row, read first.
CREATE TABLE INIFile (
    ProgramName TEXT(255),
    Version TEXT(255),
    UpdateAppDir TEXT(255),
    FYStartMonth INTEGER2,
    LastAssociationID LONG
);

-- Payment frequencies: one row per ExpenseUnit code.
CREATE TABLE Units (
    ID INTEGER2 NOT NULL,
    UnitName TEXT(50),
    CONSTRAINT PrimaryKey PRIMARY KEY (ID)
);

-- Captions of the projection's row kinds, as the yearly summaries print them.
CREATE TABLE Types (
    Type INTEGER2 NOT NULL,
    Description TEXT(255),
    CONSTRAINT PrimaryKey PRIMARY KEY (Type)
);
