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
