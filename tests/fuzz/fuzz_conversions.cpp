// The run time's conversions on any text: each answers or raises its error (type mismatch, overflow), never
// anything else. Whole numbers from the input drive DateSerial to its extremes.
#include "FuzzInput.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"

#include <cstring>

namespace {

template <typename F>
void quietly(F&& f)
{
    try {
        f();
    } catch (const vb::VBError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024) return 0;
    const QString text = fuzz::text(data, size);
    const QVariant v(text);
    quietly([&] { (void)vb::IsNumeric(v); });
    quietly([&] { (void)vb::IsDate(v); });
    quietly([&] { (void)vb::Val(text); });
    quietly([&] { (void)vb::CInt(v); });
    quietly([&] { (void)vb::CLng(v); });
    quietly([&] { (void)vb::CCur(v); });
    quietly([&] { (void)vb::CSng(v); });
    quietly([&] { (void)vb::CDbl(v); });
    quietly([&] { (void)vb::CDate(v); });
    quietly([&] { (void)vb::CStr(vb::Val(text)); });
    if (size >= 12) {
        int parts[3];
        std::memcpy(parts, data, sizeof parts);
        quietly([&] { (void)vb::DateSerial(parts[0], parts[1], parts[2]); });
        double serial = 0;
        std::memcpy(&serial, data, sizeof serial);
        quietly([&] { (void)vb::SerialToDate(serial); });
    }
    return 0;
}
