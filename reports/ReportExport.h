#pragma once
// Writing a prepared report to a PDF or text file that the user names in a Save dialog.
#include <QString>

class PreparedReport;

// The export file dialog: a Save dialog that asks before replacing an existing file and adds the default
// extension to a name without one. Tests install a recorder; nullptr restores the desktop dialog. Not owned.
class ExportFileDialog {
public:
    virtual ~ExportFileDialog() = default;
    // The chosen full path; empty when the user cancelled.
    virtual QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter,
                                   const QString& initialName, const QString& defaultSuffix) = 0;
};
void SetExportFileDialog(ExportFileDialog* dialog);

// Runs the report and writes it as PDF: to the program folder's <program>.pdf when useDefaultName, else to
// fileName when it is not empty, else to the file chosen in the dialog. True when a file was written; false after
// a cancel or a failure to write (which is shown). The process's current folder is left as it was.
bool CreatePDFFile(PreparedReport& report, bool useDefaultName, const QString& fileName);
// The same for the text rendering of the report's pages.
bool CreateTextFile(PreparedReport& report, const QString& fileName);

// True for a file the program itself keeps (its databases, settings, log, its own program file), which an
// export must never replace.
bool IsProgramOwnFile(const QString& path);
