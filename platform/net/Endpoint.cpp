/*
 * Reads each text from left to right with one cursor, `pos`, which the helpers move past what they
 * accept. The helpers are templates, so the narrow and the UTF-16 overload keep the same rules. A
 * helper that fails may leave the cursor part way, so its callers give up at the first failure. A
 * text counts only when the cursor ends exactly at its end.
 */
#include "net/Endpoint.h"

namespace net {
namespace {

// Reads a decimal number of 1..maxDigits digits without a leading zero (but "0" itself) and
// at most `limit`; advances `pos` past it.
template <typename Char>
std::optional<uint32_t> ReadNumber(std::basic_string_view<Char> text, std::size_t& pos,
                                   std::size_t maxDigits, uint32_t limit) {
    const std::size_t start = pos;
    uint32_t value = 0;
    // The digit cap also keeps `value` from overflowing, as five digits reach 99999 at most. With
    // a cap of 3, "1234" stops at 123, and the caller then fails on the 4 left over.
    while (pos < text.size() && text[pos] >= Char('0') && text[pos] <= Char('9') &&
           pos - start < maxDigits) {
        value = value * 10 + static_cast<uint32_t>(text[pos] - Char('0'));
        ++pos;
    }
    const std::size_t digits = pos - start;
    if (digits == 0 || value > limit) return std::nullopt;
    if (digits > 1 && text[start] == Char('0')) return std::nullopt;
    return value;
}

template <typename Char>
bool Expect(std::basic_string_view<Char> text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != Char(c)) return false;
    ++pos;
    return true;
}

template <typename Char>
std::optional<Ipv4Address> ReadAddress(std::basic_string_view<Char> text, std::size_t& pos) {
    Ipv4Address ip{};
    for (std::size_t i = 0; i < ip.size(); ++i) {
        if (i > 0 && !Expect(text, pos, '.')) return std::nullopt;
        const auto octet = ReadNumber(text, pos, 3, 255);
        if (!octet) return std::nullopt;
        ip[i] = static_cast<uint8_t>(*octet);
    }
    return ip;
}

template <typename Char>
std::optional<Ipv4Endpoint> Parse(std::basic_string_view<Char> text) {
    if (text.size() > kMaxEndpointLength) return std::nullopt;
    std::size_t pos = 0;
    Ipv4Endpoint endpoint{};
    const auto ip = ReadAddress(text, pos);
    if (!ip) return std::nullopt;
    endpoint.ip = *ip;
    if (!Expect(text, pos, ',')) return std::nullopt;
    const auto port = ReadNumber(text, pos, 5, 65535);
    // "80x" reads as port 80 but leaves the cursor before the "x", so the end test refuses it.
    if (!port || *port == 0 || pos != text.size()) return std::nullopt;
    endpoint.port = static_cast<uint16_t>(*port);
    return endpoint;
}

}  // namespace

std::optional<Ipv4Endpoint> ParseIpv4Endpoint(std::string_view text) {
    return Parse(text);
}

std::optional<Ipv4Endpoint> ParseIpv4Endpoint(std::u16string_view text) {
    return Parse(text);
}

std::optional<Ipv4Address> ParseIpv4Address(std::string_view text) {
    std::size_t pos = 0;
    auto ip = ReadAddress(text, pos);
    if (!ip || pos != text.size()) return std::nullopt;
    return ip;
}

}  // namespace net
