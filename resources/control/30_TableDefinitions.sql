-- Field-by-field definitions of the data-database tables the program can create when a database lacks them
-- (Associations, the IncomeItems template) or must rebuild (ReserveParameters, whose key must hold
-- AssociationID). The program only reads these rows. Their kinds are those of the shipped data
-- database's own tables (resources/data).
-- FieldType: 1 Boolean, 3 Integer (16-bit), 4 Long, 5 Currency, 6 Single, 7 Double, 8 Date, 10 Text.
-- IndexType: 1 primary-key member, 2 own index, 3 own unique index, Null none.
-- FieldSequence counts from 0 and is unique within a table; no row here is link-only.
CREATE TABLE TableDefinitions (
    TableName TEXT(64) NOT NULL,
    FieldName TEXT(64) NOT NULL,
    FieldType INTEGER2 NOT NULL,
    FieldSize INTEGER2,
    IndexType INTEGER2,
    FieldSequence INTEGER2 NOT NULL,
    IsLinkOnly BIT,
    IsActive BIT,
    CONSTRAINT PrimaryKey PRIMARY KEY (TableName, FieldName)
);

INSERT INTO TableDefinitions (TableName, FieldName, FieldType, FieldSize, IndexType, FieldSequence, IsLinkOnly, IsActive) VALUES
    ('ReserveParameters', 'FYEndingDate',       8, Null,    1,  0, False, True),
    ('ReserveParameters', 'InflationRate',      7, Null, Null,  1, False, True),
    ('ReserveParameters', 'InterestRate',       7, Null, Null,  2, False, True),
    ('ReserveParameters', 'ReserveBalance',     5, Null, Null,  3, False, True),
    ('ReserveParameters', 'AnnualProvision',    5, Null, Null,  4, False, True),
    ('ReserveParameters', 'Units',              4, Null, Null,  5, False, True),
    ('ReserveParameters', 'LastUpdate',         8, Null, Null,  6, False, True),
    ('ReserveParameters', 'AssociationID',      4, Null,    1,  7, False, True),
    ('ReserveParameters', 'MonthlyDues',        5, Null, Null,  8, False, True),
    ('ReserveParameters', 'TaxRate',            6, Null, Null,  9, False, True),
    ('ReserveParameters', 'Contingency',        6, Null, Null, 10, False, True),
    ('ReserveParameters', 'InflationDues',      6, Null, Null, 11, False, True),

    ('Associations',      'AssociationID',      4, Null,    1,  0, False, True),
    ('Associations',      'AssociationName',   10,  255,    2,  1, False, True),
    ('Associations',      'AssociationPicture',10,  255, Null,  2, False, True),
    ('Associations',      'FYEndingDate',       3, Null, Null,  3, False, True),
    ('Associations',      'Units',              3, Null, Null,  4, False, True),
    ('Associations',      'UpdateDate',         8, Null, Null,  5, False, True),

    ('IncomeItems',       'AssociationID',      4, Null, Null,  0, False, True),
    ('IncomeItems',       'AccountNumber',      7, Null, Null,  1, False, True),
    ('IncomeItems',       'IncomeItem',        10,  255, Null,  2, False, True),
    ('IncomeItems',       'IncomeAmount',       5, Null, Null,  3, False, True),
    ('IncomeItems',       'Unit',               3, Null, Null,  4, False, True),
    ('IncomeItems',       'LastUpdate',         8, Null, Null,  5, False, True);
