#pragma once
// What the application core offers the rest of the system: the program-wide identity state and the start-up.
#include <QString>

#include "core/settings.h"

// Identity and folders, set once at start-up.
extern QString gstrAppDir;   // program folder, "/"-terminated
extern QString gstrExeName;  // program name
extern QString gstrTitle;    // program title
extern QString gstrVersion;  // "1.00.0000"

// Message globals.
extern QString gstrMsgTitle;
extern QString gstrMsgText;
extern short gintReturn;

// The program's entry procedure; returns when the program is driven by window events.
void Main();
