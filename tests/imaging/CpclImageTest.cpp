// The reduction of decoded images to one bit per dot: the copy of one-bit images, the error
// diffusion of every other depth against its plain per-pixel form, and the probe.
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
using larkwire::CpclCopyMonoBitmap;
using larkwire::CpclDitherBitmap;

std::unique_ptr<Bitmap> MakeBitmap(Bitmap::Layout layout, uint32_t width, uint32_t height,
                                   const std::vector<uint8_t>& pixels) {
    std::unique_ptr<Bitmap> bitmap;
    EXPECT_EQ(Bitmap::Create(layout, width, height, 24, bitmap), 0);
    for (uint32_t y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + long(y * bitmap->stride()), bitmap->stride(), bitmap->row(y));
    }
    return bitmap;
}

// An RGB bitmap of grey pixels (v, v, v); v of 128 and 129 give exactly those grey values.
std::unique_ptr<Bitmap> GreyBitmap(uint32_t width, uint32_t height,
                                   const std::vector<uint8_t>& levels) {
    std::vector<uint8_t> pixels;
    for (uint8_t v : levels) pixels.insert(pixels.end(), {v, v, v});
    return MakeBitmap(Bitmap::Layout::Rgb24, width, height, pixels);
}

std::vector<uint8_t> Dither(const Bitmap& bitmap) {
    std::vector<uint8_t> rows((bitmap.width() + 7) / 8 * bitmap.height());
    EXPECT_EQ(CpclDitherBitmap(rows.data(), bitmap, bitmap.width(), bitmap.height()), 0);
    return rows;
}

std::vector<uint8_t> ReferenceDither(const Bitmap& bitmap) {
    std::vector<uint8_t> rows((bitmap.width() + 7) / 8 * bitmap.height());
    EXPECT_TRUE(reference::DitherBitmap(bitmap, rows.data()));
    return rows;
}

TEST(CopyMonoBitmapTest, InvertsWhenEntryOneIsWhiteAndClearsPadBits) {
    struct Case {
        const char* name;
        Colour entry1;
        std::vector<uint8_t> expected;
    };
    // 10 dots wide: the 6 low bits of each row's second byte are pad.
    const std::vector<uint8_t> stored = {0xA5, 0xFF, 0x0F, 0x7F};
    const Case cases[] = {
        {"entry 1 white", {255, 255, 255, 255}, {0x5A, 0x00, 0xF0, 0x80}},
        {"entry 1 black", {0, 0, 0, 255}, {0xA5, 0xC0, 0x0F, 0x40}},
        // Only blue decides: pure blue counts as white, yellow does not.
        {"entry 1 blue", {0, 0, 255, 255}, {0x5A, 0x00, 0xF0, 0x80}},
        {"entry 1 yellow", {255, 255, 0, 255}, {0xA5, 0xC0, 0x0F, 0x40}},
    };
    for (const auto& c : cases) {
        auto bitmap = MakeBitmap(Bitmap::Layout::Mono1, 10, 2, stored);
        const Colour palette[] = {{0, 0, 0, 255}, c.entry1};
        bitmap->setPalette(palette);
        std::vector<uint8_t> rows(4);
        CpclCopyMonoBitmap(*bitmap, 10, 2, rows.data());
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(DitherBitmapTest, WhiteIsLightAndBlackIsDarkWithPadBitsClear) {
    auto white = GreyBitmap(10, 2, std::vector<uint8_t>(20, 255));
    EXPECT_EQ(Dither(*white), std::vector<uint8_t>(4, 0x00));
    auto black = GreyBitmap(10, 2, std::vector<uint8_t>(20, 0));
    EXPECT_EQ(Dither(*black), (std::vector<uint8_t>{0xFF, 0xC0, 0xFF, 0xC0}));
}

TEST(DitherBitmapTest, ThresholdAndDiffusionWeights) {
    // 128 is dark, 129 light.
    EXPECT_EQ(Dither(*GreyBitmap(1, 1, {128})), std::vector<uint8_t>{0x80});
    EXPECT_EQ(Dither(*GreyBitmap(1, 1, {129})), std::vector<uint8_t>{0x00});
    // 3 x 2: the error 128 of (1, 0) gives (0, 1) 3/16 of it, 24, which lifts its 105 to 129:
    // light. (1, 1) then gets 40 + 10 - 55 and (2, 1) 8 + 17 - 2: both stay dark.
    EXPECT_EQ(Dither(*GreyBitmap(3, 2, {0, 128, 0, 105, 0, 0})),
              (std::vector<uint8_t>{0xE0, 0x60}));
    // Without that share (0, 1) would be dark.
    EXPECT_EQ(Dither(*GreyBitmap(3, 2, {0, 0, 0, 105, 0, 0})), (std::vector<uint8_t>{0xE0, 0xE0}));
}

TEST(DitherBitmapTest, TransparentPixelsCountAsWhite) {
    // Transparent black, half-transparent black, opaque black.
    auto bitmap =
        MakeBitmap(Bitmap::Layout::Rgba32, 3, 1, {0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255});
    EXPECT_EQ(Dither(*bitmap), ReferenceDither(*bitmap));
    EXPECT_EQ(Dither(*bitmap)[0] & 0x80, 0);
    EXPECT_EQ(Dither(*bitmap)[0] & 0x20, 0x20);
}

TEST(DitherBitmapTest, MatchesThePlainPerPixelFormOnNoiseOfEveryLayout) {
    std::mt19937 random(20261219);
    const Bitmap::Layout layouts[] = {Bitmap::Layout::Rgb24, Bitmap::Layout::Rgba32,
                                      Bitmap::Layout::Indexed8};
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 9}, {2, 3},   {7, 5},
                                                   {8, 8}, {9, 4}, {17, 33}, {203, 61}};
    for (auto layout : layouts) {
        for (auto [width, height] : sizes) {
            std::unique_ptr<Bitmap> bitmap;
            ASSERT_EQ(Bitmap::Create(layout, width, height, 24, bitmap), 0);
            std::vector<Colour> palette(256);
            for (auto& c : palette)
                c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
            bitmap->setPalette(palette);
            for (uint32_t y = 0; y < height; ++y) {
                for (size_t i = 0; i < bitmap->stride(); ++i) bitmap->row(y)[i] = uint8_t(random());
            }
            EXPECT_EQ(Dither(*bitmap), ReferenceDither(*bitmap))
                << int(layout) << " " << width << "x" << height;
        }
    }
}

TEST(DitherBitmapTest, MatchesThePlainFormOnGreyNoise) {
    // Grey pixels sit where the weighted sum is a whole number and its last bits decide.
    std::mt19937 random(128);
    std::vector<uint8_t> levels(97 * 31);
    for (auto& level : levels) level = uint8_t(random());
    auto bitmap = GreyBitmap(97, 31, levels);
    EXPECT_EQ(Dither(*bitmap), ReferenceDither(*bitmap));
}

TEST(DitherBitmapTest, MatchesThePlainFormOnExtremeContrast) {
    // Alternating black and white stripes drive the unclamped errors furthest.
    std::vector<uint8_t> levels;
    for (uint32_t y = 0; y < 40; ++y) {
        for (uint32_t x = 0; x < 41; ++x) levels.push_back((x / 2 + y) % 2 ? 255 : 0);
    }
    auto bitmap = GreyBitmap(41, 40, levels);
    EXPECT_EQ(Dither(*bitmap), ReferenceDither(*bitmap));
}

TEST(GreyOfRgbTest, EveryColourGivesTheTruncatedDoubleSum) {
    // All 2^24 colours, in rows of 4096 pixels.
    constexpr uint32_t kWidth = 4096;
    std::vector<uint8_t> pixels(kWidth * 3);
    std::vector<int16_t> grey(kWidth);
    uint32_t wrong = 0;
    for (uint32_t first = 0; first < (1u << 24); first += kWidth) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t c = first + x;
            pixels[3 * x] = uint8_t(c >> 16);
            pixels[3 * x + 1] = uint8_t(c >> 8);
            pixels[3 * x + 2] = uint8_t(c);
        }
        larkwire::CpclGreyOfRgb(pixels.data(), kWidth, grey.data());
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = &pixels[3 * x];
            const double sum = (p[0] * 0.29891 + p[1] * 0.58661) + p[2] * 0.11448;
            wrong += grey[x] != (static_cast<int32_t>(sum) & 0xFF);
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(GreyOfRgbTest, EveryRowLengthEndsRight) {
    // The vector form does pixels in groups and must leave the last few to the plain form,
    // without reading past the row; a guard byte after the row must not matter.
    std::mt19937 random(3);
    for (uint32_t width = 1; width <= 40; ++width) {
        std::vector<uint8_t> pixels(width * 3);
        for (auto& byte : pixels) byte = uint8_t(random());
        std::vector<int16_t> grey(width + 1, -7);
        larkwire::CpclGreyOfRgb(pixels.data(), width, grey.data());
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[3 * x];
            const double sum = (p[0] * 0.29891 + p[1] * 0.58661) + p[2] * 0.11448;
            EXPECT_EQ(grey[x], static_cast<int32_t>(sum)) << width << " " << x;
        }
        EXPECT_EQ(grey[width], -7) << width;
    }
}

TEST(DitherBitmapTest, MatchesThePlainFormAtEverySizeAndPattern) {
    // Widths about the byte, the eight-row band and the vector groups, heights that fill a band
    // in part, once and more than once; images that drive the unclamped values furthest.
    std::mt19937 random(20261219);
    using Level = std::function<uint8_t(uint32_t x, uint32_t y)>;
    const struct {
        const char* name;
        Level level;
    } patterns[] = {
        {"noise", [&](uint32_t, uint32_t) { return uint8_t(random()); }},
        {"white", [](uint32_t, uint32_t) { return uint8_t{255}; }},
        {"black", [](uint32_t, uint32_t) { return uint8_t{0}; }},
        {"columns", [](uint32_t x, uint32_t) { return uint8_t(x % 2 ? 255 : 0); }},
        {"checks", [](uint32_t x, uint32_t y) { return uint8_t((x + y) % 2 ? 255 : 0); }},
        {"threshold", [&](uint32_t, uint32_t) { return uint8_t(120 + random() % 17); }},
        {"128 or 129", [&](uint32_t, uint32_t) { return uint8_t(128 + random() % 2); }},
    };
    const uint32_t widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1680};
    const uint32_t heights[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17};
    for (const auto& pattern : patterns) {
        for (uint32_t width : widths) {
            for (uint32_t height : heights) {
                std::vector<uint8_t> levels;
                for (uint32_t y = 0; y < height; ++y) {
                    for (uint32_t x = 0; x < width; ++x) levels.push_back(pattern.level(x, y));
                }
                auto bitmap = GreyBitmap(width, height, levels);
                ASSERT_EQ(Dither(*bitmap), ReferenceDither(*bitmap))
                    << pattern.name << " " << width << "x" << height;
            }
        }
    }
}

TEST(DitherBitmapTest, MatchesThePlainFormOnColourNoiseWithAlpha) {
    // Colours of every kind, a quarter of them partly or fully clear.
    std::mt19937 random(4);
    for (uint32_t width : {1u, 5u, 13u, 29u, 1680u}) {
        for (uint32_t height : {1u, 6u, 11u}) {
            std::unique_ptr<Bitmap> bitmap;
            ASSERT_EQ(Bitmap::Create(Bitmap::Layout::Rgba32, width, height, 32, bitmap), 0);
            for (uint32_t y = 0; y < height; ++y) {
                for (size_t i = 0; i < bitmap->stride(); ++i) bitmap->row(y)[i] = uint8_t(random());
                for (size_t i = 3; i < bitmap->stride(); i += 4) {
                    if (random() % 4) bitmap->row(y)[i] = 255;
                }
            }
            EXPECT_EQ(Dither(*bitmap), ReferenceDither(*bitmap)) << width << "x" << height;
        }
    }
}

class CpclImageFileTest : public ::testing::Test {
  protected:
    fixtures::TempDir dir;
};

TEST_F(CpclImageFileTest, LoadCopiesOrDithersByDepth) {
    fixtures::WritePng(
        dir.file("mono.png"),
        {10, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xA5, 0xFF}, {{0, 0, 0, 255}, {255, 255, 255, 255}}});
    fixtures::WritePng(dir.file("grey.png"),
                       {10, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255}});
    // A logo on a transparent background: clear black pixels alternate with opaque black.
    std::vector<uint8_t> logo;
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
        EXPECT_EQ(std::vector<uint8_t>(rows.bits.get(), rows.bits.get() + 2), c.expected) << c.name;
    }
}

TEST_F(CpclImageFileTest, LoadAnswersTheDecoderErrorAndNullPathMinusOne) {
    larkwire::CpclImageRows rows;
    EXPECT_EQ(larkwire::CpclLoadImageBits(nullptr, rows), -1);
    EXPECT_EQ(larkwire::CpclLoadImageBits(fixtures::Utf16(dir.file("none.png")).c_str(), rows),
              win::kErrorFileNotFound);
    EXPECT_EQ(rows.bits, nullptr);
}

// Noise as a file of each layout the decoders hand over: what the library makes of the rows as
// they are decoded must be what the plain form makes of the whole decoded image.
class StreamedLayoutTest : public CpclImageFileTest {
  protected:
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
    static size_t BmpStride(uint32_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

    std::mt19937 random{4106};
};

TEST_F(StreamedLayoutTest, EveryLayoutGivesThePlainFormsRows) {
    using Write = std::function<void(const std::string&, uint32_t, uint32_t)>;
    auto bmp = [this](uint16_t bits, uint32_t compression = 0, std::vector<uint32_t> masks = {},
                      bool topDown = false) -> Write {
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
            fixtures::BmpImage image{
                int32_t(w), int32_t(h), bits, compression, masks, {}, noise(BmpStride(w, bits) * h),
                topDown};
            if (bits <= 8) image.palette = palette(size_t{1} << bits);
            fixtures::WriteBytes(path, fixtures::BmpBytes(image));
        };
    };
    auto png = [this](int colourType, int depth, size_t channels, bool interlaced = false,
                      std::vector<uint8_t> paletteAlpha = {}) -> Write {
        return [=, this](const std::string& path, uint32_t w, uint32_t h) {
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
            fixtures::WriteJpeg(path, w, h, components, noise(size_t{w} * h * components));
        };
    };
    auto tiff = [this](uint16_t bits, uint16_t samples, uint16_t photometric,
                       uint32_t rowsPerStrip = 1, uint32_t tileSide = 0) -> Write {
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
            layout.write(path, width, height);
            std::unique_ptr<Bitmap> whole;
            ASSERT_EQ(imaging::Decode(fixtures::Utf16(path).c_str(), whole), 0) << layout.name;
            std::vector<uint8_t> expected((width + 7) / 8 * height);
            if (whole->layout() == Bitmap::Layout::Mono1) {
                reference::CopyMonoBitmap(*whole, expected.data());
            } else {
                ASSERT_TRUE(reference::DitherBitmap(*whole, expected.data()));
            }
            larkwire::CpclImageRows streamed;
            ASSERT_EQ(larkwire::CpclLoadImageBits(fixtures::Utf16(path).c_str(), streamed), 0);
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
