// The port address parser on arbitrary UTF-16 text: it never reads past the text, and whatever
// it accepts is exactly the canonical form of what it returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PortAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    auto viewed = thornlet::ParsePortAddress(std::u16string_view(text));
    // The NUL-terminated form sees the text up to its first zero.
    std::vector<char16_t> terminated(text.begin(), text.end());
    terminated.push_back(u'\0');
    auto direct = thornlet::ParsePortAddress(terminated.data());
    if (text.find(u'\0') == std::u16string::npos && viewed.has_value() != direct.has_value())
        std::abort();
    if (!viewed) return 0;
    std::string canonical = "NET," + std::to_string(viewed->ip[0]) + "." +
                            std::to_string(viewed->ip[1]) + "." + std::to_string(viewed->ip[2]) +
                            "." + std::to_string(viewed->ip[3]) + "," +
                            std::to_string(viewed->port);
    if (std::u16string(canonical.begin(), canonical.end()) != text || viewed->port == 0)
        std::abort();
    return 0;
}
