// Test fixtures: small images written in the tests themselves, one writer per format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"

namespace fixtures {

// A fresh folder under the system's temporary folder, removed with its files.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Widens an ASCII path.
std::u16string Utf16(const std::string& ascii);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;  // packed as the file stores them, top row first
    std::vector<imaging::Colour> palette;
    std::vector<uint8_t> paletteAlpha;
    bool interlaced = false;
    int transparentGrey = -1;  // the grey value that tRNS marks clear
};
void WritePng(const std::string& path, const PngImage& image);

// A BMP file: rows given top row first, each padded to 4 bytes; the writer stores them bottom
// up unless topDown.
struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;  // written after a 40-byte header when present
    std::vector<imaging::Colour> palette;
    std::vector<uint8_t> rows;
    bool topDown = false;
};
std::vector<uint8_t> BmpBytes(const BmpImage& image);

// One frame; the screen is the frame's size unless given. The palette is the screen's global
// table, or the frame's own when localPalette.
struct GifImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<imaging::Colour> palette;  // a power of two entries
    std::vector<uint8_t> indices;          // top row first
    int transparent = -1;
    bool interlaced = false;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    uint32_t left = 0;
    uint32_t top = 0;
    int background = 0;
    bool localPalette = false;
};
void WriteGif(const std::string& path, const GifImage& image);

struct JpegOptions {
    // Baseline: one sequential scan. Progressive: the library's usual progression.
    // DcThenAc: one scan of all DC coefficients, then one scan of all AC coefficients of each
    // component, each a first pass (no refinement).
    enum class Scans { Baseline, Progressive, DcThenAc } scans = Scans::Baseline;
    bool fullChroma = false;  // no subsampling of colour
};

// samples: components bytes a pixel (1 grey, 3 RGB, 4 CMYK as stored), top row first.
void WriteJpeg(const std::string& path, uint32_t width, uint32_t height, int components,
               const std::vector<uint8_t>& samples, JpegOptions options = {});

struct TiffImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 8;
    uint16_t samplesPerPixel = 3;
    uint16_t photometric = 2;   // PHOTOMETRIC_RGB
    std::vector<uint8_t> rows;  // packed scanlines, top row first
    uint32_t rowsPerStrip = 1;
    uint32_t tileSide = 0;  // square tiles of this side (a multiple of 16) instead of strips
};
void WriteTiff(const std::string& path, const TiffImage& image);

}  // namespace fixtures
