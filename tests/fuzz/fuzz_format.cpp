// Format with any pattern, on a number, money, a date and a text: it returns a text or raises the run
// time's error, and never crashes or hangs.
#include "FuzzInput.h"

#include "platform/vb/Currency.h"
#include "platform/vb/Format.h"
#include "platform/vb/VBError.h"

#include <QDateTime>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024) return 0;
    const auto [pattern, value] = fuzz::twoTexts(data, size);
    const QVariant values[] = {QVariant(1234.5678), QVariant(-0.005), QVariant(0), QVariant(1e300),
                               QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(value),
                               QVariant::fromValue(vb::Currency::fromTicks(-9223372036854775807LL)),
                               QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59))), QVariant()};
    for (const QVariant& v : values) {
        try {
            (void)vb::Format(v, pattern);
        } catch (const vb::VBError&) {
        }
    }
    return 0;
}
