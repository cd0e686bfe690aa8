-- Field rules of the association maintenance window (frmAssociations); the columns are described in
-- 40_FormFieldsDisabled.sql. The window keeps its record mode in slot 4, so its rows carry TabNumber 4.
-- The key is given by the program when a new association is saved and is never typed; the picture path
-- is optional. The three boxes the window keeps hidden (fiscal year, units, last update) have no rows.
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('frmAssociations', 'txtAssociationID', 4, 3, Null, 10, 'Association ID', 'Number the program gives the association when it is first saved');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('frmAssociations', 'txtAssociationName', 4, 0, 255, 20, 'Association Name', 'Name of the association as the selector and the reports show it');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('frmAssociations', 'txtAssociationPicture', 4, 4, 255, 30, 'Association Picture File', 'Full path of a JPEG or GIF picture on this computer, printed on the full report');
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, ToolTipText)
VALUES ('frmAssociations', 'cmdBrowse', 4, 4, Null, 40, 'Browse', 'Choose the picture file');

-- The window's help topic (the "<FORM>" row names no control).
INSERT INTO FormFieldsDisabled (FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, HelpContextID)
VALUES ('frmAssociations', '<FORM>', 4, 3, Null, 0, 'Association Maintenance', 1100);
