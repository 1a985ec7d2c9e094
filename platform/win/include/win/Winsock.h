// IPv4 text parsing with the rules of the Windows call (dotted parts, octal and hexadecimal).
#pragma once

#include <cstdint>

namespace win {

constexpr uint32_t kInAddrNone = 0xFFFFFFFFu;

// The address in network byte order, or kInAddrNone for a text that is not an address.
uint32_t inet_addr(const char* text);

}  // namespace win
