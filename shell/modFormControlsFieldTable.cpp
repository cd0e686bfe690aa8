// The program-wide field table: the field rules of the window that loaded its rows last.
#include "shell/modFormControls.h"

std::array<QString, FieldTableSize + 1> gstrFieldNames;
std::array<std::int16_t, FieldTableSize + 1> gintFieldDisableOn{};
std::array<std::int16_t, FieldTableSize + 1> gintFieldTabNumber{};
std::int16_t gintFieldCount = 0;
QString gstrFieldTableWindow;
