#include "PortAddress.h"

namespace thornlet {

std::optional<PortAddress> ParsePortAddress(std::u16string_view text) {
    constexpr std::u16string_view kScheme = u"NET,";
    if (text.size() > kMaxPortAddressLength || !text.starts_with(kScheme)) return std::nullopt;
    return net::ParseIpv4Endpoint(text.substr(kScheme.size()));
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
