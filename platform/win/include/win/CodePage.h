// Conversion between the system code page and UTF-16, with the Windows calls' contract.
//
// The system code page is the ANSI code page on Windows; elsewhere the locale's codeset (UTF-8
// for the C and POSIX locales). Test hook: the environment variable BRAMBLEWAY_CODEPAGE names
// another codeset by its iconv name (for example "GBK"); it is read at every call, so a test may
// set it per case.
#pragma once

#include <cstdint>
#include <string>

#include "win/Errors.h"

namespace win {

// The code pages callers name: the values of the Windows CP_ACP and CP_UTF8.
enum : unsigned {
    kCodePageAnsi = 0,
    kCodePageUtf8 = 65001,
};

// The Windows number of the system code page: 936 for GBK/CP936, 65001 for UTF-8, 1252 for
// CP1252, ...; 0 for a codeset without a Windows number.
unsigned GetACP();

// The name of the system code page: its iconv name, or on Windows "CP" and its number.
std::string SystemCodesetName();

// As the Windows calls (flags 0): srcCount -1 means up to and including the terminating zero;
// srcCount 0 fails with kErrorInvalidParameter; dstRoom 0 answers the size needed; a result
// larger than dstRoom fails with kErrorInsufficientBuffer. Failure answers 0 and sets the
// last error. Bytes that are invalid in the code page become U+FFFD, UTF-16 units that the code
// page cannot hold (lone surrogates among them) become '?'. No terminating zero is added
// beyond what srcCount includes.
int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcCount,
                        char16_t* dst, int dstRoom);
int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcCount,
                        char* dst, int dstRoom);

// Whole-text helpers over the two calls above.
std::u16string AnsiToUtf16(const std::string& text);
std::string Utf16ToAnsi(const std::u16string& text);

}  // namespace win
