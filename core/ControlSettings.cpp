#include "core/ControlSettings.h"

#include "platform/db/Connection.h"

std::array<QString, INIKeyCount> gstrINIKey;
std::array<std::int16_t, INIKeyCount> gintINIKeyType{};

INIRecord gINI;
bool gblnINIFileMode = false;
QString gstrControlDBFile;
// One connection serves both roles: gdbControl is a second handle on the connection of gcnControl.
db::Connection gcnControl;
db::Connection gdbControl;

QString gstrDBVersion;
QString gstrWebSite1;
QString gstrWebName1;
QString gstrWebSite2;
QString gstrWebName2;
QString gstrTechSupportEmail;

std::int32_t glngProviderID = -1;
QString gstrConnectionString;
QString gstrDataDir;
