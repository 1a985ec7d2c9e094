// Conversions between the system code page and UTF-16 for the W functions.
//
// Both answer 0, QEL_ERR_BUFFER when the converted form needs more than room, or the system's
// error code (87 for a zero srcCount). No terminating zero is written: callers pass a zeroed
// buffer and keep room for it.
#pragma once

#include <climits>

namespace larkwire {

// room in bytes, srcCount in UTF-16 units.
int QelWideToAnsi(char* dst, int room, const char16_t* src, int srcCount, int reserved,
                  int* outCount);

// room in UTF-16 units, srcCount in bytes; *outCount receives the units written.
int QelAnsiToWide(char16_t* dst, int room, const char* src, int srcCount, int reserved,
                  int* outCount);

// As QelAnsiToWide, from the given code page.
int QelBytesToWide(unsigned codePage, char16_t* dst, int room, const char* src, int srcCount,
                   int* outCount);

// The UTF-16 units of text before its terminating zero, counted up to limit at most.
int QelWideLength(const char16_t* text, int limit = INT_MAX);

}  // namespace larkwire
