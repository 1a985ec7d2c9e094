// Image files through the label library's export, as an application meets them: what a broken,
// hostile or unusual file gives, and the bytes that go to the port.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "cpcl_run.h"
#include "larkwire.h"

namespace {

using imaging::Colour;

constexpr Colour kBlack{0, 0, 0, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kRed{255, 0, 0, 255};

// A handle of a CPCL model whose port is a file: what the library sends is the file's content.
class AddImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        larkwire::QelCpclStatus = 0;
        fixtures::WriteBytes(dir.file("port"), {});
        ASSERT_EQ(QelPrinterCreatorA(&handle, "QLR80"), 0);
        ASSERT_EQ(QelPortOpenA(handle, ("FILE," + dir.file("port")).c_str()), 0);
    }
    void TearDown() override {
        QelPrinterDestroy(handle);
        larkwire::QelCpclStatus = 0;
    }

    int addImage(const std::string& name) {
        return CPCL_AddImageA(handle, 0, 0, 0, dir.file(name).c_str());
    }
    int addImage(const std::string& name, const std::vector<uint8_t>& bytes) {
        fixtures::WriteBytes(dir.file(name), bytes);
        return addImage(name);
    }
    // Everything sent so far.
    std::string sent() const {
        const auto bytes = fixtures::ReadBytes(dir.file("port"));
        return {bytes.begin(), bytes.end()};
    }
    static std::string graphics(int bytesPerRow, int height, const std::string& rows) {
        return "COMPRESSED-GRAPHICS " + std::to_string(bytesPerRow) + " " + std::to_string(height) +
               " 0 0 " + rows;
    }

    fixtures::TempDir dir;
    void* handle = nullptr;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t remove) {
    bytes.resize(bytes.size() - std::min(bytes.size(), remove));
    return bytes;
}

// Position of the first marker FF code (JPEG markers sit outside the entropy-coded data,
// where every FF byte is followed by 00).
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code, bool last = false) {
    size_t found = jpeg.size();
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != code) continue;
        found = i;
        if (!last) break;
    }
    return found;
}

// A progressive file's last scan, repeated: each copy is a first pass over the same
// coefficients, which the decoder accepts without complaint and must work through again.
std::vector<uint8_t> RepeatLastScan(std::vector<uint8_t> jpeg, int copies) {
    const size_t scan = FindMarker(jpeg, 0xDA, true);
    const std::vector<uint8_t> segment(jpeg.begin() + long(scan), jpeg.end() - 2);
    for (int i = 0; i < copies; ++i) {
        jpeg.insert(jpeg.end() - 2, segment.begin(), segment.end());
    }
    return jpeg;
}

TEST_F(AddImageTest, ScanHeavyProgressiveJpegIsRefused) {
    using Scans = fixtures::JpegOptions::Scans;
    const std::vector<uint8_t> white(512 * 512, 255);
    fixtures::WriteJpeg(dir.file("two-scans.jpg"), 512, 512, 1, white, {Scans::DcThenAc});
    const auto twoScans = fixtures::ReadBytes(dir.file("two-scans.jpg"));
    ASSERT_EQ(addImage("two-scans.jpg"), 0);
    EXPECT_EQ(addImage("many-scans.jpg", RepeatLastScan(twoScans, 5000)),
              imaging::kErrorUndecodable);

    std::vector<uint8_t> colour;
    for (int i = 0; i < 64 * 64; ++i)
        colour.insert(colour.end(), {uint8_t(i), 200, uint8_t(i / 64)});
    fixtures::WriteJpeg(dir.file("progressive.jpg"), 64, 64, 3, colour, {Scans::Progressive});
    EXPECT_EQ(addImage("progressive.jpg"), 0);
}

TEST_F(AddImageTest, JpegNeedingMoreDecoderMemoryThanAnyRealImageIsRefused) {
    // Progressive colour without subsampling holds 6 bytes of coefficients a pixel for the whole
    // image: at 7000 x 7000 that is about 280 MiB.
    std::vector<uint8_t> colour(16 * 16 * 3, 128);
    fixtures::WriteJpeg(dir.file("small.jpg"), 16, 16, 3, colour,
                        {fixtures::JpegOptions::Scans::Progressive, true});
    auto jpeg = fixtures::ReadBytes(dir.file("small.jpg"));
    const size_t frame = FindMarker(jpeg, 0xC2);
    ASSERT_LT(frame, jpeg.size());
    for (size_t at : {frame + 5, frame + 7}) {
        jpeg[at] = 7000 >> 8;
        jpeg[at + 1] = 7000 & 0xFF;
    }
    EXPECT_EQ(addImage("huge.jpg", jpeg), imaging::kErrorUndecodable);
    EXPECT_EQ(sent().size(), 0u);
}

// Sets the offset of a TIFF's first strip beyond the end of the file, in its first directory.
std::vector<uint8_t> LoseFirstStrip(std::vector<uint8_t> tiff) {
    auto le16 = [&](size_t at) { return size_t(tiff[at] | tiff[at + 1] << 8); };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    const size_t directory = le32(4);
    for (size_t i = 0; i < le16(directory); ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (le16(entry) != TIFFTAG_STRIPOFFSETS) continue;
        const bool oneStrip = le32(entry + 4) == 1;  // its offset then sits in the entry
        const size_t first = oneStrip ? entry + 8 : le32(entry + 8);
        for (int b = 0; b < 4; ++b) tiff[first + size_t(b)] = b == 3 ? 0x7F : 0x00;
    }
    return tiff;
}

TEST_F(AddImageTest, CutOrCorruptFilesOfEveryFormatGiveMinus21AndSendNothing) {
    std::vector<uint8_t> noise(48 * 32 * 3);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
    fixtures::WriteJpeg(dir.file("good.jpg"), 48, 32, 3, noise);
    fixtures::WriteJpeg(dir.file("good-progressive.jpg"), 48, 32, 3, noise,
                        {fixtures::JpegOptions::Scans::Progressive});
    fixtures::WritePng(dir.file("good.png"), {48, 32, PNG_COLOR_TYPE_RGB, 8, noise});
    fixtures::WriteTiff(dir.file("good.tif"), {48, 32, 8, 3, PHOTOMETRIC_RGB, noise});
    fixtures::GifImage gif{48, 32, {kBlack, kWhite}, std::vector<uint8_t>(48 * 32, 1)};
    fixtures::WriteGif(dir.file("good.gif"), gif);
    const auto jpeg = fixtures::ReadBytes(dir.file("good.jpg"));
    auto corruptJpeg = jpeg;
    corruptJpeg[corruptJpeg.size() - 40] = 0xFF;  // a marker where entropy-coded data should be
    corruptJpeg[corruptJpeg.size() - 39] = 0xD0;
    // Bottom row: a run of two, end of line; top row: a run of two, and no end-of-bitmap record.
    fixtures::BmpImage rle{2, 2, 8, 1, {}, {kBlack, kWhite}, {2, 1, 0, 0, 2, 1}};
    rle.height = 1;  // the writer stores rows bottom up; the stream goes out as one "row"
    auto rleBytes = fixtures::BmpBytes(rle);
    rleBytes[22] = 2;
    for (const auto& name :
         {"good.jpg", "good-progressive.jpg", "good.png", "good.tif", "good.gif"}) {
        ASSERT_EQ(addImage(name), 0) << name;
    }
    const std::string before = sent();

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"jpeg-half", Cut(jpeg, jpeg.size() / 2)},
        {"jpeg-without-end-marker", Cut(jpeg, 2)},
        {"jpeg-progressive-half", Cut(fixtures::ReadBytes(dir.file("good-progressive.jpg")), 500)},
        {"jpeg-corrupt", corruptJpeg},
        {"png-without-end-chunk", Cut(fixtures::ReadBytes(dir.file("good.png")), 12)},
        {"png-half", Cut(fixtures::ReadBytes(dir.file("good.png")), 2000)},
        {"gif-half", Cut(fixtures::ReadBytes(dir.file("good.gif")), 20)},
        {"tiff-strip-lost", LoseFirstStrip(fixtures::ReadBytes(dir.file("good.tif")))},
        {"bmp-rle-without-end", rleBytes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addImage(c.name, c.bytes), imaging::kErrorUndecodable) << c.name;
        larkwire::QelCpclStatus = 0;
    }
    EXPECT_EQ(sent().size(), before.size());
}

TEST_F(AddImageTest, GifGoesOutAtTheLogicalScreenWithTheFrameAtItsOffset) {
    // An 8 x 2 frame at left 8 of a 16 x 2 screen: the top row black, the bottom row white but
    // for its first dot.
    std::vector<uint8_t> frame(16, 1);
    std::fill_n(frame.begin(), 9, 0);
    struct Case {
        const char* name;
        fixtures::GifImage gif;
        std::string rows;
    };
    const Case cases[] = {
        {"white background entry",
         {8, 2, {kBlack, kWhite}, frame, -1, false, 16, 2, 8, 0, 1},
         std::string("\xff\x00\xff\x7f", 4)},
        {"black background entry",
         {8, 2, {kBlack, kWhite}, frame, -1, false, 16, 2, 8, 0, 0},
         std::string("\x00\x00\x00\x7f", 4)},
        // With no global colour table there is no background colour: white. The frame's table
        // has a free entry for it.
        {"no global table",
         {8,
          2,
          {kRed, kBlack, kWhite, kWhite},
          std::vector<uint8_t>(16, 1),
          -1,
          false,
          16,
          2,
          8,
          0,
          0,
          true},
         std::string("\xff\x00\xff\x00", 4)},
    };
    for (const auto& c : cases) {
        fixtures::WriteGif(dir.file("screen.gif"), c.gif);
        const std::string before = sent();
        ASSERT_EQ(addImage("screen.gif"), 0) << c.name;
        EXPECT_EQ(sent().substr(before.size()), graphics(2, 2, c.rows)) << c.name;
    }
}

TEST_F(AddImageTest, ClearEntriesOfOneBitPngsPrintLight) {
    // 8 dots: four of entry 1, then four of entry 0.
    struct Case {
        const char* name;
        fixtures::PngImage png;
        std::string rows;  // as sent: 1 for a light dot
    };
    const Case cases[] = {
        {"clear black entry 1",
         {8, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xF0}, {kWhite, kBlack}, {255, 0}},
         "\xff"},
        {"clear black entry 0",
         {8, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xF0}, {kBlack, kWhite}, {0}},
         "\xff"},
        {"clear white entry 0 beside black",
         {8, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xF0}, {kWhite, kBlack}, {0}},
         "\x0f"},
        {"clear red entry 1 beside black",
         {8, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xF0}, {kBlack, kRed}, {255, 0}},
         std::string("\xf0", 1)},
        {"opaque", {8, 1, PNG_COLOR_TYPE_PALETTE, 1, {0xF0}, {kWhite, kBlack}}, "\x0f"},
        {"grey with clear black",
         {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xF0}, {}, {}, false, 0},
         std::string("\xff", 1)},
        {"grey with clear white",
         {8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xF0}, {}, {}, false, 1},
         std::string("\xf0", 1)},
    };
    for (const auto& c : cases) {
        fixtures::WritePng(dir.file("clear.png"), c.png);
        const std::string before = sent();
        ASSERT_EQ(addImage("clear.png"), 0) << c.name;
        EXPECT_EQ(sent().substr(before.size()), graphics(1, 1, c.rows)) << c.name;
    }
}

}  // namespace
