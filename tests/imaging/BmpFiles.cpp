// The fixture writers that need no image library: raw bytes and BMP files.
#include <fstream>
#include <iterator>

#include "ImageFiles.h"

namespace fixtures {

// Builds BMP files in memory and moves raw bytes to and from disk for the tests. BmpBytes lays the
// headers, masks, palette and rows into one vector through little-endian helpers, and WriteBytes
// stores a vector unchanged, so a test can patch or cut the bytes in between. ReadBytes fetches a
// written file back.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// The low half goes first, so 0x000186A0 is stored as A0 86 01 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> BmpBytes(const BmpImage& image) {
    // Pixel data starts after both headers, the masks and the palette: at byte 1078 for 256
    // entries and no masks.
    const uint32_t header = 14 + 40 + uint32_t(image.masks.size() * 4 + image.palette.size() * 4);
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, header + uint32_t(image.rows.size()));
    Put32(out, 0);
    Put32(out, header);
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.topDown ? -image.height : image.height));
    Put16(out, 1);
    Put16(out, image.bitCount);
    Put32(out, image.compression);
    Put32(out, uint32_t(image.rows.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, uint32_t(image.palette.size()));
    Put32(out, 0);
    for (uint32_t mask : image.masks) Put32(out, mask);
    for (const auto& c : image.palette) {
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    const size_t height = image.height > 0 ? size_t(image.height) : 0;
    const size_t stride = height ? image.rows.size() / height : 0;
    for (size_t i = 0; i < height; ++i) {
        // Rows come in top first; a bottom-up file of height 2 therefore gets row 1 before row 0.
        const size_t y = image.topDown ? i : height - 1 - i;
        out.insert(out.end(), image.rows.begin() + long(y * stride),
                   image.rows.begin() + long((y + 1) * stride));
    }
    return out;
}

}  // namespace fixtures
