#include "PortAddress.h"

namespace thornlet {
namespace {

// Reads a decimal number of 1..maxDigits digits without a leading zero (but "0" itself) and
// at most `limit`; advances `pos` past it.
std::optional<uint32_t> ReadNumber(std::u16string_view text, std::size_t& pos,
                                   std::size_t maxDigits, uint32_t limit) {
    std::size_t start = pos;
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < maxDigits) {
        value = value * 10 + static_cast<uint32_t>(text[pos] - u'0');
        ++pos;
    }
    std::size_t digits = pos - start;
    if (digits == 0 || value > limit) return std::nullopt;
    if (digits > 1 && text[start] == u'0') return std::nullopt;
    return value;
}

bool Expect(std::u16string_view text, std::size_t& pos, char16_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<PortAddress> ParsePortAddress(std::u16string_view text) {
    constexpr std::u16string_view kScheme = u"NET,";
    if (text.size() > kMaxPortAddressLength || !text.starts_with(kScheme)) return std::nullopt;
    std::size_t pos = kScheme.size();
    PortAddress address{};
    for (std::size_t i = 0; i < address.ip.size(); ++i) {
        if (i > 0 && !Expect(text, pos, u'.')) return std::nullopt;
        auto octet = ReadNumber(text, pos, 3, 255);
        if (!octet) return std::nullopt;
        address.ip[i] = static_cast<uint8_t>(*octet);
    }
    if (!Expect(text, pos, u',')) return std::nullopt;
    auto port = ReadNumber(text, pos, 5, 65535);
    if (!port || *port == 0 || pos != text.size()) return std::nullopt;
    address.port = static_cast<uint16_t>(*port);
    return address;
}

std::optional<PortAddress> ParsePortAddress(const char16_t* text) {
    if (text == nullptr) return std::nullopt;
    std::size_t length = 0;
    while (text[length] != u'\0') {
        if (++length > kMaxPortAddressLength) return std::nullopt;
    }
    return ParsePortAddress(std::u16string_view(text, length));
}

}  // namespace thornlet
