// The two conversions over the platform's code-page calls.
#include "text_convert.h"

#include <climits>

#include "larkwire.h"
#include "win/CodePage.h"

namespace larkwire {

// The two unnamed parameters are ignored, so a caller's outCount is left untouched.
int QelWideToAnsi(char* dst, int room, const char16_t* src, int srcCount, int, int*) {
    win::SetLastError(0);
    const int needed = win::WideCharToMultiByte(win::kCodePageAnsi, 0, src, srcCount, nullptr, 0);
    // A measuring call that fails gives 0 and passes this test; the converting call below then
    // reports the error code.
    if (needed > room) return QEL_ERR_BUFFER;
    if (win::WideCharToMultiByte(win::kCodePageAnsi, 0, src, srcCount, dst, room) == 0) {
        return static_cast<int>(win::GetLastError());
    }
    return QEL_SUCCESS;
}

int QelBytesToWide(unsigned codePage, char16_t* dst, int room, const char* src, int srcCount,
                   int* outCount) {
    win::SetLastError(0);
    const int needed = win::MultiByteToWideChar(codePage, 0, src, srcCount, nullptr, 0);
    if (needed > room) return QEL_ERR_BUFFER;
    const int written = win::MultiByteToWideChar(codePage, 0, src, srcCount, dst, room);
    if (written == 0) return static_cast<int>(win::GetLastError());
    // Written on success only: after an error the caller's count keeps its old value.
    if (outCount != nullptr) *outCount = written;
    return QEL_SUCCESS;
}

int QelAnsiToWide(char16_t* dst, int room, const char* src, int srcCount, int, int* outCount) {
    return QelBytesToWide(win::kCodePageAnsi, dst, room, src, srcCount, outCount);
}

// The limit is tested before the unit is read, so text without a terminating zero is read no
// further: with limit 64, 64 such units answer 64.
int QelWideLength(const char16_t* text, int limit) {
    int count = 0;
    while (count < limit && text[count] != 0) ++count;
    return count;
}

}  // namespace larkwire
