#pragma once
// What the data subsystem offers the rest of the system: connection strings per provider, the SQL dialect of
// the current connection, and the shared data connection with its opening.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

// ---- Connection strings and providers ----

// Provider codes: DataProviders.ID of the control database, gINI.ProviderIndex, glngProviderID.
enum ProviderID : long {
    ProviderNone = -1,
    ProviderJet351 = 1,    // local database file
    ProviderJet40 = 2,     // local database file
    ProviderSQLServer = 3, // ODBC
    ProviderOracle = 4,    // built and recognised; not installed on this platform
    ProviderMySQL = 5,     // MySQL/MariaDB server, through the native client
};

// Builds the connection string of the provider, makes it gstrConnectionString and opens the data database
// with it. Returns 0 when it is open, else the number of the error that stopped the opening (the user has
// then answered OK to try again). Unless noSave, a string that opened is stored in the settings record.
// For Oracle, dataSource comes back holding the server name.
// How a MySQL connection checks its server's certificate, stored with the connection as SSLVERIFY=1 and
// SSLCA=<file> (an authority file asks for the check too). Without a check the program still speaks TLS
// whenever the server offers it, but never sends the password in clear text.
struct ServerCertificateCheck {
    bool verify = false;
    QString authorityFile; // empty: the system's authorities
};
long BuildConnectionString(long providerCode, QString& dataSource, const QString& password, const QString& server,
                           const QString& loginID, bool noSave, const ServerCertificateCheck& check = {});
// The connection string text alone. driverName is the DRIVER value of a MySQL string; the check is added to
// MySQL strings only, after their OPTION pair.
QString ConnectionStringFor(long providerCode, const QString& dataSource, const QString& password,
                            const QString& server, const QString& loginID, const QString& driverName,
                            const ServerCertificateCheck& check = {});
// The check a stored connection string asks for.
ServerCertificateCheck CertificateCheckOf(const QString& connectionString);
// A stored local-file connection string, made to follow the program folder: one whose "Data Source=" names
// another program folder's own ReserveDB.mdb (this folder is a copy of that one) names this folder's; one naming a
// file of the program folder while the program writes in the user's data folder names the user's copy of that
// file. Any other string unchanged.
QString RedirectDataSource(const QString& connectionString);
// A value read with ParseDBConnect without its quoting ({...} or "..."), as a field shows it.
QString UnquoteConnectionValue(const QString& value);
// The text with the values of every password key (PWD=, Password=, ...Database Password=) masked, so that a
// connection string or a driver's message can be shown and its locations read.
QString MaskPasswords(const QString& text);
// ProviderName of the DataProviders row with that ID; empty when there is none.
QString GetProviderName(long providerCode);
// Opens the shipped ReserveDB.mdb when the installation offers exactly one provider, a local file.
void GetDefaultDatabase();
// The value after the first occurrence of key (any case, anywhere) up to the next ";"; empty when absent.
QString ParseDBConnect(const QString& connectionString, const QString& key);

// ---- SQL dialect ----

enum SQLDialect : short {
    SQLDialectPlain = 1,
    SQLDialectJet = 2,
    SQLDialectSQLServer = 3,
    SQLDialectOracle = 4,
    SQLDialectMySQL = 5,
};

extern short gintSQLDialect;     // 0 until the first detection
extern QVariant gvarSQLWildcard; // LIKE wildcard for any run of characters ("%")

// Sets gintSQLDialect and gvarSQLWildcard from gstrConnectionString; an unknown provider is fatal.
void SetSQLGlobals();
// The dialect a connection string needs; 0 when its provider or driver is not recognised.
short DetectSQLDialect(const QString& connectionString);
// The shared routines' Jet SQL rewritten for the current dialect (empty text for an unknown dialect).
QString CleanSQL(const QString& sql);
QString CleanSQLFor(const QString& sql, short dialect);

// ---- The shared data connection and the per-year tables ----

// The data database, open for the whole run once the opening has succeeded.
extern db::Connection gcnData;
// The current association's ReserveParameters rows in FYEndingDate order; the row it stands on supplies the
// rates, the saved monthly dues and the reserve balance of the projection.
extern db::Recordset grsReserveParameters;

enum class PerYearTable { ReserveStudy, ExpenseItems, IncomeItems };

// "2011ReserveStudy": the year as four digits ("0000") and the kind. Made only from an integer, so the name
// holds digits and letters alone and can be placed in any statement. Years outside 0..9999 raise error 5.
QString PerYearTableName(int year, PerYearTable kind);
// The year-less template of a kind ("ReserveStudy").
QString PerYearTemplateName(PerYearTable kind);

// A server commits each CREATE TABLE at once, so a rollover there makes a new year table under a working name
// ("2012ReserveStudy_rollover_1a2b3c4d"), fills it in its transaction and gives it its own name after the
// commit. The copy making it holds a server lock of that name until then (a copy that is killed loses it).
QString PerYearWorkingName(const QString& table);
// Takes (true when this session has it now) and gives back the lock of a working table.
bool HoldPerYearWorkingTable(db::Connection& cn, const QString& working);
void ReleasePerYearWorkingTable(db::Connection& cn, const QString& working);
// Gives a filled working table its own name, or its rows to the table of that name when another copy made
// that table meanwhile; `dropEmpty` drops it instead when it holds no rows. Returns what was done, for the log.
QString FinishPerYearWorkingTable(db::Connection& cn, const QString& working, bool dropEmpty);
// At the opening of a server database (and at the reopening of a lost connection): the working tables no copy
// holds any more are finished, those without rows dropped (a rollover cut off before its commit; one cut off
// after it left its rows). Never raises: what was done, and what could not be, goes to the log.
void FinishCutOffPerYearTables(db::Connection& cn);

// ---- The data connection ----

extern QString gstrNetworkDir; // server name, folder of a database on a share, or the data source itself

// Start-up: asks through the Configure Database window until a data database opens or the user ends the
// program; then saves the connection and starts the status check for a database outside the program folder.
short rtnOpenNetworkDatabase();
// Opens gcnData on gstrConnectionString, verifies the database and opens grsReserveParameters; the report
// tables went with the previous connection, so gblnRegenerate is set. 0 when open, else the error's number
// after the user chose to try again (Cancel ends the program).
long OpenDataConnection();
// gstrDBVersion from the data database's program row; errors leave it as it was.
void ReadDatabaseVersion();
// Closes and releases gcnData; never fails.
void CloseDataConnection();
// Stores the working connection and derives the data locations from it (labels, per-user settings store).
void SaveINIValues();
// Writes ADIR, DDIR and NDIR to the per-user settings store when they are set and differ from the stored ones.
void WriteRegistryKeys(const QString& application, const QString& section);
// Shows the Configure Database window modally.
void ShowConfigureDatabase();
// Writes the main window's database labels (loading the window on first use).
void SetDatabaseLabels(const QString& kind, const QString& location);

// A path on a network share ("//server/share/...") or on a network file system.
bool IsNetworkLocation(const QString& path);
// Whether two folder texts name the same folder (canonical paths).
bool SameFolder(const QString& a, const QString& b);

// The first day of the fiscal year holding the date, "MM/01/YYYY", from INIFile.FYStartMonth.
QString GetFYStartDate(const QDate& date);

// Brings the data database on gcnData up to the current schema; called by every opening. It writes only
// where something needs repair. A database held locked by another program or one that can only be read
// raises its error to the opening; any other failure ends the program in the fatal-error report. A file whose
// data the program cannot use (a damaged page, no program row, a version that is no release number, a column
// the program reads missing, values its columns cannot hold, too many year tables) is refused with
// errUnusableDataFile, its text naming what is wrong.
void VerifyDatabase();
constexpr long errUnusableDataFile = 3343; // the old engine's "Unrecognized database format"
// Raises errUnusableDataFile for the data database on gcnData with the problem named.
[[noreturn]] void RefuseDataFile(const QString& problem);
// The checks of a data file before anything is written (its pages, every table's values, the program row)
// and after the upgrade (the columns the program reads in `tables`): each raises errUnusableDataFile.
void CheckDataFilePages();
void CheckDataFileColumns(const QStringList& tables);
// The back-end status check of a data database outside the program folder: the release its program row expects
// against this program's version, a maintenance or newer-release notice in the logoff warning, a database in use
// or gone (both end the program), then the data-access components. Returns after the user chose another
// database, or when all is well; a check started while one runs returns at once.
void TestDatabaseStatus();

// ---- Writes that fail for a reason outside the program ----

// Save and Delete: a record of a data-entry window. ReportData: the projection's tables that report preparation
// rebuilds. DuesEstimate: the projections of the estimated monthly dues search. YearItems: the expense items
// that showing a study year makes where its table is missing. Settings: a setting stored in the control
// database (a file database of its own, so the data connection's state says nothing about it).
enum class WriteKind { Save, Delete, ReportData, DuesEstimate, YearItems, Settings };
// The message for a write that failed because another user changed or deleted the row, the server connection
// was lost, the disk is full, or the database can only be read or is held by another program: what happened
// and what the user can do. Empty for any other error (a fault of the program itself).
QString WriteFailureMessage(const vb::VBError& e, WriteKind kind);
// Whether WriteFailureMessage has words for the error: a reason outside the program.
bool IsOutsideWriteFailure(const vb::VBError& e);
// Opens gcnData again, on the same connection (its recordsets stay usable), when its server connection was
// lost; nothing otherwise. The projection's tables were private to the lost connection and went with it, so
// gblnRegenerate is set. A server that is still away raises its error, and the connection stays lost.
void ReopenLostDataConnection();
// Undoes every transaction open on gcnData above `level` (0: all of them); never fails.
void RollBackDataTransactions(int level = 0);

// ---- Reads that fail for a reason outside the program ----

// The message for a read of the data database that failed because the server connection was lost, another
// program holds the database, or its file is damaged or cannot be read: what happened and what the user can do.
// Empty for any other error (a fault of the program itself).
QString ReadFailureMessage(const vb::VBError& e);
// Damage inside a database file (a page that reads as nonsense).
bool IsDamagedDatabase(const vb::VBError& e);
// Tells the user such a read failure (once in an action that meets it in several reads) and returns true; false,
// with nothing told, for any other error, which the caller reports as a fault of its own.
bool TellReadFailure(const vb::VBError& e);
// The error handler of a routine that reads (call it inside a catch block): a read failure for a reason outside
// the program is told and the routine goes on to return; any other error ends the program in the fatal-error
// report at `location`.
void ReportReadError(const QString& location);
// Begins an action on the data database: a server connection lost earlier, or dropped since by a server that
// restarted, is opened again. False, with the user told, while the server is still away: the action does not
// run, and what the window shows and what was typed stay.
bool DataConnectionReady();
// Statements that wait for a database another program holds show what they wait for and can be given up.
void ShowDatabaseWaits();

// ---- Table creation from stored definitions, keys ----

// Builds one table in `database` from its rows in the control database's TableDefinitions (read through
// gcnControl). True once the rows are processed, also when the table was already there.
bool CreateTable(db::Connection database, const QString& strTableName);

// The primary-key columns of a table (exact name), last key column first, each followed by ", ";
// empty when there is no such table or it has no key. Works on a connection of its own.
QString getPK(const QString& strTableName);

// The table's largest key + 1 (1 for an empty table), read on a connection of its own. The number is not
// reserved: for a new row use the allocating form below. `blnDateBased` keys are not offered.
long GenerateID(const QString& strTableName, const QString& strKeyName, bool blnDateBased = false);

// Allocates the next key of the table and stores the new row in one transaction on `cn`: reads the
// largest key + 1 under a write lock, calls `insertRow` with it (which writes the row on `cn`, for
// example through a recordset of that connection) and commits. When the insert meets a duplicate key
// because another copy took that number meanwhile, or the server undoes the transaction over another
// copy's lock, it tries again; a duplicate of any other value reaches the caller as the error it is.
// Returns the key stored.
long GenerateID(db::Connection cn, const QString& strTableName, const QString& strKeyName,
                const std::function<void(long lngID)>& insertRow);

// ---- Compaction ----

// Compacts the data database file at the path (closing and reopening the data connection), keeping the file
// as it was as "YYYYMM" + its name beside it. Refuses while another connection has the file open; any failure
// leaves the database as it was and says so. A server database is not touched. Always true.
bool rtnCompactDatabase(const QString& databasePath);

// ---- The back-end status check ----

// The folder the data database's program row names for installing its release (INIFile.UpdateAppDir), as the
// last status check read it; "" when the column is empty, Null or missing.
extern QString gstrUpdateAppDir;

// A release text's three numbers: major, minor and revision, each 0 until set.
struct ReleaseParts {
    std::int16_t major = 0;
    std::int16_t minor = 0;
    std::int16_t revision = 0;
};
// "1.03.0014" -> 1, 3, 14: the pieces between the first three dots by their leading numbers (text after a third
// dot is ignored). A piece beyond 32,767 raises error 6.
ReleaseParts SplitRelease(const QString& text);
// An empty folder text becomes the program folder's Updates/ folder, which is created when missing; a
// non-empty text is left alone. Never fails.
void GetUpdateFolder(QString& folder);
// True when the data-access components' version begins with the MDACVersion setting (an empty setting always
// matches) or cannot be found; False after the mismatch was shown and logged (the text stays in gstrMsgText).
bool ValidateMDACVersion();
