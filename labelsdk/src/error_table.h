// The library's own error texts.
#pragma once

#include <cstdint>
#include <span>

namespace larkwire {

struct QelErrorEntry {
    int32_t code;
    const char* english;  // UTF-8
    const char* chinese;  // UTF-8
};

// The 55 codes with texts of their own.
std::span<const QelErrorEntry> QelErrorTable();

// The row of code, or the row for every other code.
const QelErrorEntry& QelErrorRow(int32_t code);

}  // namespace larkwire
