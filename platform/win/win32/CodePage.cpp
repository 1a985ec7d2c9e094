// Code-page conversion: the Windows calls themselves, on the ANSI code page unless the test hook
// names another.
#include "win/CodePage.h"

#include <windows.h>

#include "CodePageNames.h"

namespace win {
namespace {

// The code page that kCodePageAnsi stands for in this call.
UINT Resolved(unsigned codePage) {
    if (codePage != kCodePageAnsi) return codePage;
    // The hook is asked on each call, and a 0 from CodePageOfName falls back to CP_ACP, the
    // system's own page.
    const unsigned hooked = detail::CodePageOfName(detail::CodePageHook());
    return hooked != 0 ? hooked : CP_ACP;
}

// A count below -1 fails, as the Windows calls document it (some implementations take it as -1).
int InvalidParameter() {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace

// Gives the real number, where Resolved may pass on the alias CP_ACP. The leading :: reaches the
// Windows call; without it the function would call itself.
unsigned GetACP() {
    const unsigned hooked = detail::CodePageOfName(detail::CodePageHook());
    return hooked != 0 ? hooked : ::GetACP();
}

// A hook's name is returned as written, even one that CodePageOfName maps to 0. Without a hook,
// page 1252 gives "CP1252".
std::string SystemCodesetName() {
    if (std::string hook = detail::CodePageHook(); !hook.empty()) return hook;
    return "CP" + std::to_string(::GetACP());
}

int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcCount,
                        char16_t* dst, int dstRoom) {
    // -1 itself passes: it marks a zero-terminated source, whose terminator is then converted and
    // counted too.
    if (srcCount < -1) return InvalidParameter();
    return ::MultiByteToWideChar(Resolved(codePage), flags, src, srcCount,
                                 reinterpret_cast<LPWSTR>(dst), dstRoom);
}

int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcCount,
                        char* dst, int dstRoom) {
    if (srcCount < -1) return InvalidParameter();
    // The two null arguments leave the replacement character to the system and ask for no report
    // of its use. Windows requires both to be null for UTF-8.
    return ::WideCharToMultiByte(Resolved(codePage), flags, reinterpret_cast<LPCWCH>(src), srcCount,
                                 dst, dstRoom, nullptr, nullptr);
}

std::u16string AnsiToUtf16(const std::string& text) {
    // The Windows calls count in int, so a text longer than INT_MAX is not converted and gives an
    // empty string.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int count = static_cast<int>(text.size());
    // With no room given, the call only measures. The explicit count lets zeros inside the text
    // through and adds no terminator; a result of 0 skips the second call.
    const int units = MultiByteToWideChar(kCodePageAnsi, 0, text.data(), count, nullptr, 0);
    std::u16string result(static_cast<size_t>(units), u'\0');
    if (units > 0) MultiByteToWideChar(kCodePageAnsi, 0, text.data(), count, result.data(), units);
    return result;
}

std::string Utf16ToAnsi(const std::u16string& text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int count = static_cast<int>(text.size());
    // Bytes can outnumber units, so they are measured first: u"é" takes one byte in page 1252 but
    // two in UTF-8.
    const int bytes = WideCharToMultiByte(kCodePageAnsi, 0, text.data(), count, nullptr, 0);
    std::string result(static_cast<size_t>(bytes), '\0');
    if (bytes > 0) WideCharToMultiByte(kCodePageAnsi, 0, text.data(), count, result.data(), bytes);
    return result;
}

}  // namespace win
