// The two error-text exports: the library's table for codes of 0 and below, the platform's
// message texts for Windows codes above 0.
#include "error_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "boundary.h"
#include "error_table.h"
#include "export.h"
#include "system_message.h"
#include "text_convert.h"
#include "win/CodePage.h"
#include "win/Language.h"

namespace larkwire {
namespace {

// Longer than every table and message text.
constexpr int kTextUnits = 255;
constexpr int kAnsiRoom = kTextUnits * 4 + 1;

// What the system answers for too little room.
constexpr int kErrorInsufficientBuffer = 122;

// The user's default language: the platform layer keeps one default language for system and
// user alike (the locale's), so its system call serves.
int UserLanguage() {
    return win::GetSystemDefaultLangID();
}

int ChosenLanguage(int code, int language) {
    if (language != 0 || code > 0) return language;
    return UserLanguage() & 0x3FF;
}

const char* TableText(int code, int language) {
    const QelErrorEntry& row = QelErrorRow(code);
    return language == QEL_LANGUAGE_CHINESE ? row.chinese : row.english;
}

// A UTF-8 text in UTF-16 into dst (room units, no terminator written); *count the units.
int Utf8ToWide(const char* text, char16_t* dst, int room, int* count) {
    return QelBytesToWide(win::kCodePageUtf8, dst, room, text, static_cast<int>(std::strlen(text)),
                          count);
}

// A UTF-8 text in the system code page, terminated, into text.
int Utf8ToAnsi(const char* utf8, char (&text)[kAnsiRoom]) {
    char16_t wide[kTextUnits] = {};
    int units = 0;
    if (const int r = Utf8ToWide(utf8, wide, kTextUnits, &units); r != 0) return r;
    win::SetLastError(0);
    if (win::WideCharToMultiByte(win::kCodePageAnsi, 0, wide, units, text, kAnsiRoom - 1) == 0) {
        return static_cast<int>(win::GetLastError());
    }
    return 0;
}

// The system's text in the system code page, with its terminating zero, into room bytes.
int SystemMessageA(int code, int language, char* dst, int room) {
    std::u16string message;
    if (const int r = QelSystemMessageText(code, language, message); r != 0) return r;
    const std::string text = win::Utf16ToAnsi(message);
    return QelCopyText(dst, room, text.c_str()) == 0 ? 0 : kErrorInsufficientBuffer;
}

// The system's text; it and its terminating zero must fit in room units.
int SystemMessageW(int code, int language, int room, std::u16string& text) {
    if (const int r = QelSystemMessageText(code, language, text); r != 0) return r;
    return text.size() < static_cast<size_t>(room) ? 0 : kErrorInsufficientBuffer;
}

// The table text in UTF-16, at most room units.
int TableTextW(int code, int language, int room, std::u16string& text) {
    char16_t wide[kTextUnits] = {};
    int units = 0;
    const int r = Utf8ToWide(TableText(code, language), wide, std::min(room, kTextUnits), &units);
    if (r == 0) text.assign(wide, static_cast<size_t>(units));
    return r;
}

bool ValidRange(const void* buffer, int offset, int size) {
    return buffer != nullptr && offset >= 0 && offset <= size;
}

int FormatErrorA(int code, int language, char* buffer, int offset, int size) {
    if (!ValidRange(buffer, offset, size)) return QEL_ERR_PARAM;
    const int room = size - offset;
    char* out = buffer + offset;
    std::memset(out, 0, static_cast<size_t>(room));
    language = ChosenLanguage(code, language);
    if (code > 0) return SystemMessageA(code, language, out, room);
    int length = 0;
    return QelGetErrorText(code, out, room, language, &length);
}

int FormatErrorW(int code, int language, QelWChar* buffer, int offset, int size) {
    if (!ValidRange(buffer, offset, size)) return QEL_ERR_PARAM;
    const int room = static_cast<int>(static_cast<unsigned>(size - offset) / 2);
    // offset counts bytes and may be odd: the text is built aside and copied as bytes.
    char* out = reinterpret_cast<char*>(buffer) + offset;
    std::memset(out, 0, static_cast<size_t>(room) * 2);
    language = ChosenLanguage(code, language);
    // The last unit of the caller's room stays the terminating zero.
    std::u16string text;
    const int result = code > 0 ? SystemMessageW(code, language, room, text)
                                : TableTextW(code, language, room - 1, text);
    if (result == 0) std::memcpy(out, text.data(), text.size() * 2);
    return result;
}

}  // namespace

int QelCopyText(char* dst, int room, const char* text) {
    const size_t length = std::strlen(text);
    if (room < 0 || static_cast<size_t>(room) < length + 1) return QEL_ERR_BUFFER;
    std::memcpy(dst, text, length + 1);
    return QEL_SUCCESS;
}

int QelGetErrorText(int code, char* dst, int room, int language, int* outLength) {
    char text[kAnsiRoom] = {};
    if (const int r = Utf8ToAnsi(TableText(code, language), text); r != 0) return r;
    *outLength = static_cast<int>(std::strlen(text));
    return QelCopyText(dst, room, text);
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelFormatErrorA(int code, int language, char* buffer, int offset, int size) {
    return QelGuard([&] { return FormatErrorA(code, language, buffer, offset, size); });
}

LARKWIRE_API int QelFormatErrorW(int code, int language, QelWChar* buffer, int offset, int size) {
    return QelGuard([&] { return FormatErrorW(code, language, buffer, offset, size); });
}
