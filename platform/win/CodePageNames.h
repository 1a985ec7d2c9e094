// The code pages known by name: Windows numbers beside their iconv names and aliases. The test
// hook BRAMBLEWAY_CODEPAGE names a code page this way on every platform.
#pragma once

#include <string>

namespace win::detail {

// Upper-case, without '-', '_' and '.', so that "gb-2312" and "GB2312" compare equal.
std::string NormalizedCodesetName(const std::string& name);

// The Windows number of a codeset name ("GBK" 936, "UTF-8" 65001, "CP1252" or "windows-1252"
// 1252, ...); 0 for a name without a Windows number.
unsigned CodePageOfName(const std::string& name);

// The iconv name that converts a Windows code page; nullptr for a number this table lacks.
const char* IconvNameOfCodePage(unsigned codePage);

// The hook's codeset name, or the empty text when BRAMBLEWAY_CODEPAGE is not set. Read at every
// call, so that a test may set it per case.
std::string CodePageHook();

}  // namespace win::detail
