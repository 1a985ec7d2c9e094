// The two error-text exports: the library's table for codes of 0 and below, the platform's
// message texts for Windows codes above 0.
#include "error_text.h"

#include <algorithm>
#include <cstring>

#include "error_table.h"
#include "export.h"
#include "text_convert.h"
#include "win/CodePage.h"
#include "win/Language.h"

namespace larkwire {
namespace {

// Longer than every table text.
constexpr int kTextUnits = 255;

// What the system answers for a code it has no text for.
constexpr int kErrorMessageNotFound = 317;
constexpr int kErrorInsufficientBuffer = 122;

// The user's default language: the platform layer keeps one default language for system and
// user alike (the locale's), so its system call serves.
int ChosenLanguage(int code, int language) {
    if (language != 0 || code > 0) return language;
    return win::GetSystemDefaultLangID() & 0x3FF;
}

const char* TableText(int code, int language) {
    const QelErrorEntry& row = QelErrorRow(code);
    return language == QEL_LANGUAGE_CHINESE ? row.chinese : row.english;
}

// The table text in UTF-16 into dst (room units, no terminator written); *count the units.
int TableTextWide(int code, int language, char16_t* dst, int room, int* count) {
    const char* text = TableText(code, language);
    return QelBytesToWide(win::kCodePageUtf8, dst, room, text, static_cast<int>(std::strlen(text)),
                          count);
}

int SystemMessageA(int code, char* dst, int room) {
    const char* text = QelSystemMessage(static_cast<uint32_t>(code));
    if (text == nullptr) return kErrorMessageNotFound;
    return QelCopyText(dst, room, text) == 0 ? 0 : kErrorInsufficientBuffer;
}

int SystemMessageW(int code, char16_t* dst, int room) {
    const char* text = QelSystemMessage(static_cast<uint32_t>(code));
    if (text == nullptr) return kErrorMessageNotFound;
    const int length = static_cast<int>(std::strlen(text));
    if (length + 1 > room) return kErrorInsufficientBuffer;
    std::copy(text, text + length, dst);
    return 0;
}

bool ValidRange(const void* buffer, int offset, int size) {
    return buffer != nullptr && offset >= 0 && offset <= size;
}

}  // namespace

int QelCopyText(char* dst, int room, const char* text) {
    const size_t length = std::strlen(text);
    if (room < 0 || static_cast<size_t>(room) < length + 1) return QEL_ERR_BUFFER;
    std::memcpy(dst, text, length + 1);
    return QEL_SUCCESS;
}

int QelGetErrorText(int code, char* dst, int room, int language, int* outLength) {
    char16_t wide[kTextUnits] = {};
    int units = 0;
    if (const int r = TableTextWide(code, language, wide, kTextUnits, &units); r != 0) return r;
    char text[kTextUnits * 4 + 1] = {};
    win::SetLastError(0);
    if (win::WideCharToMultiByte(win::kCodePageAnsi, 0, wide, units, text, sizeof text - 1) == 0) {
        return static_cast<int>(win::GetLastError());
    }
    *outLength = static_cast<int>(std::strlen(text));
    return QelCopyText(dst, room, text);
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelFormatErrorA(int code, int language, char* buffer, int offset, int size) {
    if (!ValidRange(buffer, offset, size)) return QEL_ERR_PARAM;
    const int room = size - offset;
    char* out = buffer + offset;
    std::memset(out, 0, static_cast<size_t>(room));
    language = ChosenLanguage(code, language);
    if (code > 0) return SystemMessageA(code, out, room);
    int length = 0;
    return QelGetErrorText(code, out, room, language, &length);
}

LARKWIRE_API int QelFormatErrorW(int code, int language, QelWChar* buffer, int offset, int size) {
    if (!ValidRange(buffer, offset, size)) return QEL_ERR_PARAM;
    const int room = static_cast<int>(static_cast<unsigned>(size - offset) / 2);
    // offset counts bytes and may be odd: the text is built aside and copied as bytes.
    char* out = reinterpret_cast<char*>(buffer) + offset;
    std::memset(out, 0, static_cast<size_t>(room) * 2);
    language = ChosenLanguage(code, language);
    char16_t text[kTextUnits + 1] = {};
    int result = 0;
    int units = 0;
    if (code > 0) {
        result = SystemMessageW(code, text, std::min(room, kTextUnits + 1));
        units = static_cast<int>(std::char_traits<char16_t>::length(text));
    } else {
        // The last unit of the caller's room stays the terminating zero.
        result = TableTextWide(code, language, text, std::min(room - 1, kTextUnits), &units);
    }
    if (result == 0) std::memcpy(out, text, static_cast<size_t>(units) * 2);
    return result;
}
