// The system's message text for a Windows error code (a code above 0).
#pragma once

#include <string>

namespace larkwire {

// The text of code in the language that the message call's identifier, (language AND 0xFFFF)
// OR 0x400, names, with the line end the system puts after every message. 0, or the code the
// system answers: no texts in that language, or no text for that code.
int QelSystemMessageText(int code, int language, std::u16string& text);

}  // namespace larkwire
