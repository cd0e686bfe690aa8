#pragma once
// What the reports folder offers the rest of the system: the Reports window (ShowReports), the report
// preparation (PrintReports) with its output modes and request values, and the picture routines of the
// report layouts. The layouts themselves live in report_layouts/ and are reached through ReportLayout.h.
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// The kind of output of the next report. Any other value (0 included) previews.
enum OutputMode : short {
    OutputModePrintDialog = 1, // print, with the printer dialog first
    OutputModeView = 2,        // preview window, maximised and modal
    OutputModePrint = 3,       // print on the default printer
    OutputModePDF = 4,         // PDF file chosen in the export file dialog
    OutputModeText = 5,        // text file chosen in the export file dialog
};

// ---- Request values: set by the Reports window before each request, read by the preparation ----
extern short gintOutputMode;
// The report being prepared; set at the start of every request.
extern short gintReportNumber;
// Start (0) and end (1) date chosen in the Reports window. No report depends on them: every report covers the
// whole stored study of the current association and fiscal year.
extern std::array<QDate, 2> gdtReportDate;
// The window whose Print command opened the Reports window ("MainMenu" or "frmAssociations").
extern QString gstrReportForm;

// The association and four-digit fiscal year the generated report tables (ReserveOutput, FundingDetail,
// PercentFunded, ExpenditureDetail) were last built for by the preparation; -1 and empty before the first build,
// while a build runs and after one that did not finish (a refused study, a full disk, a lost server), so that
// the next request builds them again. A request for another association or year rebuilds them even when
// gblnRegenerate is False.
extern std::int32_t glngReportDataAssociationID;
extern QString gstrReportDataFiscalYear;

// Stores the calling window's name and shows the Reports window modally. True once the window has closed;
// False when it closed itself while loading (no reports for that window) or could not be shown. Never fatal.
bool ShowReports(const QString& callingWindow);

// Carries out one report request for the current association and fiscal year of the main window: rebuilds the
// report tables when needed, prepares the report's layout and sends it to gintOutputMode's output. Returns when
// the preview, print or export has finished. Report tables that cannot be written for a reason outside the
// program (a full disk, a lost server, a database held by another program) are told in a message and end the
// request without output; any other failure ends in the fatal-error report.
void PrintReports(short reportNumber, const QString& reportTitle);

// What the Reports window calls for a request: PrintReports unless replaced (tests record the requests).
// An empty function restores PrintReports.
using ReportRequestHandler = std::function<void(short reportNumber, const QString& reportTitle)>;
void SetReportRequestHandler(ReportRequestHandler handler);
