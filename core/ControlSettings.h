#pragma once
// The control database and the settings record: the program-wide state that start-up fills from the control
// database and the rest of the system reads, and the routines that read and write the settings row.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <array>
#include <cstdint>

namespace db {
class Connection;
}

// One row of settings. Members keep the key names of the settings table; each starts the run empty, 0,
// False or the zero date, and a key skipped while reading leaves its member as it was.
struct INIRecord {
    QString Version;
    std::int16_t ProviderIndex = 0;
    QString dbConnect;  // in memory with its password; stored without it
    bool Opt0 = false;
    bool Opt3 = false;  // automatic update checks
    QString Website;
    QString WebName;
    QString TechSupportEmail;
    QString MDACVersion;
    std::int16_t Interval = 0;  // days between automatic update checks
    QDateTime LastDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0));  // the old run time's zero date
    bool UOpt1 = false;
    bool UOpt2 = false;
    bool UOpt3 = false;
    QString UField0;
    QString UField1;
    QString UField2;
    QString UField3;
    QString ProductWebPage;
    QString WebSite2;
    QString WebName2;
};

// Groups written back by rtnSaveINIData; compared for equality, never combined.
enum INISaveGroup : std::int16_t {
    INISaveConnection = 1,    // ProviderIndex, dbConnect
    INISaveOption = 2,        // item 0 Opt0, item 3 Opt3
    INISaveUpdateCheck = 4,   // Interval, LastDate
    INISaveWebLinks = 34,     // Website, WebName, TechSupportEmail
    INISaveUserOption = 64,   // item 1..3 UOpt1..UOpt3
    INISaveUserField = 128,   // item 0..3 UField0..UField3
};

// Key names and type codes by column position of the settings table (type codes: 1 Boolean, 3 Integer,
// 8 Date, 10 Text; 0 and an empty name for positions the system does not read).
constexpr int INIKeyCount = 35;
extern std::array<QString, INIKeyCount> gstrINIKey;
extern std::array<std::int16_t, INIKeyCount> gintINIKeyType;

extern INIRecord gINI;
extern bool gblnINIFileMode;      // True once table INI was found missing: settings live in INIFile, plain
extern QString gstrControlDBFile;  // <program folder><program name>.CFG, else .mdb

// The control database, open for the whole run: gcnControl serves table creation and the full report's
// narrative rows, gdbControl the settings, providers, report catalogue and field rules.
extern db::Connection gcnControl;
extern db::Connection gdbControl;

// Copies of the settings the rest of the system reads.
extern QString gstrDBVersion;
extern QString gstrWebSite1;
extern QString gstrWebName1;
extern QString gstrWebSite2;  // also the update host's base address
extern QString gstrWebName2;
extern QString gstrTechSupportEmail;

// The data database's connection as settled at start-up.
extern std::int32_t glngProviderID;  // ProviderID code; -1 none
extern QString gstrConnectionString;
extern QString gstrDataDir;  // file path of a local database, or the database name on a server

// Opens the control database, reads the settings row and settles the data connection string; 0 when done.
// Any failure it does not skip ends the program through the fatal-error report.
QVariant OpenControlDatabase();
void LoadINIFileArrays();
// Direction 0 scrambles, 1 unscrambles, any other returns the text unchanged; tables 0, 1 and 3.
QString ScrambleText(const QString& text, std::int16_t direction, std::int16_t table);
bool IntToBoolean(std::int16_t value);
// Writes one group of gINI back into the settings row in the form it was read; 0 when done. A settings file
// that cannot be written now (read-only, full, held by another program) returns 1 with the group unsaved: the
// first such failure of a run is told, later ones are logged (a start stores several groups).
std::int16_t rtnSaveINIData(std::int16_t group, std::int16_t item);
// A setting the user changes by a command of his own: its next failed save is told, even after one of the run.
void TellNextSettingsSaveFailure();
