#pragma once
// The keys of the settings row: column position, name, type code, how INI reads it and the member of gINI
// it fills. Shared by the reading and the writing of the row.
#include "core/ControlSettings.h"

#include <QVariant>
#include <variant>

namespace ini_keys {

enum TypeCode : std::int16_t { Boolean = 1, Integer = 3, Date = 8, Text = 10 };

using Member = std::variant<QString INIRecord::*, std::int16_t INIRecord::*, bool INIRecord::*, QDateTime INIRecord::*>;

struct Key {
    int position;
    const char* name;
    TypeCode type;
    bool readOnlyWhenNotEmpty;  // in INI an empty stored text is skipped rather than converted
    Member member;
};

// In position order.
inline const Key Keys[] = {
    {3, "Version", Text, false, &INIRecord::Version},
    {6, "ProviderIndex", Integer, true, &INIRecord::ProviderIndex},
    {7, "dbConnect", Text, true, &INIRecord::dbConnect},
    {8, "Opt0", Boolean, false, &INIRecord::Opt0},
    {11, "Opt3", Boolean, false, &INIRecord::Opt3},
    {13, "Website", Text, true, &INIRecord::Website},
    {14, "WebName", Text, true, &INIRecord::WebName},
    {15, "TechSupportEmail", Text, true, &INIRecord::TechSupportEmail},
    {16, "MDACVersion", Text, true, &INIRecord::MDACVersion},
    {17, "Interval", Integer, false, &INIRecord::Interval},
    {18, "LastDate", Date, true, &INIRecord::LastDate},
    {22, "UOpt1", Boolean, false, &INIRecord::UOpt1},
    {23, "UOpt2", Boolean, false, &INIRecord::UOpt2},
    {24, "UOpt3", Boolean, false, &INIRecord::UOpt3},
    {25, "UField0", Text, false, &INIRecord::UField0},
    {26, "UField1", Text, false, &INIRecord::UField1},
    {27, "UField2", Text, false, &INIRecord::UField2},
    {28, "UField3", Text, false, &INIRecord::UField3},
    {31, "ProductWebPage", Text, false, &INIRecord::ProductWebPage},
    {32, "WebSite2", Text, false, &INIRecord::WebSite2},
    {33, "WebName2", Text, false, &INIRecord::WebName2},
};

// INIFile may lack the columns from UOpt1 on; the keys before it must be there.
constexpr int FirstOptionalPosition = 22;

const Key& keyAt(int position);  // the key at a listed position

// The member's value: QString, int (for 16-bit integers), bool or QDateTime.
QVariant memberValue(const INIRecord& record, const Key& key);
// Converts a stored value to the member's type and sets the member. Errors: 13 for a value of the wrong
// kind, 6 for an integer out of range, 94 for Null.
void setMember(INIRecord& record, const Key& key, const QVariant& value);
// The text INI stores for the member before scrambling: "-1"/"0", decimal digits, short date (and time).
QString storedText(const INIRecord& record, const Key& key);

} // namespace ini_keys
