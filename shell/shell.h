#pragma once
// What the application shell offers the rest of the system: window set-up, the status bar, the loaded windows,
// the help file, toolbar and menu state, and the field services of the data-entry windows.
#include "shell/SetToolBar.h"
#include "shell/modFormControls.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>

class QProgressBar;
class QWidget;

// Default status text, shown whenever a status message is empty.
extern QString gstrDefaultStatus;
// The help collection's contents page (or an older help file) chosen by SetHelpFile; empty when there is none.
extern QString gstrHelpFile;
// The saved bookmarks of record navigation, one per slot that counts its records (slots 0 to 4).
extern std::array<QVariant, RecordCountSlotCount> gvarBookmark;

// Window sizes of InitializeForm, in twips.
enum FormSizePreset : short { KeepDesignedSize = 0, FormSize1 = 1, FormSize2 = 2, FormSize3 = 3 };

// The standard frame of a window, called from its load handler once gstrMsgTitle names the screen: size preset,
// caption, central position, status bar panels, help and web menu items; logs "Form Loaded: " and the name.
void InitializeForm(QWidget* window, short sizePreset);
// Shows the message (line breaks flattened) in panel 1 of the window's StatusBar1 and logs it; an empty message
// shows gstrDefaultStatus. A window without a status bar, or a Null message, gets nothing.
void SetStatusMessage(QWidget* window, const QVariant& message);
void CenterForm(QWidget* window);
// Unloads every loaded window, the most recently loaded first; failures are skipped.
void UnloadAllForms();
// True when a loaded window has exactly this name (letter case counts).
bool IsFormLoaded(const QString& name);
// Colours the bar of a progress bar; the colour is 0x00BBGGRR.
void SetProgressBarColor(QProgressBar* progressBar, std::uint32_t colour);
// Writes the program identification into the window's ProgramDisplay labels, where it has them.
void SetProgramDisplay(QWidget* window);
// Chooses the help file (the collection's .html before an older .hlp, the program folder before HelpFiles/) and
// the default status text.
void SetHelpFile();

// ---- Help ----
// Opens the help window at the topic (a page of the collection), else at the active window's or its focused
// field's topic, else at the contents; an older help file opens at its contents with the desktop's program.
void rtnHelpContents(const QString& topic = {});

// ---- Support mail and the trouble report ----
// Opens a message to gstrTechSupportEmail in the desktop's mail program, where the user reviews and sends it.
// The subject gets " - " and the program name ("Technical Support Inquiry: " and the name when empty); an empty
// note or attachment is left out. -1: no support address, or the mail could not be handed over; 0 otherwise.
int SendSupportEMail(const QString& subject, const QString& note, const QString& attachmentPath,
                     const QVariant& unused = {});
// After a run that ended in an unexpected error: offers to mail the trouble report with the error log
// attached. The log is deleted when the user declines or the mail program took the report, and kept (to be
// offered again at the next start) when it could not be handed over. True when the report was handed over.
bool SubmitTroubleReport();
// The prepared trouble-report text, ending in "Error Message: " (the error text follows).
QString TroubleReportBody();
// Opens the program's mail session once per run; true when this call opened it.
bool MapiLogon();
// Closes the mail session (the main window's Exit); never fails.
void MapiLogoff();

// ---- Launching programs and documents ----
// Window styles of a started program, as the callers ask for them. The desktop's window manager places the
// windows of a started program here, so the style is not passed on.
enum WindowStyle : short {
    vbHide = 0, vbNormalFocus = 1, vbMinimizedFocus = 2, vbMaximizedFocus = 3, vbNormalNoFocus = 4,
    vbMinimizedNoFocus = 6,
};
// Starts the program with its arguments (each one argument, never through a shell), logs the start and the end
// and, unless noWait, waits for its end. The task id is the process id; 0 when the start failed, which is shown.
double LaunchProgram(const QString& program, const QStringList& arguments, short windowStyle, bool noWait);
// The program and its arguments as a command line reads, for the log and messages (words with blanks quoted).
QString LaunchCommandLine(const QString& program, const QStringList& arguments);
// Returns when the process has ended; at once when it cannot be reached.
void WaitForTerm1(double taskID);
// Opens a document, or a web page (http or https only), with the desktop's handler; a failure is shown.
void ShellOpenDocument(const QString& target, QWidget* owner);
// Opens a web page (http or https only, never a local file) with the desktop's handler: the links of the
// settings, of a data file and of the help. Anything else is refused with a message.
void ShellOpenWebAddress(const QString& address, QWidget* owner);
// Starts the desktop's program for the extension on the document. False when none is registered (no message)
// or it could not be started; True without starting anything when the document is empty.
bool OpenWithAssociatedProgram(const QString& extension, const QString& document, bool noWait);
// The full path of a desktop program found on the program search path; "CALC.EXE" asks for the desktop's
// calculator. Empty when none was found, which is shown unless quiet.
QString FindWindowsProgram(const QString& name, bool quiet);

// ---- About window and logoff warning ----
// Shows the About window, modally or not.
void ShowAbout(bool modal);
// Shows the logoff warning with gstrMsgText modally. It returns only after "Use Local DB" (gintReturn -1);
// otherwise it ends the program itself.
void ShowLogoffWarning();
