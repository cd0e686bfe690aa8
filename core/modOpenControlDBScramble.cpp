// The fixed substitution that hides the settings row's values from casual reading, and the flag
// normalisation the settings use. The substitution is no protection: secrets never go through it.
#include "core/ControlSettings.h"

namespace {

constexpr char16_t FirstCode = 35;  // '#': codes below (space, '!', '"') and above '~' have no substitute
constexpr char16_t LastCode = 126;

// One substitute for each code from 35 to 126 in ascending order; each alphabet is a permutation of the
// same 92 characters, none its own substitute, so unscrambling is exact and every such character changes.
// Changing an alphabet makes every stored settings row unreadable.
constexpr const char* Alphabets[] = {
    R"(15O~FRZ^Tc[2H]=rgDnKW%x_Pvu6j{\wX)@q|p>o8B$Q:;4ShY#iLfEz7-,d+MIkGt*Ve9.l/N'UasA<JCb`&}(m?3y0)",
    R"(lzaSU,4C@8:ryW3Tu2;o}'c+9pPM&VB(?tNQv0{]E^ZnHILsGJ#`w\|[d-~ebARX7>j/FgOf1$x6ki=5_m)<%YhK*.qD)",
    R"(%&S3?fe}dM+tT=zkW.*$8o>ZN)wg#ax^BFl\j:Kib-<h/`DPCGI6r~VOpcU(AR{vmE7@X2HJ5,u]Qs|q[4nY1_';0L9y)",
};

const char* alphabetOf(std::int16_t table)
{
    switch (table) {
    case 0: return Alphabets[0];
    case 1: return Alphabets[1];
    case 3: return Alphabets[2];
    default: return nullptr;
    }
}

} // namespace

QString ScrambleText(const QString& text, std::int16_t direction, std::int16_t table)
{
    if (direction != 0 && direction != 1)
        return text;
    const char* alphabet = alphabetOf(table);
    if (!alphabet)
        return text;
    QString result = text;
    for (QChar& ch : result) {
        const char16_t code = ch.unicode();
        if (direction == 0) {
            if (code >= FirstCode && code <= LastCode)
                ch = QChar(char16_t(alphabet[code - FirstCode]));
        } else {
            for (char16_t c = FirstCode; c <= LastCode; ++c) {
                if (char16_t(alphabet[c - FirstCode]) == code) {
                    ch = QChar(c);
                    break;
                }
            }
        }
    }
    return result;
}

bool IntToBoolean(std::int16_t value)
{
    return value != 0;
}
