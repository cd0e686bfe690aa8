-- The providers the Configure Database window offers for the data database. Which of them this installation
-- supports is a build option (RS_PROVIDERS): the build puts the supported codes in place of
-- @RS_PROVIDER_IDS@. Oracle (4) is never supported here: its provider is not installed on this platform.
-- Row 5's driver name must contain "MySQL": it becomes the connection string's DRIVER= value and selects the
-- MySQL dialect; the data layer connects such a string through the native MariaDB client.
CREATE TABLE DataProviders (
    ID LONG NOT NULL,
    ProviderName TEXT(255),
    Description TEXT(255),
    IsSupported BIT,
    CONSTRAINT PrimaryKey PRIMARY KEY (ID)
);

INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (1, 'Microsoft.Jet.OLEDB.3.51', 'Database File (older format)', False);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (2, 'Microsoft.Jet.OLEDB.4.0', 'Database File', False);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (3, '{SQL Server}', 'SQL Server Database', False);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (4, 'MSDAORA.1', 'Oracle Database', False);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (5, '{MySQL ODBC Driver}', 'MySQL / MariaDB Server', False);

UPDATE DataProviders SET IsSupported = True WHERE ID IN (@RS_PROVIDER_IDS@) AND ID <> 4;
