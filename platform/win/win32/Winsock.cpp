// IPv4 text parsing: the Winsock call itself.
#include "win/Winsock.h"

#include <winsock2.h>

namespace win {

uint32_t inet_addr(const char* text) {
    if (text == nullptr) return kInAddrNone;
    return ::inet_addr(text);
}

}  // namespace win
