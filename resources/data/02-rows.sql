-- Reference rows and the program row of the shipped data database.

INSERT INTO Units (ID, UnitName) VALUES (0, 'Day');
INSERT INTO Units (ID, UnitName) VALUES (1, 'Week');
INSERT INTO Units (ID, UnitName) VALUES (2, 'Month');
INSERT INTO Units (ID, UnitName) VALUES (3, 'Year');

-- Kinds 7 (yearly expenses) and 8 (annual provision total) get no caption: the yearly summary's
-- "TOTAL RESERVE FUNDS" adds the rows it prints, and those two would count the contribution twice.
INSERT INTO Types (Type, Description) VALUES (1, 'Reserve Component');
INSERT INTO Types (Type, Description) VALUES (2, 'Total Expenditures');
INSERT INTO Types (Type, Description) VALUES (3, 'Starting Reserve Balance');
INSERT INTO Types (Type, Description) VALUES (4, 'Annual Reserve Contribution');
INSERT INTO Types (Type, Description) VALUES (5, 'Interest Income');
INSERT INTO Types (Type, Description) VALUES (6, 'Ending Reserve Balance');

INSERT INTO INIFile (ProgramName, Version, UpdateAppDir, FYStartMonth, LastAssociationID)
VALUES ('ReserveStudy', '1.00.0000', '', 1, 0);

INSERT INTO Associations (AssociationID, AssociationName, AssociationPicture, Units, UpdateDate)
VALUES (0, 'Sample Data', '', 41, #03/05/2009#);
