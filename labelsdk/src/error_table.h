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

// What the system answers when its message table lacks the language asked for.
constexpr uint32_t QEL_ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// The texts of a Windows error code in the languages of the system's message table, without
// the line end that the system puts after each (UTF-8).
struct QelSystemMessageEntry {
    uint32_t code;
    const char* english;
    const char* simplifiedChinese;
    const char* traditionalChinese;
};

// The texts of a Windows error code that this library can produce; nullptr for others.
const QelSystemMessageEntry* QelSystemMessage(uint32_t code);

}  // namespace larkwire
