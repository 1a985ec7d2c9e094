/*
 * Resolves colour values to plain RGB, compares fonts by value and loads icon files. An icon is
 * read whole, checked by its header and kept as raw bytes with its file name. Both members are set
 * only after the checks, so a failed load leaves the former icon in place.
 */
#include "vcl/Graphics.h"

#include <string>

#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace vcl {
namespace {

// The system colours of the default desktop scheme, $00BBGGRR, by index.
constexpr uint32_t kSystemColors[] = {
    0xC8D0D4, 0x6E3A0A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xF0F0F0, 0x808080, 0x808080,
    0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF,
};

}  // namespace

uint32_t ColorToRGB(TColor color) {
    const auto value = static_cast<uint32_t>(color);
    // A zero top byte marks a literal colour. Otherwise the low byte indexes the table: 0x80000005
    // gives entry 5, 0xFFFFFF, and an index past the end gives 0, black.
    if ((value & 0xFF000000u) == 0) return value;
    const uint32_t index = value & 0xFFu;
    if (index >= std::size(kSystemColors)) return 0;
    return kSystemColors[index];
}

bool operator==(const TFont& a, const TFont& b) {
    return a.Name == b.Name && a.Size == b.Size && a.Charset == b.Charset && a.Color == b.Color;
}

void TIcon::LoadFromFile(const String& fileName) {
    std::string content;
    if (!win::ReadWholeFile(fileName, content)) {
        throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " +
                          win::SysErrorMessage(win::GetLastError()));
    }
    // The explicit length keeps the zero bytes, the first of which would otherwise end the string.
    // The size is tested first, so shorter content never passes.
    if (content.size() < 6 || content.compare(0, 4, std::string("\0\0\1\0", 4)) != 0) {
        throw EInvalidGraphic(u"Icon image is not valid");
    }
    fileName_ = fileName;
    bytes_.assign(content.begin(), content.end());
}

}  // namespace vcl
