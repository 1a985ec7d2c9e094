// The Windows decoder: what GDI+ reports for each kind of file, and the codes of files that
// cannot be opened or decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ImageFiles.h"
#include "imaging/Bitmap.h"
#include "testsupport/System.h"
#include "win/Errors.h"

namespace {

using imaging::Bitmap;
using imaging::Colour;

constexpr Colour kBlack{0, 0, 0, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kRed{255, 0, 0, 255};
constexpr Colour kBlue{0, 0, 255, 255};

// Gives each test an empty place for its files: the folder is made before the test body and
// removed with its contents afterwards. The process id in its name keeps test processes running at
// the same time out of each other's files.
class GdiplusDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        fixtures::WriteBytes(path.string(), bytes);
        return path;
    }
    // Hands back the decoder's code unchanged, so that tests can compare it with 0, a Windows
    // error or the library's own code.
    static int decode(const std::filesystem::path& path, std::unique_ptr<Bitmap>& bitmap) {
        return imaging::Decode(testsupport::PathText(path).c_str(), bitmap);
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("imaging-gdiplus-" + std::to_string(testsupport::ProcessId()));
};

TEST_F(GdiplusDecodeTest, OneBitBmpIsPackedWithItsTwoEntries) {
    // Ten dots take two bytes, and two more pad each row to the 4 bytes that BMP asks for.
    const auto path = write(
        "mono.bmp", fixtures::BmpBytes(
                        {10, 2, 1, 0, {}, {kWhite, kBlack}, {0xF0, 0xC0, 0, 0, 0x0F, 0x00, 0, 0}}));
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_EQ(decode(path, bitmap), 0);
    EXPECT_EQ(bitmap->layout(), Bitmap::Layout::Mono1);
    EXPECT_EQ(bitmap->bitsPerPixel(), 1u);
    EXPECT_EQ(bitmap->paletteEntry(0), kWhite);
    EXPECT_EQ(bitmap->paletteEntry(1), kBlack);
    EXPECT_EQ(bitmap->row(0)[0], 0xF0);
    // Only dots 8 and 9 live in this byte; the mask leaves the six pad bits out of the comparison.
    EXPECT_EQ(bitmap->row(0)[1] & 0xC0, 0xC0);
    EXPECT_EQ(bitmap->row(1)[0], 0x0F);
}

TEST_F(GdiplusDecodeTest, DeeperBmpsKeepTheirDepthAndColours) {
    struct Case {
        const char* name;
        fixtures::BmpImage bmp;
        Colour topLeft, bottomRight;
    };
    // BMP stores blue first, so the bytes 0, 0, 255 are red and 1, 2, 3 become {3, 2, 1}. In the
    // 8-bit case the pixels are palette indices: 1 at the top left is red, 2 at the bottom right
    // is blue.
    const Case cases[] = {
        {"8-bit", {2, 2, 8, 0, {}, {kBlack, kRed, kBlue}, {1, 0, 0, 0, 0, 2, 0, 0}}, kRed, kBlue},
        {"24-bit", {1, 2, 24, 0, {}, {}, {0, 0, 255, 0, 1, 2, 3, 0}}, kRed, {3, 2, 1, 255}},
        // The alpha byte of a 32-bit file is not alpha.
        {"32-bit", {1, 1, 32, 0, {}, {}, {9, 8, 7, 0}}, {7, 8, 9, 255}, {7, 8, 9, 255}},
    };
    for (const auto& c : cases) {
        const auto path = write(std::string(c.name) + ".bmp", fixtures::BmpBytes(c.bmp));
        std::unique_ptr<Bitmap> bitmap;
        ASSERT_EQ(decode(path, bitmap), 0) << c.name;
        EXPECT_EQ(bitmap->bitsPerPixel(), c.bmp.bitCount) << c.name;
        EXPECT_EQ(bitmap->pixel(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(bitmap->pixel(bitmap->width() - 1, bitmap->height() - 1), c.bottomRight)
            << c.name;
    }
}

TEST_F(GdiplusDecodeTest, FilesThatCannotBeReadAnswerWindowsCodesOrMinus21) {
    std::unique_ptr<Bitmap> bitmap;
    EXPECT_EQ(decode(folder / "missing.bmp", bitmap), int(win::kErrorFileNotFound));
    // A missing parent folder has a code of its own, distinct from that of a missing file.
    EXPECT_EQ(decode(folder / "missing" / "file.bmp", bitmap), int(win::kErrorPathNotFound));
    EXPECT_EQ(decode(folder, bitmap), int(win::kErrorAccessDenied));
    EXPECT_EQ(decode(write("text.bmp", {'h', 'e', 'l', 'l', 'o'}), bitmap),
              imaging::kErrorUndecodable);
    // One pointer went through all four failures, so this shows that none of them left a bitmap
    // behind.
    EXPECT_EQ(bitmap, nullptr);
}

TEST_F(GdiplusDecodeTest, RowsGoToASinkTopRowFirst) {
    const auto path =
        write("rows.bmp",
              fixtures::BmpBytes({1, 3, 24, 0, {}, {}, {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0}}));
    struct Rows : imaging::RowSink {
        int begin(const imaging::ImageFormat& format) override {
            height = format.height;
            return 0;
        }
        void row(uint32_t y, const uint8_t* pixels) override {
            // Mixes the row number with the row's first byte, so both the order of calls and the
            // numbering show in the text. Rows 0, 1, 2 hold 1, 2, 3 and give "135"; the same rows
            // delivered from the bottom up would give "531", or "333" if numbered from 0 in that
            // order.
            firsts += char('0' + y + pixels[0]);
        }
        uint32_t height = 0;
        std::string firsts;
    } rows;
    ASSERT_EQ(imaging::DecodeRows(testsupport::PathText(path).c_str(), rows), 0);
    EXPECT_EQ(rows.height, 3u);
    EXPECT_EQ(rows.firsts, "135");  // row y starts with byte y + 1
}

}  // namespace
