// The last error of each thread, and the English texts of the Windows codes that this layer and
// its users produce, standing in for the system's message table.
#include "win/Errors.h"

#include <algorithm>
#include <string_view>

namespace win {
namespace {

// Keeps one error code per thread and turns Windows codes into English text by lookup in a fixed
// table. A lookup passes three checks in turn: the code has a row, the language is served, and the
// buffer has room. The first check that fails stores its own code through SetLastError and answers
// 0, replacing whatever the thread had stored. A successful lookup leaves the stored code alone.
thread_local uint32_t lastError = kErrorSuccess;

struct SystemText {
    uint32_t code;
    std::u16string_view text;
};

// The search is linear and takes the first match, so row order is free but a second row for a code
// would never be found. Each text carries its own CR LF, since nothing adds one later.
constexpr SystemText kSystemTexts[] = {
    {0, u"The operation completed successfully.\r\n"},
    {1, u"Incorrect function.\r\n"},
    {2, u"The system cannot find the file specified.\r\n"},
    {3, u"The system cannot find the path specified.\r\n"},
    {4, u"The system cannot open the file.\r\n"},
    {5, u"Access is denied.\r\n"},
    {6, u"The handle is invalid.\r\n"},
    {8, u"Not enough memory resources are available to process this command.\r\n"},
    {13, u"The data is invalid.\r\n"},
    {14, u"Not enough memory resources are available to complete this operation.\r\n"},
    {19, u"The media is write protected.\r\n"},
    {21, u"The device is not ready.\r\n"},
    {29, u"The system cannot write to the specified device.\r\n"},
    {30, u"The system cannot read from the specified device.\r\n"},
    {31, u"A device attached to the system is not functioning.\r\n"},
    {32, u"The process cannot access the file because it is being used by another process.\r\n"},
    {38, u"Reached the end of the file.\r\n"},
    {39, u"The disk is full.\r\n"},
    {50, u"The request is not supported.\r\n"},
    {80, u"The file exists.\r\n"},
    {87, u"The parameter is incorrect.\r\n"},
    {112, u"There is not enough space on the disk.\r\n"},
    {122, u"The data area passed to a system call is too small.\r\n"},
    {123, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {183, u"Cannot create a file when that file already exists.\r\n"},
    {206, u"The filename or extension is too long.\r\n"},
    {267, u"The directory name is invalid.\r\n"},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1460, u"This operation returned because the timeout period expired.\r\n"},
    {1815, u"The specified resource language ID cannot be found in the image file.\r\n"},
};

// The table is English: the neutral identifiers (the system's or the user's default language)
// and every English sublanguage find it.
bool HasLanguage(uint32_t languageId) {
    // The low ten bits are the primary language: 0x409 and 0x809 both give 0x09 and pass, 0x400
    // gives 0 and passes, 0x407 gives 0x07 and is refused.
    const uint32_t primary = languageId & 0x3FF;
    return languageId <= 0xFFFF && (primary == 0x00 || primary == 0x09);
}

}  // namespace

uint32_t GetLastError() {
    return lastError;
}

void SetLastError(uint32_t code) {
    lastError = code;
}

uint32_t FormatMessageW(uint32_t code, uint32_t languageId, char16_t* buffer, uint32_t room) {
    const auto* found = std::find_if(std::begin(kSystemTexts), std::end(kSystemTexts),
                                     [code](const SystemText& row) { return row.code == code; });
    // Tested before the language, so an unknown code reports kErrorMrMidNotFound whatever
    // languageId is.
    if (found == std::end(kSystemTexts)) {
        SetLastError(kErrorMrMidNotFound);
        return 0;
    }
    if (!HasLanguage(languageId)) {
        SetLastError(kErrorResourceLangNotFound);
        return 0;
    }
    const std::u16string_view text = found->text;
    // Code 5 has 19 units with its CR LF, so room must be at least 20. On refusal the buffer stays
    // untouched.
    if (buffer == nullptr || room < text.size() + 1) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    // The view's size leaves out the literal's zero, so it is written separately.
    buffer[text.size()] = u'\0';
    return static_cast<uint32_t>(text.size());
}

}  // namespace win
