// The reduction of image files to one bit per dot: loading, and the rows of every layout the
// decoders hand over against the plain per-pixel form of the whole decoded image.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <functional>
#include <random>
#include <vector>

#include "DitherReference.h"
#include "ImageFiles.h"
#include "cpcl_image.h"
#include "win/Errors.h"

namespace {

using imaging::Bitmap;
using imaging::Colour;

// Checks that CpclLoadImageBits turns image files into packed rows where a set bit is a black dot.
// Small hand-made files pin exact bytes and error codes. A second fixture then writes seeded noise
// in many formats and sizes, decodes each file whole with imaging::Decode, reduces that bitmap
// with the reference routines, and compares the outcome with what CpclLoadImageBits gives for the
// same path. Neither side is compared with the noise itself, so the decoder's own correctness is
// not what the second part proves.
class CpclImageFileTest : public ::testing::Test {
  protected:
    fixtures::TempDir dir;
};

// Set bits mean black, the reverse of the mono palette here, where index 1 is white: 0xA5 becomes
// 0x5A. In the second byte only the top two bits are dots, and the six pad bits must come out
// clear.
TEST_F(CpclImageFileTest, LoadCopiesOrDithersByDepth) {
    fixtures::WritePng(
        dir.file("mono.png"),
        {10, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xA5, 0xFF}, {{0, 0, 0, 255}, {255, 255, 255, 255}}});
    fixtures::WritePng(dir.file("grey.png"),
                       {10, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255}});
    // A logo on a transparent background: clear black pixels alternate with opaque black.
    std::vector<uint8_t> logo;
    // Even dots are clear and count as white although their colour is black, so only odd dots
    // print: 01010101 01 gives 0x55, 0x40. Ignoring alpha would make the whole row black.
    for (int x = 0; x < 10; ++x) logo.insert(logo.end(), {0, 0, 0, uint8_t(x % 2 ? 255 : 0)});
    fixtures::WritePng(dir.file("logo.png"), {10, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, logo});
    struct Case {
        const char* name;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"mono.png", {0x5A, 0x00}}, {"grey.png", {0xAA, 0x80}}, {"logo.png", {0x55, 0x40}}};
    for (const auto& c : cases) {
        larkwire::CpclImageRows rows;
        ASSERT_EQ(larkwire::CpclLoadImageBits(fixtures::Utf16(dir.file(c.name)).c_str(), rows), 0)
            << c.name;
        EXPECT_EQ(rows.width, 10u);
        EXPECT_EQ(rows.height, 1u);
        // Ten dots take (10 + 7) / 8 = 2 bytes, the whole of the single row.
        EXPECT_EQ(std::vector<uint8_t>(rows.bits.get(), rows.bits.get() + 2), c.expected) << c.name;
    }
}

TEST_F(CpclImageFileTest, LoadAnswersTheDecoderErrorAndNullPathMinusOne) {
    larkwire::CpclImageRows rows;
    // A null path has its own answer, -1, while a missing file passes on the decoder's Windows
    // code.
    EXPECT_EQ(larkwire::CpclLoadImageBits(nullptr, rows), -1);
    EXPECT_EQ(larkwire::CpclLoadImageBits(fixtures::Utf16(dir.file("none.png")).c_str(), rows),
              win::kErrorFileNotFound);
    // A failed load must leave no buffer behind in the result.
    EXPECT_EQ(rows.bits, nullptr);
}

// Noise as a file of each layout the decoders hand over: what the library makes of the rows as
// they are decoded must be what the plain form makes of the whole decoded image.
class StreamedLayoutTest : public CpclImageFileTest {
  protected:
    // Draws from the generator shared with palette(), so the bytes depend on how many draws came
    // before. Adding or reordering layouts or sizes changes the noise of those that follow.
    std::vector<uint8_t> noise(size_t bytes) {
        std::vector<uint8_t> out(bytes);
        for (auto& byte : out) byte = uint8_t(random());
        return out;
    }
    std::vector<Colour> palette(size_t entries) {
        std::vector<Colour> out(entries);
        for (auto& c : out) c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
        return out;
    }
    // BMP rows are padded to a multiple of 4 bytes: 9 pixels of 24 bits are 216 bits, (216 + 31) /
    // 32 = 7 words, 28 bytes.
    static size_t BmpStride(uint32_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

    // The fixed seed makes a failing layout and size fail again in the next run.
    std::mt19937 random{4106};
};

TEST_F(StreamedLayoutTest, EveryLayoutGivesThePlainFormsRows) {
    using Write = std::function<void(const std::string&, uint32_t, uint32_t)>;
    auto bmp = [this](uint16_t bits, uint32_t compression = 0, std::vector<uint32_t> masks = {},
                      bool topDown = false) -> Write {
        // The format settings are captured by copy because the returned function outlives the call
        // that made it. The noise is drawn inside, so each size gets fresh pixels.
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
            fixtures::BmpImage image{
                int32_t(w), int32_t(h), bits, compression, masks, {}, noise(BmpStride(w, bits) * h),
                topDown};
            // The table is filled to the full range of the depth, 16 entries for 4 bits, so that
            // any random index has a colour.
            if (bits <= 8) image.palette = palette(size_t{1} << bits);
            fixtures::WriteBytes(path, fixtures::BmpBytes(image));
        };
    };
    auto png = [this](int colourType, int depth, size_t channels, bool interlaced = false,
                      std::vector<uint8_t> paletteAlpha = {}) -> Write {
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
            // PNG rows are padded to whole bytes only: 9 pixels of 4 bits are 36 bits, 5 bytes.
            const size_t stride = (w * channels * size_t(depth) + 7) / 8;
            fixtures::PngImage image{w, h, colourType, depth, noise(stride * h)};
            if (colourType == PNG_COLOR_TYPE_PALETTE) image.palette = palette(size_t{1} << depth);
            image.paletteAlpha = paletteAlpha;
            image.interlaced = interlaced;
            fixtures::WritePng(path, image);
        };
    };
    auto jpeg = [this](int components) -> Write {
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
            // The loss of JPEG coding does not disturb the test, as both sides start from the same
            // written file.
            fixtures::WriteJpeg(path, w, h, components, noise(size_t{w} * h * components));
        };
    };
    auto tiff = [this](uint16_t bits, uint16_t samples, uint16_t photometric,
                       uint32_t rowsPerStrip = 1, uint32_t tileSide = 0) -> Write {
        // Rows per strip and tile side vary how the file is cut up. With 3 rows a strip, a picture
        // 7 high ends in a strip of one row; with tiles of 16, a width of 65 needs a fifth tile
        // for one column.
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
            const size_t stride = (size_t{w} * bits * samples + 7) / 8;
            fixtures::WriteTiff(path, {w, h, bits, samples, photometric, noise(stride * h),
                                       rowsPerStrip, tileSide});
        };
    };
    const Write gif = [this](const std::string& path, uint32_t w, uint32_t h) {
        fixtures::GifImage image{w, h, palette(256), noise(size_t{w} * h)};
        fixtures::WriteGif(path, image);
    };
    // A layout is a name, also used as the file name and in failure messages, and the function
    // that writes it at a given size.
    const struct {
        const char* name;
        Write write;
    } layouts[] = {
        {"bmp-1", bmp(1)},
        {"bmp-4", bmp(4)},
        {"bmp-8", bmp(8)},
        {"bmp-16", bmp(16)},
        {"bmp-16-565", bmp(16, 3, {0xF800, 0x07E0, 0x001F})},
        {"bmp-24", bmp(24)},
        {"bmp-24-top-down", bmp(24, 0, {}, true)},
        {"bmp-32", bmp(32)},
        {"png-grey-1", png(PNG_COLOR_TYPE_GRAY, 1, 1)},
        {"png-grey-8", png(PNG_COLOR_TYPE_GRAY, 8, 1)},
        {"png-grey-16", png(PNG_COLOR_TYPE_GRAY, 16, 1)},
        {"png-grey-alpha", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2)},
        {"png-rgb", png(PNG_COLOR_TYPE_RGB, 8, 3)},
        {"png-rgb-interlaced", png(PNG_COLOR_TYPE_RGB, 8, 3, true)},
        {"png-rgba", png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4)},
        {"png-palette-1-clear", png(PNG_COLOR_TYPE_PALETTE, 1, 1, false, {0})},
        {"png-palette-4-alpha", png(PNG_COLOR_TYPE_PALETTE, 4, 1, false, {0, 128, 255, 7})},
        {"png-palette-8", png(PNG_COLOR_TYPE_PALETTE, 8, 1)},
        {"gif", gif},
        {"jpeg-grey", jpeg(1)},
        {"jpeg-rgb", jpeg(3)},
        {"jpeg-cmyk", jpeg(4)},
        {"tiff-mono", tiff(1, 1, PHOTOMETRIC_MINISWHITE)},
        {"tiff-grey", tiff(8, 1, PHOTOMETRIC_MINISBLACK, 3)},
        {"tiff-rgb-strips", tiff(8, 3, PHOTOMETRIC_RGB, 2)},
        {"tiff-rgba", tiff(8, 4, PHOTOMETRIC_RGB, 5)},
        {"tiff-rgb-tiles", tiff(8, 3, PHOTOMETRIC_RGB, 0, 16)},
    };
    // Odd widths, one-pixel rows and columns, widths about multiples of 8, 16 and 32.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1},  {1, 7},  {7, 1},  {9, 3},  {15, 2},
                                                   {16, 3}, {17, 2}, {31, 3}, {32, 2}, {33, 3},
                                                   {47, 2}, {64, 1}, {65, 4}};
    for (const auto& layout : layouts) {
        for (auto [width, height] : sizes) {
            const std::string path = dir.file(layout.name);
            // Each size overwrites the layout's previous file, so both readings below must follow
            // this write.
            layout.write(path, width, height);
            std::unique_ptr<Bitmap> whole;
            ASSERT_EQ(imaging::Decode(fixtures::Utf16(path).c_str(), whole), 0) << layout.name;
            // The reference output has the same packing, (width + 7) / 8 bytes a row with no
            // further padding: 33 dots take 5 bytes.
            std::vector<uint8_t> expected((width + 7) / 8 * height);
            // One-bit images are copied dot for dot; all others go through the dither, as in the
            // code under test.
            if (whole->layout() == Bitmap::Layout::Mono1) {
                reference::CopyMonoBitmap(*whole, expected.data());
            } else {
                ASSERT_TRUE(reference::DitherBitmap(*whole, expected.data()));
            }
            larkwire::CpclImageRows streamed;
            ASSERT_EQ(larkwire::CpclLoadImageBits(fixtures::Utf16(path).c_str(), streamed), 0);
            // Both sides must match before the bits are compared, because expected.size() bytes
            // are read from the streamed buffer.
            ASSERT_EQ(streamed.width, width);
            ASSERT_EQ(streamed.height, height);
            EXPECT_EQ(
                std::vector<uint8_t>(streamed.bits.get(), streamed.bits.get() + expected.size()),
                expected)
                << layout.name << " " << width << "x" << height;
        }
    }
}

}  // namespace
