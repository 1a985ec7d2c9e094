// The image decoder: what each format reports (depth, colour table, rows, colours) and how
// missing, corrupt and oversized files are answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <zlib.h>

#include <filesystem>

#include "ImageFiles.h"
#include "imaging/Bitmap.h"
#include "win/Files.h"
#include "win/Path.h"

namespace imaging {
// Tests imaging::Decode by writing small files whose pixels are known, decoding them and checking
// depth, palette, rows and colours. The printer sits in the namespace of Colour because googletest
// finds it through the argument's type. The fixture's two helpers split the work: decode() expects
// success and hands over the bitmap, while decodeError() expects none and hands over the code.
// Later tests cut, patch or mislabel good files to reach the error answers, and the last one
// checks the size limits of Bitmap::Create directly.
void PrintTo(const Colour& c, std::ostream* os) {
    *os << "rgba(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha)
        << ")";
}
}  // namespace imaging

namespace {

using fixtures::TempDir;
using fixtures::Utf16;
using imaging::Bitmap;
using imaging::Colour;

// These are opaque; a comparison with them also checks that alpha is 255.
constexpr Colour kBlack{0, 0, 0, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kRed{255, 0, 0, 255};
constexpr Colour kBlue{0, 0, 255, 255};

class DecodeTest : public ::testing::Test {
  protected:
    // Decodes a file of the temp folder; fails the test when decoding does.
    std::unique_ptr<Bitmap> decode(const std::string& name) {
        std::unique_ptr<Bitmap> bitmap;
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the test runs on. Callers therefore check the pointer for null before using it.
        EXPECT_EQ(imaging::Decode(Utf16(dir.file(name)).c_str(), bitmap), 0) << name;
        return bitmap;
    }
    // Takes a complete path. Besides returning the code, it expects the bitmap to be still null,
    // so each error case also checks that nothing is handed over on failure.
    int decodeError(const std::u16string& path) {
        std::unique_ptr<Bitmap> bitmap;
        const int rc = imaging::Decode(path.c_str(), bitmap);
        EXPECT_EQ(bitmap, nullptr);
        return rc;
    }
    // Takes a name inside the temp folder, unlike the overload above.
    int decodeError(const std::string& name) { return decodeError(Utf16(dir.file(name))); }

    // googletest builds a new fixture object for each test, so tests do not share this folder
    // object.
    TempDir dir;
};

TEST_F(DecodeTest, OneBitPngKeepsItsPackedRowsAndTwoPaletteEntries) {
    // 10 dots wide: two bytes a row, the second with 6 pad bits.
    fixtures::PngImage png{
        10, 2, PNG_COLOR_TYPE_PALETTE, 1, {0xA5, 0xC0, 0x0F, 0x40}, {kWhite, kBlue}};
    fixtures::WritePng(dir.file("mono.png"), png);
    auto bitmap = decode("mono.png");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitsPerPixel(), 1u);
    EXPECT_EQ(bitmap->width(), 10u);
    EXPECT_EQ(bitmap->height(), 2u);
    EXPECT_EQ(bitmap->paletteEntry(0), kWhite);
    EXPECT_EQ(bitmap->paletteEntry(1), kBlue);
    EXPECT_EQ(bitmap->row(0)[0], 0xA5);
    // Only the top two bits are dots 8 and 9. The pad bits are masked off, since their value is
    // not part of the contract.
    EXPECT_EQ(bitmap->row(0)[1] & 0xC0, 0xC0);
    EXPECT_EQ(bitmap->row(1)[0], 0x0F);
    // 0xA5 starts with the bits 1 and 0, the leftmost dot being the highest bit: entry 1, blue,
    // then entry 0, white.
    EXPECT_EQ(bitmap->pixel(0, 0), kBlue);
    EXPECT_EQ(bitmap->pixel(1, 0), kWhite);
}

TEST_F(DecodeTest, OneBitGreyPngReportsBlackAndWhiteEntries) {
    // A grey PNG carries no palette, so the two entries must be supplied by the decoder. 0x40
    // holds the dots 0, 1, 0 in its top three bits, which the 0xE0 mask below picks out.
    fixtures::PngImage png{3, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}};
    fixtures::WritePng(dir.file("grey1.png"), png);
    auto bitmap = decode("grey1.png");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitsPerPixel(), 1u);
    EXPECT_EQ(bitmap->paletteEntry(0), kBlack);
    EXPECT_EQ(bitmap->paletteEntry(1), kWhite);
    EXPECT_EQ(bitmap->row(0)[0] & 0xE0, 0x40);
}

TEST_F(DecodeTest, PngColourTypesGiveTheirStoredDepthAndPixelColours) {
    struct Case {
        const char* name;
        fixtures::PngImage png;
        unsigned bits;
        Colour first, second;
    };
    // The reported depth is that of the whole stored pixel: 8-bit grey with alpha counts as 16.
    // Sixteen-bit samples are stored high byte first and reduced to that byte, so 0x1234 gives
    // 0x12. In palette4 the byte 0x21 holds index 2 in its high half, blue with alpha 128, then
    // index 1, red.
    const Case cases[] = {
        {"grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80}}, 8, kBlack, {128, 128, 128, 255}},
        {"grey16",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0x12, 0x34}},
         16,
         kWhite,
         {0x12, 0x12, 0x12, 255}},
        {"grey-alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x10, 0x00, 0x20, 0xFF}},
         16,
         {0x10, 0x10, 0x10, 0},
         {0x20, 0x20, 0x20, 255}},
        {"rgb", {2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 1, 2, 3}}, 24, kRed, {1, 2, 3, 255}},
        {"rgba",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 255, 0, 0, 0, 0}},
         32,
         kRed,
         {0, 0, 0, 0}},
        {"palette4",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x21}, {kBlack, kRed, kBlue}, {255, 255, 128}},
         4,
         {0, 0, 255, 128},
         kRed},
        {"interlaced-rgb",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 1, 2, 3}, {}, {}, true},
         24,
         kRed,
         {1, 2, 3, 255}},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(c.name) + ".png";
        fixtures::WritePng(dir.file(file), c.png);
        auto bitmap = decode(file);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->bitsPerPixel(), c.bits) << c.name;
        EXPECT_EQ(bitmap->pixel(0, 0), c.first) << c.name;
        EXPECT_EQ(bitmap->pixel(1, 0), c.second) << c.name;
        // Reading a whole row must give the same colours as reading single pixels. Two elements
        // are enough because each case is two pixels wide; a wider case would need a larger array.
        Colour row[2];
        bitmap->rowColours(0, row);
        EXPECT_EQ(row[0], c.first) << c.name;
        EXPECT_EQ(row[1], c.second) << c.name;
    }
}

TEST_F(DecodeTest, BmpDepthsGiveRowsTopDownAndColours) {
    struct Case {
        const char* name;
        fixtures::BmpImage bmp;
        Colour topLeft, bottomRight;
    };
    // File pixels are blue, green, red: the bytes 9 8 7 0 read as 7, 8, 9, and the zero fourth
    // byte must not be taken for alpha. For 16 bits without masks the value 0x7C00 has its five
    // red bits set, which must widen to a full 255. With the 565 masks, 0x07E0 is pure green and
    // 0x001F pure blue. In the 4-bit case 0x12 0x00 holds the indices 1, 2, 0, so the last pixel
    // is black.
    const Case cases[] = {
        // Rows are given top first; the writer stores them bottom up.
        {"8-bit", {2, 2, 8, 0, {}, {kBlack, kRed, kBlue}, {1, 0, 0, 0, 0, 2, 0, 0}}, kRed, kBlue},
        {"8-bit-top-down",
         {2, 2, 8, 0, {}, {kBlack, kRed, kBlue}, {1, 0, 0, 0, 0, 2, 0, 0}, true},
         kRed,
         kBlue},
        {"4-bit", {3, 1, 4, 0, {}, {kBlack, kRed, kBlue}, {0x12, 0x00, 0, 0}}, kRed, kBlack},
        {"24-bit", {1, 2, 24, 0, {}, {}, {0, 0, 255, 0, 1, 2, 3, 0}}, kRed, {3, 2, 1, 255}},
        {"32-bit", {1, 1, 32, 0, {}, {}, {9, 8, 7, 0}}, {7, 8, 9, 255}, {7, 8, 9, 255}},
        {"16-bit-555", {1, 1, 16, 0, {}, {}, {0x00, 0x7C, 0, 0}}, kRed, kRed},
        {"16-bit-565",
         {2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0xE0, 0x07, 0x1F, 0x00}},
         {0, 255, 0, 255},
         kBlue},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(c.name) + ".bmp";
        fixtures::WriteBytes(dir.file(file), fixtures::BmpBytes(c.bmp));
        auto bitmap = decode(file);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->bitsPerPixel(), c.bmp.bitCount) << c.name;
        EXPECT_EQ(bitmap->pixel(0, 0), c.topLeft) << c.name;
        // The opposite corner shows errors that the first pixel hides, such as swapped rows or a
        // wrong row stride.
        EXPECT_EQ(bitmap->pixel(bitmap->width() - 1, bitmap->height() - 1), c.bottomRight)
            << c.name;
    }
}

TEST_F(DecodeTest, OneBitBmpKeepsItsRowsAndPalette) {
    // Each row has two bytes of dots and two of padding, as BMP rows fill multiples of 4 bytes.
    // Entry 0 is white here, so the table must be taken from the file and not assumed.
    fixtures::BmpImage bmp{10, 2, 1, 0, {}, {kWhite, kBlack}, {0xF0, 0xC0, 0, 0, 0x0F, 0x00, 0, 0}};
    fixtures::WriteBytes(dir.file("mono.bmp"), fixtures::BmpBytes(bmp));
    auto bitmap = decode("mono.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitsPerPixel(), 1u);
    EXPECT_EQ(bitmap->paletteEntry(0), kWhite);
    EXPECT_EQ(bitmap->paletteEntry(1), kBlack);
    EXPECT_EQ(bitmap->row(0)[0], 0xF0);
    EXPECT_EQ(bitmap->row(0)[1], 0xC0);
    EXPECT_EQ(bitmap->row(1)[0], 0x0F);
}

TEST_F(DecodeTest, RunLengthBmpsDecodeRunsLiteralsAndDeltas) {
    const std::vector<Colour> palette = {kBlack, kRed, kBlue, kWhite};
    // Bottom row: a run of three 1s, end of line. Top row: a literal 2 3 2 (padded to an even
    // length), then a delta one row down, which leaves the picture: the run after it is ignored.
    fixtures::BmpImage rle8{4, 2, 8, 1, {}, palette, {}};
    // Read in pairs: 3 1 is the run, 0 0 ends the line, 0 3 opens the literal 2 3 2 with a pad
    // byte, 0 2 0 1 moves no column and one row, 5 1 is the run outside the picture, and 0 1 ends
    // the bitmap.
    rle8.rows = {3, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 2, 0, 1, 5, 1, 0, 1};
    // Four bits: a run of 5 alternating nibbles 1 and 2, then a literal 3 3 1, end of bitmap.
    fixtures::BmpImage rle4{8, 1, 4, 2, {}, palette, {}};
    // Here a run count counts pixels, not bytes: 5 0x12 gives 1 2 1 2 1. The literal's three
    // nibbles fill one and a half bytes, and the last half is padding.
    rle4.rows = {5, 0x12, 0, 3, 0x33, 0x10, 0, 1};
    // The writer stores rows bottom up; a compressed stream goes out as one "row".
    rle8.height = 1;
    auto rle8Bytes = fixtures::BmpBytes(rle8);
    // Byte 22 is the low byte of the height: 14 bytes of file header, then the header size and the
    // width of 4 bytes each. With a height of 2 in BmpBytes the stream would have been cut in two
    // and its halves swapped.
    rle8Bytes[22] = 2;  // the real height
    fixtures::WriteBytes(dir.file("rle8.bmp"), rle8Bytes);
    fixtures::WriteBytes(dir.file("rle4.bmp"), fixtures::BmpBytes(rle4));

    auto bitmap8 = decode("rle8.bmp");
    ASSERT_NE(bitmap8, nullptr);
    EXPECT_EQ(bitmap8->bitsPerPixel(), 8u);
    const std::vector<uint8_t> top8(bitmap8->row(0), bitmap8->row(0) + 4);
    const std::vector<uint8_t> bottom8(bitmap8->row(1), bitmap8->row(1) + 4);
    // The fourth pixel of both rows is set by no run or literal and must read as index 0.
    EXPECT_EQ(top8, (std::vector<uint8_t>{2, 3, 2, 0}));
    EXPECT_EQ(bottom8, (std::vector<uint8_t>{1, 1, 1, 0}));

    auto bitmap4 = decode("rle4.bmp");
    ASSERT_NE(bitmap4, nullptr);
    EXPECT_EQ(bitmap4->bitsPerPixel(), 4u);
    // Run-length rows are held as one index per byte even for 4-bit files, so 8 pixels are 8
    // bytes, while the reported depth stays 4.
    const std::vector<uint8_t> row4(bitmap4->row(0), bitmap4->row(0) + 8);
    EXPECT_EQ(row4, (std::vector<uint8_t>{1, 2, 1, 2, 1, 3, 3, 1}));
    EXPECT_EQ(bitmap4->pixel(0, 0), kRed);
}

TEST_F(DecodeTest, RunLengthBmpReadsNoMoreThanItsPictureNeeds) {
    // One pixel of index 2, end of bitmap, in a sparse file of 2 TiB.
    fixtures::BmpImage rle8{1, 1, 8, 1, {}, {kBlack, kRed, kBlue, kWhite}, {1, 2, 0, 1}};
    fixtures::WriteBytes(dir.file("sparse.bmp"), fixtures::BmpBytes(rle8));
    std::error_code error;
    // Growing the file leaves a hole that takes no disk space where the file system supports it.
    // The error goes into a code instead of an exception, so that the test can be skipped
    // elsewhere.
    std::filesystem::resize_file(dir.file("sparse.bmp"), uint64_t{2} << 40, error);
    if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
    auto bitmap = decode("sparse.bmp");
    ASSERT_NE(bitmap, nullptr);
    // Index 2 is blue. The stream is complete after four bytes, so a decoder that loaded the file
    // to its end first would ask for 2 TiB.
    EXPECT_EQ(bitmap->pixel(0, 0), kBlue);
}

TEST_F(DecodeTest, GifIsIndexedWithItsTransparentEntryClear) {
    // 1 x 10 interlaced: the rows come back in picture order.
    fixtures::GifImage gif{1, 10, {kBlack, kRed, kBlue, kWhite}, {}, 2, true};
    // The index repeats every four rows, which makes a wrong row order visible: interlaced storage
    // runs 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (uint8_t y = 0; y < 10; ++y) gif.indices.push_back(y % 4);
    fixtures::WriteGif(dir.file("frame.gif"), gif);
    auto bitmap = decode("frame.gif");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitsPerPixel(), 8u);
    for (uint32_t y = 0; y < 10; ++y) EXPECT_EQ(bitmap->row(y)[0], y % 4) << y;
    EXPECT_EQ(bitmap->pixel(0, 1), kRed);
    // Row 2 has index 2, the entry named as transparent, so it must come back with alpha 0.
    EXPECT_EQ(bitmap->pixel(0, 2).alpha, 0);
}

TEST_F(DecodeTest, GifScreenOutsideTheFrameIsTheBackground) {
    // 256 entries, none of them white, in the frame's own table: no entry is free for the
    // white of a file without a background colour, so the screen is held as colours.
    std::vector<Colour> full(256);
    // The red value equals the index, so the pixels checked below show which entry was used.
    for (int i = 0; i < 256; ++i) full[size_t(i)] = {uint8_t(i), 0, 0, 255};
    // A frame of 2 x 1 lies at column 2, row 1 of a 4 x 2 screen and covers only the right half of
    // the bottom row.
    fixtures::GifImage gif{2, 1, full, {7, 9}, -1, false, 4, 2, 2, 1, 0, true};
    fixtures::WriteGif(dir.file("full.gif"), gif);
    auto bitmap = decode("full.gif");
    ASSERT_NE(bitmap, nullptr);
    // The depth still reads 8, that of the stored indices, even though this picture is held as
    // colours.
    EXPECT_EQ(bitmap->bitsPerPixel(), 8u);
    EXPECT_EQ(bitmap->width(), 4u);
    EXPECT_EQ(bitmap->height(), 2u);
    EXPECT_EQ(bitmap->pixel(0, 0), kWhite);
    EXPECT_EQ(bitmap->pixel(3, 0), kWhite);
    EXPECT_EQ(bitmap->pixel(2, 1), (Colour{7, 0, 0, 255}));
    EXPECT_EQ(bitmap->pixel(3, 1), (Colour{9, 0, 0, 255}));
    EXPECT_EQ(bitmap->pixel(1, 1), kWhite);
}

TEST_F(DecodeTest, CmykJpegIsConvertedWithAdobeInversion) {
    // Stored inverted, as the Adobe marker that the writer adds says: 255 means no ink. Left
    // half full cyan ink, right half none.
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 16 * 8; ++i) {
        // The columns 0 to 7 of each row get ink and the columns 8 to 15 none, so the colour edge
        // falls on a border between 8 x 8 JPEG blocks.
        const uint8_t cyan = i % 16 < 8 ? 0 : 255;
        cmyk.insert(cmyk.end(), {cyan, 255, 255, 255});
    }
    fixtures::WriteJpeg(dir.file("cmyk.jpg"), 16, 8, 4, cmyk);
    auto bitmap = decode("cmyk.jpg");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitsPerPixel(), 32u);
    // The samples lie well inside each half, and the limits are loose because JPEG does not keep
    // values exactly. Full cyan ink takes away red and leaves green; if the inversion were missed,
    // the two halves would not come out this way.
    const Colour left = bitmap->pixel(1, 4), right = bitmap->pixel(14, 4);
    EXPECT_LT(left.red, 20);
    EXPECT_GT(left.green, 235);
    EXPECT_GT(right.red, 235);
    EXPECT_GT(right.blue, 235);
}

TEST_F(DecodeTest, JpegGreyAndColourBecomeRgb) {
    const std::vector<uint8_t> grey(16 * 8, 200);
    fixtures::WriteJpeg(dir.file("grey.jpg"), 16, 8, 1, grey);
    std::vector<uint8_t> colour;
    for (int i = 0; i < 16 * 8; ++i) colour.insert(colour.end(), {250, 10, 10});
    fixtures::WriteJpeg(dir.file("colour.jpg"), 16, 8, 3, colour);

    auto greyBitmap = decode("grey.jpg");
    ASSERT_NE(greyBitmap, nullptr);
    EXPECT_EQ(greyBitmap->bitsPerPixel(), 8u);
    const Colour g = greyBitmap->pixel(3, 3);
    // A flat picture loses little in JPEG coding, so a small tolerance is enough. The grey
    // channels, in contrast, must equal each other exactly.
    EXPECT_NEAR(g.red, 200, 2);
    EXPECT_EQ(g.red, g.blue);

    auto colourBitmap = decode("colour.jpg");
    ASSERT_NE(colourBitmap, nullptr);
    EXPECT_EQ(colourBitmap->bitsPerPixel(), 24u);
    // The last pixel of the last row also shows that the picture was decoded to its end.
    const Colour c = colourBitmap->pixel(15, 7);
    EXPECT_NEAR(c.red, 250, 6);
    EXPECT_NEAR(c.green, 10, 6);
}

TEST_F(DecodeTest, TiffOneBitIsPackedAndColourGoesThroughRgba) {
    fixtures::TiffImage mono{10, 1, 1, 1, PHOTOMETRIC_MINISWHITE, {0x81, 0x40}};
    fixtures::WriteTiff(dir.file("mono.tif"), mono);
    fixtures::TiffImage rgb{2, 1, 8, 3, PHOTOMETRIC_RGB, {255, 0, 0, 0, 0, 255}};
    fixtures::WriteTiff(dir.file("rgb.tif"), rgb);

    auto monoBitmap = decode("mono.tif");
    ASSERT_NE(monoBitmap, nullptr);
    EXPECT_EQ(monoBitmap->bitsPerPixel(), 1u);
    // With the minimum as white, the meaning of the bits goes into the palette and the row stays
    // as stored: 0x81 is not inverted to 0x7E.
    EXPECT_EQ(monoBitmap->paletteEntry(0), kWhite);
    EXPECT_EQ(monoBitmap->paletteEntry(1), kBlack);
    EXPECT_EQ(monoBitmap->row(0)[0], 0x81);

    auto rgbBitmap = decode("rgb.tif");
    ASSERT_NE(rgbBitmap, nullptr);
    EXPECT_EQ(rgbBitmap->bitsPerPixel(), 24u);
    EXPECT_EQ(rgbBitmap->pixel(0, 0), kRed);
    EXPECT_EQ(rgbBitmap->pixel(1, 0), kBlue);
}

TEST_F(DecodeTest, FormatIsChosenByFirstBytesNotByName) {
    // PNG content under a .bmp name must decode as PNG. The text file below is the reverse: a .png
    // name does not help bytes that match no image format.
    fixtures::WritePng(dir.file("looks-like.bmp"), {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});
    auto bitmap = decode("looks-like.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixel(0, 0), (Colour{1, 2, 3, 255}));
    fixtures::WriteBytes(dir.file("text.png"), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(decodeError("text.png"), imaging::kErrorUndecodable);
}

TEST_F(DecodeTest, PathErrorsAnswerWindowsCodes) {
    fixtures::WriteBytes(dir.file("plain"), {'x'});
    mkdir(dir.file("folder").c_str(), 0700);
    std::u16string loneSurrogate = Utf16(dir.file("a"));
    // A high surrogate followed by a full stop is no valid UTF-16 pair, so the name cannot be
    // converted at all.
    loneSurrogate.push_back(char16_t(0xD800));
    loneSurrogate += u".png";
    // Two limits are met here: 5000 characters exceed the 4096 that Linux allows for a path, while
    // the 300 below exceed the 255 allowed for one name in a path of acceptable length. Both give
    // the same code.
    const std::u16string tooLong = Utf16(dir.path() + "/" + std::string(5000, 'a'));
    const std::u16string longName = Utf16(dir.path() + "/" + std::string(300, 'a'));

    // A missing file in an existing folder differs from a missing folder. An empty path, or a
    // plain file used as a folder, counts as a path that is not found.
    EXPECT_EQ(decodeError(std::string("missing.png")), win::kErrorFileNotFound);
    EXPECT_EQ(decodeError(std::string("missing/file.png")), win::kErrorPathNotFound);
    EXPECT_EQ(decodeError(u""), win::kErrorPathNotFound);
    EXPECT_EQ(decodeError(std::string("plain/inside.png")), win::kErrorPathNotFound);
    EXPECT_EQ(decodeError(std::string("folder")), win::kErrorAccessDenied);
    EXPECT_EQ(decodeError(loneSurrogate), win::kErrorInvalidName);
    EXPECT_EQ(decodeError(tooLong), win::kErrorFilenameExcedRange);
    EXPECT_EQ(decodeError(longName), win::kErrorFilenameExcedRange);
}

TEST_F(DecodeTest, FifoIsRefusedWithoutWaitingForAWriter) {
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a decoder that waited would hang the test instead of failing it.
    EXPECT_EQ(decodeError(std::string("pipe")), imaging::kErrorUndecodable);
}

// The decoder names a file by the same bytes as the platform layer's file routines, in the
// system code page, whichever that is.
TEST_F(DecodeTest, NonAsciiPathsNameTheFileThePlatformLayerNames) {
    const std::u16string name = Utf16(dir.path() + "/") + u"\u56FE.png";
    for (const char* codePage : {"UTF-8", "GBK"}) {
        // The code page must be set before any name is converted. The same character takes three
        // bytes in UTF-8 and two in GBK, so the two rounds use different file names on disk.
        setenv("BRAMBLEWAY_CODEPAGE", codePage, 1);
        ASSERT_TRUE(win::CreateEmptyFileIfMissing(name)) << codePage;
        std::filesystem::path native;
        ASSERT_EQ(win::ToNativePath(name, native), 0u);
        // The platform layer has created an empty file; this fills the one at the same native
        // bytes. Had Decode converted the name in another way, it would not find the picture.
        fixtures::WritePng(native.string(), {1, 1, PNG_COLOR_TYPE_GRAY, 8, {7}});
        std::unique_ptr<Bitmap> bitmap;
        EXPECT_EQ(imaging::Decode(name.c_str(), bitmap), 0) << codePage;
        EXPECT_TRUE(win::FileExists(name)) << codePage;
        std::filesystem::remove(native);
    }
    // A unit that the code page cannot hold names no file at all.
    setenv("BRAMBLEWAY_CODEPAGE", "ISO-8859-1", 1);
    // The character has no place in ISO-8859-1, so the answer is an invalid name and not a missing
    // file.
    EXPECT_EQ(decodeError(name), win::kErrorInvalidName);
    // The environment belongs to the whole process, so the setting would otherwise reach the tests
    // that run afterwards.
    unsetenv("BRAMBLEWAY_CODEPAGE");
}

// The first bytes of a good file of each format, cut short; keep 0 keeps half.
std::vector<uint8_t> Truncated(const std::string& path, size_t keep) {
    auto bytes = fixtures::ReadBytes(path);
    // The smaller of the two sizes is taken because resize would otherwise lengthen a shorter file
    // with zero bytes.
    bytes.resize(keep ? std::min(bytes.size(), keep) : bytes.size() / 2);
    return bytes;
}

TEST_F(DecodeTest, TruncatedAndCorruptFilesAreUndecodable) {
    std::vector<uint8_t> noise(64 * 64 * 3);
    // The values run through 0 to 250 in mixed order and repeat every 251 bytes, so the sample
    // files get the same content in each run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
    fixtures::WritePng(dir.file("good.png"), {64, 64, PNG_COLOR_TYPE_RGB, 8, noise});
    fixtures::WriteJpeg(dir.file("good.jpg"), 64, 64, 3, noise);
    fixtures::WriteTiff(dir.file("good.tif"), {64, 64, 8, 3, PHOTOMETRIC_RGB, noise});
    fixtures::GifImage gif{64, 64, {kBlack, kWhite}, std::vector<uint8_t>(64 * 64, 1)};
    fixtures::WriteGif(dir.file("good.gif"), gif);
    // 64 pixels of 3 bytes make 192, already a multiple of 4, so the noise serves as BMP rows
    // without padding.
    auto bmp = fixtures::BmpBytes({64, 64, 24, 0, {}, {}, std::vector<uint8_t>(noise)});

    auto corruptPng = fixtures::ReadBytes(dir.file("good.png"));
    corruptPng[40] ^= 0xFF;  // inside the header chunk: its checksum no longer matches
    // The cuts fall in different places: within a signature, within a header and within the pixel
    // data. For BMP even a single missing byte at the end counts as undecodable. The last four are
    // complete files with headers that must be refused: a zero side, a compressed picture marked
    // top-down, and a depth of 2.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png-signature-only", Truncated(dir.file("good.png"), 8)},
        {"png-half", Truncated(dir.file("good.png"), 0)},
        {"png-bad-crc", corruptPng},
        {"jpeg-marker-only", {0xFF, 0xD8, 0xFF}},
        {"jpeg-header-cut", Truncated(dir.file("good.jpg"), 100)},
        {"gif-header-cut", Truncated(dir.file("good.gif"), 10)},
        {"gif-data-cut", Truncated(dir.file("good.gif"), 40)},
        {"tiff-header-cut", Truncated(dir.file("good.tif"), 8)},
        {"tiff-data-cut", Truncated(dir.file("good.tif"), 0)},
        {"bmp-header-cut", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30)},
        {"bmp-rows-cut", std::vector<uint8_t>(bmp.begin(), bmp.end() - 1)},
        {"bmp-zero-width", fixtures::BmpBytes({0, 1, 24, 0, {}, {}, {0, 0, 0, 0}})},
        {"bmp-zero-height", fixtures::BmpBytes({1, 0, 24, 0, {}, {}, {}})},
        {"bmp-rle-top-down", fixtures::BmpBytes({1, 1, 8, 1, {}, {kBlack}, {0, 1}, true})},
        {"bmp-depth-2", fixtures::BmpBytes({1, 1, 2, 0, {}, {kBlack}, {0, 0, 0, 0}})},
    };
    for (const auto& c : cases) {
        fixtures::WriteBytes(dir.file(c.name), c.bytes);
        // The names carry no extension, which does no harm because the format is taken from the
        // content.
        EXPECT_EQ(decodeError(std::string(c.name)), imaging::kErrorUndecodable) << c.name;
    }
}

TEST_F(DecodeTest, TiffErrorsStayOffStderr) {
    // The signature is that of a TIFF, but the directory offset of 0xFFFF points far beyond the 8
    // bytes of the file. libtiff reports such errors on stderr unless its handler is replaced.
    fixtures::WriteBytes(dir.file("broken.tif"), {'I', 'I', '*', 0, 0xFF, 0xFF, 0, 0});
    ::testing::internal::CaptureStderr();
    decodeError(std::string("broken.tif"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A header that claims 100000 x 100000 pixels, patched into a small good file.
TEST_F(DecodeTest, AbsurdSizesAreRefusedBeforeAllocating) {
    auto bmp = fixtures::BmpBytes({1, 1, 24, 0, {}, {}, {0, 0, 0, 0}});
    // Width and height start at bytes 18 and 22. Each gets 100000, which is 0x000186A0, lowest
    // byte first as A0 86 01 00.
    for (int at : {18, 22}) {
        for (int i = 0; i < 4; ++i) bmp[size_t(at + i)] = uint8_t(100000 >> (8 * i));
    }
    fixtures::WriteBytes(dir.file("huge.bmp"), bmp);

    // A PNG header chunk and a little image data, with their checksums.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one PNG chunk: length, type, data and checksum, with numbers highest byte first. The
    // length counts the data alone.
    auto chunk = [&png](const char* type, std::vector<uint8_t> data) {
        for (int i = 3; i >= 0; --i) png.push_back(uint8_t(data.size() >> (8 * i)));
        // Taken after the length has been written, because the checksum covers the type and the
        // data but not the length.
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const auto crc = uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
        for (int i = 3; i >= 0; --i) png.push_back(uint8_t(crc >> (8 * i)));
    };
    // The bytes 0 1 0x86 0xA0 are 100000 for each side, followed by depth 8 and colour type 2,
    // which is RGB. The checksum must be right, or the file would be refused as corrupt before its
    // size mattered.
    chunk("IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    fixtures::WriteBytes(dir.file("huge.png"), png);

    fixtures::GifImage gif{1, 1, {kBlack, kWhite}, {1}};
    fixtures::WriteGif(dir.file("huge.gif"), gif);
    auto gifBytes = fixtures::ReadBytes(dir.file("huge.gif"));
    // The frame's width and height (little-endian 16 bits) are capped at 65535 by the format.
    const auto frame = std::find(gifBytes.begin(), gifBytes.end(), uint8_t{0x2C});
    ASSERT_NE(frame, gifBytes.end());
    for (int i = 5; i <= 8; ++i) frame[i] = 0xFF;
    fixtures::WriteBytes(dir.file("huge.gif"), gifBytes);

    fixtures::WriteTiff(dir.file("huge.tif"), {1, 1, 8, 3, PHOTOMETRIC_RGB, {1, 2, 3}});
    // A good file is reopened for update and only its directory is rewritten, so the claimed size
    // no longer fits the three bytes of pixels.
    TIFF* tiff = TIFFOpen(dir.file("huge.tif").c_str(), "r+");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 100000u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 100000u);
    TIFFRewriteDirectory(tiff);
    TIFFClose(tiff);

    for (const char* name : {"huge.bmp", "huge.png", "huge.gif", "huge.tif"}) {
        const int rc = decodeError(std::string(name));
        // Either refusal will do for the group as a whole; the two checks after the loop hold BMP
        // and PNG to the memory code.
        EXPECT_TRUE(rc == imaging::kErrorOutOfMemory || rc == imaging::kErrorUndecodable)
            << name << " " << rc;
    }
    EXPECT_EQ(decodeError(std::string("huge.bmp")), imaging::kErrorOutOfMemory);
    EXPECT_EQ(decodeError(std::string("huge.png")), imaging::kErrorOutOfMemory);
}

TEST(BitmapTest, CreateRefusesZeroAndOversizedSides) {
    std::unique_ptr<Bitmap> bitmap;
    EXPECT_EQ(Bitmap::Create(Bitmap::Layout::Rgb24, 0, 5, 24, bitmap), imaging::kErrorUndecodable);
    // A zero side counts as a bad picture, but one past the limit counts as too large, hence the
    // different codes.
    EXPECT_EQ(Bitmap::Create(Bitmap::Layout::Rgb24, imaging::kMaxSide + 1, 1, 24, bitmap),
              imaging::kErrorOutOfMemory);
    // The total is limited too: 65535 x 65535 pixels of 4 bytes would need about 17 GB.
    EXPECT_EQ(Bitmap::Create(Bitmap::Layout::Rgba32, 65535, 65535, 32, bitmap),
              imaging::kErrorOutOfMemory);
    EXPECT_EQ(bitmap, nullptr);
    // The depth of 8 passed here does not show in bitsPerPixel(), which answers 1 for this layout.
    // Nine dots need (9 + 7) / 8 = 2 bytes a row.
    ASSERT_EQ(Bitmap::Create(Bitmap::Layout::Mono1, 9, 2, 8, bitmap), 0);
    EXPECT_EQ(bitmap->bitsPerPixel(), 1u);
    EXPECT_EQ(bitmap->stride(), 2u);
    // An index beyond the table is answered with opaque black.
    EXPECT_EQ(bitmap->paletteEntry(300), kBlack);
}

}  // namespace
