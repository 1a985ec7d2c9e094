// The library's own error texts, and the texts it gives for Windows error codes.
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

// The English text (with the line end the system's texts carry) of a Windows error code that
// this library can produce; nullptr for others.
const char* QelSystemMessage(uint32_t code);

}  // namespace larkwire
