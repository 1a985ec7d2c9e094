// The reduction of decoded bitmaps to one bit per dot: the copy of one-bit images, and the
// grey values and error diffusion of every other depth against their plain per-pixel form.
// Needs no image files, so it runs in every build.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "DitherReference.h"
#include "cpcl_image.h"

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

// The exactness tests run on each vector unit the conversion may choose: the widest the
// processor has, and the baseline that every processor of its kind has.
class VectorUnitTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { larkwire::CpclUseBaselineVectors(GetParam()); }
    void TearDown() override { larkwire::CpclUseBaselineVectors(false); }
};
INSTANTIATE_TEST_SUITE_P(Units, VectorUnitTest, ::testing::Bool(),
                         [](const auto& unit) { return unit.param ? "Baseline" : "Widest"; });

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

TEST_P(VectorUnitTest, MatchesThePlainPerPixelFormOnNoiseOfEveryLayout) {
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

TEST_P(VectorUnitTest, GreyOfEveryColourIsTheTruncatedDoubleSum) {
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

TEST_P(VectorUnitTest, GreyOfEveryRowLengthEndsRight) {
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

TEST_P(VectorUnitTest, MatchesThePlainFormAtEverySizeAndPattern) {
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

TEST_P(VectorUnitTest, MatchesThePlainFormOnColourNoiseWithAlpha) {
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

}  // namespace
