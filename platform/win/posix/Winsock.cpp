#include "win/Winsock.h"

#include <arpa/inet.h>

namespace win {

// The C library's parser follows the same rules as the Windows one.
uint32_t inet_addr(const char* text) {
    if (text == nullptr) return kInAddrNone;
    return ::inet_addr(text);
}

}  // namespace win
