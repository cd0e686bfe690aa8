#pragma once
// The fuzz input as the texts a target needs: UTF-8 (invalid bytes become replacement characters), split at
// the first NUL byte into two texts where a target takes two (a value and its pattern).
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace fuzz {

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline std::pair<QString, QString> twoTexts(const uint8_t* data, size_t size)
{
    size_t cut = 0;
    while (cut < size && data[cut] != 0) ++cut;
    return {text(data, cut), cut < size ? text(data + cut + 1, size - cut - 1) : QString()};
}

} // namespace fuzz

// Each target defines this: libFuzzer's entry, called by the replay driver too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
