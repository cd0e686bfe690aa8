#pragma once
// What the application core offers the rest of the system: the program-wide state, the start-up, the program
// log, the fatal-error report, registry access and the common conversions.
#include "core/CommonRoutines.h"
#include "core/ControlSettings.h"
#include "platform/os/Registry.h"
#include "platform/vb/VBError.h"

#include <QString>
#include <QTime>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QWidget;

// ---- Identity and folders, set once by SetApplicationGlobals ----
extern QString gstrAppDir;   // program folder as the system spells it, "/"-terminated
extern QString gstrExeName;  // program file name without folder (the program name)
extern QString gstrTitle;    // program title
extern QString gstrVersion;  // "1.00.0000": major "#0", minor "00", revision "0000"
extern QString gstrExeDate;  // last-modified date of the program file, "MM/DD/YYYY"
extern bool gblnDebugMode;   // development mode: only when the program file is not in the program folder

// The company text of the build split by ParseCompanyName: the brand word, and the trimmed ";"-parts at 1..5.
extern QString gstrVendorKey;
extern std::array<QString, 6> gstrVendorLines;

// ---- Where the program's files go ----
// The folder of every file the program writes (its log and crash log, its copies of the control database and of
// the default data database, Updates, the single-instance lock, the default folder of exports): the program
// folder when this user can write it, else the user's data folder. "/"-terminated; decided once per program
// folder. Nothing else builds the paths of those files.
QString WritableFolder();
// $XDG_DATA_HOME/<program name> (by default ~/.local/share/<program name>), without a trailing "/".
QString UserDataFolder();
// True when the program folder cannot be written and its files live in the user's data folder.
bool WritingInUserDataFolder();
// True for a program folder laid out by the installation (<prefix>/lib/<launcher>/ with the launcher link
// <prefix>/bin/<launcher> leading to its program file): it is never written, whoever runs the program.
bool IsInstalledProgramFolder(const QString& folder);
// Ends the program with a message naming the folder when neither folder can take the program's files (a full
// disk, a folder that cannot be made); returns when one can.
void CheckWritableFolder();
[[noreturn]] void ReportUnwritableFolder(const QString& message);
// The file of that name in the writable folder. When that is the user's data folder and the file is not there
// yet, the program folder's shipped file of the name is copied there first (a full disk ends the program with a
// message naming the folder).
QString WritableCopy(const QString& fileName);
// A path that names a file of the program folder while the program writes in the user's data folder: the path
// of the user's copy (made as WritableCopy makes it). Any other path unchanged.
QString RedirectShippedFile(const QString& path);
// The program log and the saved crash log: WritableFolder() + gstrExeName + ".log" and + "Error.log".
QString LogFilePath();
QString CrashLogFilePath();
// WritableFolder() + "Updates/": where update files are downloaded.
QString UpdatesFolder();
// The folder an export or a PDF file is offered in first: the folder of the user's last export when it still
// exists, else the user's documents folder ($XDG_DOCUMENTS_DIR), else the home folder. "/"-terminated.
QString ExportFolder();
// Remembers the folder of a file the user chose for an export, for the next one (per-user setting).
void RememberExportFolder(const QString& chosenFile);
// Decides the folder again at its next use (tests that change the program folder's access).
void ForgetWritableFolder();

// ---- Start-up values, set by Main ----
extern bool gblnRegenerate;            // the report data must be rebuilt before the next report
extern std::uint32_t glngColorDisabled; // 0x00BBGGRR back colour of read-only fields
extern std::uint32_t glngColorEnabled;  // 0x00BBGGRR back colour of editable fields
extern std::uint32_t glngColorHighlight; // 0x00BBGGRR back colour of highlighted fields
extern QString gstrDBPassword;         // password passed to the data database (always empty)
extern short gintInterestPeriods;      // interest compounding periods per year of the projection

// ---- Message globals: the current screen's name (title of every box), the text being built, the last answer ----
extern QString gstrMsgTitle;
extern QString gstrMsgText;
extern short gintReturn;

// ---- Program log ----
extern QString gstrErrorLogFile; // the saved crash log, once a previous run's report was found
extern QString gstrLastError;    // the error block of that report (the trouble report reads and empties it)

// Appends one message line to the program log; never fails. Values of PWD= and Password= keys are removed.
void WriteLog(const QString& text);
// Examines the log at the path (run by WriteLog when the log is opened the first time in a run).
void TestForTermination(const QString& logPath);
QString GetOSDescription();
// "hh:mm:ss" from the previous time of day to now, modulo 24 hours.
QString GetElapsedTime(const QTime& previous);
// Closes every file of the program (the log included) and every registered database; never fails.
void CloseAllDatabases();

// The layers that own databases plug their closing in here, so that core closes them without knowing them.
// CloseAllDatabases runs every closer registered under an owner name (an empty function removes it);
// the fatal-error report then runs the data-connection closer (CloseDataConnection of the data layer).
void SetDatabaseCloser(const QString& owner, std::function<void()> closer);
void SetDataConnectionCloser(std::function<void()> closer);

// ---- Fatal-error report and termination (both end the program) ----
constexpr short TerminateProgram = 2;
// Reports the error being handled (call it inside a catch block) and ends the program.
[[noreturn]] void ReportUnexpectedError(const QString& location);
[[noreturn]] void ReportUnexpectedError(const QString& location, const vb::VBError& error);
// Reason TerminateProgram: "Program terminated by user" and the end; any other reason is a fatal error.
[[noreturn]] void TerminatedByUser(short reason);
// The last step of every end of the program (start-up installs it as the end-of-program routine): closes the
// databases, the data connection and the log, and gives up the program folder's single-instance lock.
void CloseForEndOfProgram();

// ---- Start-up ----
// The launcher's two options, answered before the program needs a display: "--help" and "--version" each print
// one line on standard output. Returns the exit status when an argument was one of them, else -1 (every other
// argument is the toolkit's).
int AnswerCommandLine(int argc, const char* const* argv);
// The program's entry procedure; returns when the program is driven by window events.
void Main();
void SetApplicationGlobals();
// Hands over to the copy already running in this program folder and ends this copy, also when that copy does
// not answer in time. Returns at once in the copy that holds the program folder's lock (the running copy).
void ActivatePrevInstance();
// What this copy does when a later one hands over: its main window (else its newest visible window) is restored
// when minimised and brought to the front.
void BringThisCopyToFront();
void InitCommonValues();
// The company text of the build: the maker and its address lines, separated by ";".
QString CompanyText();
void ParseCompanyName();
void ParseCompanyName(const QString& companyText);
// "#0" "." "00" "." "0000" of a version's three parts.
QString VersionText(int major, int minor, int revision);
// "SOFTWARE\<vendor key>\<program name>\<version>": the program's own registry key (HKEY_LOCAL_MACHINE).
QString ProgramRegistryKeyPath();

// ---- Registry ----
bool ReadRegistryValue(os::Hive hive, const QString& keyPath, const QString& valueName, QString& value);
// Creates the key and its parents and stores the value (REG_SZ as text, REG_DWORD as a 32-bit number).
// On failure the value is set to the empty text.
bool WriteRegistryValue(os::Hive hive, const QString& keyPath, const QString& valueName, QVariant& value,
                        os::RegType type);
QString QueryRegValue(const os::RegistryKey& key, const QString& valueName);
long SetRegValue(const os::RegistryKey& key, const QString& valueName, os::RegType type, const QVariant& value);

// ---- Update check over the internet (the update host is gstrWebSite2) ----
// Reads the host's version file and offers a newer release; silent leaves out the messages for an update site
// that cannot be read or has no updates. Downloaded files are used only when the vendor's signed manifest of
// a newer release lists them. A check that is already running is not started again.
void rtnCheckForUpdates(bool silent);
// True while an update check runs (its message boxes and fetches run the window events).
bool UpdateCheckRunning();
// Downloads one file (at most maxBytes) from the address to the path; true when the file exists afterwards.
bool InternetGetFile(const QString& address, const QString& filePath, bool deleteFirst, qint64 maxBytes);
// 1 + the occurrences of the delimiter in the text, found without regard to letter case.
short CountFields(const QString& text, const QString& delimiter);
// Opens a document or web address with the desktop's default program; above 32 when it was opened.
long ShellOpen(const QString& documentOrAddress);
// Switches the automatic update checks over (the window is not used); returns the new state.
bool rtnSetAutoUpdates(QWidget* window, QAction* menuItem);
// Writes the menu item's caption and runs the silent check when one is due; returns whether the checks are on.
// At start the due check runs later, from the event loop, once the main window is shown and no start-up window
// is open.
bool rtnCheckForAutoUpdates(QAction* menuItem, bool atStart = false);

// ---- Update from the network folder ----
// Installs the release from the network folder (gstrNetworkDir, else the stored NDir, else gstrUpdateAppDir):
// the copy list for the network updater when only files changed and the updater is installed, else the offer
// of the folder's setup program. Ends the program after starting either; returns when the user declined, no
// setup program was found, or the folder's files could be changed by other users (shown and refused).
void UpdateApplication(bool fullSetup);
