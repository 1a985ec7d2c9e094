// Error codes to texts.
#pragma once

namespace larkwire {

// The primary language identifier that chooses the Chinese texts.
constexpr int QEL_LANGUAGE_CHINESE = 4;

// Copies the table text of code (Chinese for language 4, else English), in the system code
// page and with its terminating zero, into dst. 0, QEL_ERR_BUFFER when it does not fit in room
// bytes (nothing copied), or the system's code when the code page cannot take the text.
// *outLength receives the text's length in bytes.
int QelGetErrorText(int code, char* dst, int room, int language, int* outLength);

// The copy step: QEL_ERR_BUFFER when room is less than the text's length plus one.
int QelCopyText(char* dst, int room, const char* text);

}  // namespace larkwire
