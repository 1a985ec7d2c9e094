// The Windows error codes this layer reports, and the calling thread's last error.
// The codes carry the values of the Windows ERROR_ constants under names of their own, so that a
// file may include both this header and <windows.h>.
#pragma once

#include <cstdint>
#include <string>

namespace win {

enum : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorNotEnoughMemory = 8,
    kErrorWriteProtect = 19,
    kErrorGenFailure = 31,
    kErrorSharingViolation = 32,
    kErrorHandleDiskFull = 39,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorAlreadyExists = 183,
    kErrorFilenameExcedRange = 206,
    kErrorMrMidNotFound = 317,
    kErrorNoUnicodeTranslation = 1113,
    kErrorResourceLangNotFound = 1815,
};

// The calling thread's last error, as the Windows calls keep it.
uint32_t GetLastError();
void SetLastError(uint32_t code);

// The system's text for a Windows error code, as FormatMessageW gives it with
// FORMAT_MESSAGE_FROM_SYSTEM and FORMAT_MESSAGE_IGNORE_INSERTS: the text ends in CR LF. languageId
// 0 lets the system choose; 0x400 is the user's default language. Answers the units written
// without the terminating zero, which is written too; 0 with the last error set when the system
// has no text for the code (kErrorMrMidNotFound), none in that language
// (kErrorResourceLangNotFound), or the text and its zero do not fit in room units
// (kErrorInsufficientBuffer).
uint32_t FormatMessageW(uint32_t code, uint32_t languageId, char16_t* buffer, uint32_t room);

// The system's text for a Windows error code in the user's language, without the line end, as the
// toolkit's error messages show it.
std::u16string SysErrorMessage(uint32_t code);

}  // namespace win
