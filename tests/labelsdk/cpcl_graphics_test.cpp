// Images from files and from the application's rows, as they reach the printer.
#include "cpcl_graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cpcl_printer_fixture.h"
#include "larkwire.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"

using larkwire::QelCpclStatus;

namespace {

// Writes small BMP files and checks the dots that CPCL_AddImageA and CPCL_AddImageW make of them.
// PutLE appends a number low byte first, Bmp builds a whole file from such fields, and File stores
// it under a name that the fixture deletes after the test. The image then travels from disk
// through the handle's buffer to the loopback printer. Light dots arrive as 1 bits, and so do the
// pad bits at the end of a row.
void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An uncompressed BMP, stored bottom up. rows: top row first, each row's bytes as stored.
std::string Bmp(int width, int height, int bitsPerPixel, const std::vector<std::string>& rows,
                const std::string& palette = "") {
    // BMP rows are padded to a multiple of 4 bytes: 10 dots of 1 bit take 4, and 9 dots of 24
    // bits, 27 bytes, take 28.
    const uint32_t stride = ((uint32_t(width) * bitsPerPixel + 31) / 32) * 4;
    // The dots start after the 14-byte file header, the 40-byte info header and the palette; with
    // two palette entries that is byte 62.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    std::string out = "BM";
    PutLE(out, offset + stride * uint32_t(height), 4);
    PutLE(out, 0, 4);
    PutLE(out, offset, 4);
    PutLE(out, 40, 4);
    PutLE(out, uint32_t(width), 4);
    PutLE(out, uint32_t(height), 4);
    PutLE(out, 1, 2);
    PutLE(out, uint32_t(bitsPerPixel), 2);
    PutLE(out, 0, 4);
    PutLE(out, stride * uint32_t(height), 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    // A palette entry takes 4 bytes, so this is the number of colours.
    PutLE(out, uint32_t(palette.size() / 4), 4);
    PutLE(out, 0, 4);
    out += palette;
    // A positive height means that the bottom row is stored first, so the rows are written in
    // reverse.
    for (int y = height - 1; y >= 0; --y) {
        std::string row = rows[size_t(y)];
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

// Black entry 0, white entry 1, as blue, green, red, reserved.
const std::string kBlackWhite("\0\0\0\0\xff\xff\xff\0", 8);

// Remembers the image files of a test and removes them afterwards, even if an assertion ended the
// test early.
class CpclImage : public CpclPrinterTest {
  protected:
    // The base version has to be called, as it destroys the handle and clears the shared status.
    void TearDown() override {
        CpclPrinterTest::TearDown();
        for (const std::string& path : files) std::remove(path.c_str());
    }

    std::string File(const std::string& bytes) {
        // CTest runs the cases as parallel processes: each names its files by its own pid.
        const std::string path = ::testing::TempDir() + "larkwire-image-" +
                                 std::to_string(testsupport::ProcessId()) + "-" +
                                 std::to_string(files.size()) + ".bmp";
        // Binary mode keeps Windows from turning a 0x0A among the dots into CR LF. The temporary
        // stream closes at the end of the statement, so the file is complete before its path is
        // used.
        std::ofstream(path, std::ios::binary) << bytes;
        // The size of this list also numbers the next file, so leaving this out would reuse the
        // name.
        files.push_back(path);
        return path;
    }

    std::vector<std::string> files;
};

TEST_F(CpclImage, MonoImageGoesOutWithLightDotsSetAndPadBitsSet) {
    // 10 dots wide: the six low bits of each row's second byte are pad.
    const std::string path = File(Bmp(10, 2, 1, {"\x0f\x40", "\xf0\x80"}, kBlackWhite));
    ASSERT_EQ(CPCL_AddImageA(handle, 0, 3, 4, path.c_str()), 0);
    // The second byte 0x40 carries two dots, 01; with its six pad bits set it becomes 0x7f.
    // Likewise 0x80 becomes 0xbf. The top row goes out first although the file stores it last.
    const std::string expected = "COMPRESSED-GRAPHICS 2 2 3 4 \x0f\x7f\xf0\xbf";
    EXPECT_EQ(Sent(expected), expected);
}

TEST_F(CpclImage, ColourImagesAreReducedAndInverted) {
    const std::string white(3 * 9, '\xff');
    const std::string black(3 * 9, '\0');
    const std::string whitePath = File(Bmp(9, 2, 24, {white, white}));
    const std::string blackPath = File(Bmp(9, 1, 24, {black}));
    ASSERT_EQ(CPCL_AddImageA(handle, 1, 0, 0, whitePath.c_str()), 0);
    const std::string light = "VCOMPRESSED-GRAPHICS 2 2 0 0 \xff\xff\xff\xff";
    EXPECT_EQ(Sent(light), light);
    const testsupport::QelString wide(blackPath.begin(), blackPath.end());
    ASSERT_EQ(CPCL_AddImageW(handle, 0, 0, 0, wide.c_str()), 0);
    // The length of 30, 28 for the header and 2 for the dots, is given because the first dot byte
    // is zero. The ninth black dot is the clear top bit of 0x7f, and the other seven bits are pad.
    const std::string dark = std::string("COMPRESSED-GRAPHICS 2 1 0 0 \0\x7f", 30);
    EXPECT_EQ(Sent(dark), dark);
}

TEST_F(CpclImage, ImageAIsTheWayOutOfALatchedStatus) {
    EXPECT_EQ(CPCL_SetSpeed(handle, 9), QEL_ERR_PARAM);
    const std::string path = File(Bmp(8, 1, 1, {"\x81"}, kBlackWhite));
    const testsupport::QelString wide(path.begin(), path.end());
    // The wide form respects the latched status, so even a good file is refused.
    EXPECT_EQ(CPCL_AddImageW(handle, 0, 0, 0, wide.c_str()), QEL_ERR_PARAM);
    // The same file succeeds here because the narrow form overwrites the status with the result of
    // its path conversion.
    ASSERT_EQ(CPCL_AddImageA(handle, 0, 0, 0, path.c_str()), 0);
    ASSERT_EQ(CPCL_Print(handle), 0);
    // Image data has no line end, so PRINT follows the last dot byte directly.
    const std::string expected = "COMPRESSED-GRAPHICS 1 1 0 0 \x81PRINT\r\n";
    EXPECT_EQ(Sent(expected), expected);
}

// 7992 dots fill 999 bytes, the widest row allowed; 7993 dots need a 1000th byte.
TEST_F(CpclImage, WidthLimitAndModelCheckRollBack) {
    const std::string path7992 = File(Bmp(7992, 1, 24, {std::string(3 * 7992, '\xff')}));
    const std::string path7993 = File(Bmp(7993, 1, 24, {std::string(3 * 7993, '\xff')}));
    ASSERT_EQ(CPCL_AddImageA(handle, 0, 0, 0, path7992.c_str()), 0);
    const std::string header = "COMPRESSED-GRAPHICS 999 1 0 0 ";
    EXPECT_EQ(Sent(header + std::string(999, '\xff')), header + std::string(999, '\xff'));
    EXPECT_EQ(CPCL_AddImageA(handle, 0, 0, 0, path7993.c_str()), QEL_ERR_PARAM);
    // The refused image has left nothing behind for the next command to send.
    EXPECT_EQ(Printer(handle)->context->length, 0u);

    larkwire::QelLabelContext* context = nullptr;
    ASSERT_EQ(larkwire::QelContextCreate(&context, 0x0101), 0);
    // Stands for three bytes already pending, which a failed append must keep.
    context->length = 3;
    const std::u16string wide(path7992.begin(), path7992.end());
    EXPECT_EQ(larkwire::CpclAppendImageFile(context, 0, 0, 0, wide.c_str()), QEL_ERR_MODEL_TYPE);
    EXPECT_EQ(context->length, 3u);
    EXPECT_GE(context->capacity, 999u + 32u);  // grown before the model was looked at
    // The missing file is reported even for a model without CPCL: the file is loaded before the
    // model is checked.
    EXPECT_EQ(larkwire::CpclAppendImageFile(context, 0, 0, 0, u"/nonexistent.png"), 2);
    larkwire::QelContextFree(context);
}

// The rows and the header together must fit: a single row of 250 bytes fits a fresh 256-byte
// buffer, its header does not.
TEST_F(CpclImage, SingleRowOnAFreshHandleHasRoomForItsHeader) {
    // 2000 dots are 250 bytes, and with the 30-byte header the command needs 280.
    const std::string path = File(Bmp(2000, 1, 24, {std::string(3 * 2000, '\xff')}));
    ASSERT_EQ(CPCL_AddImageA(handle, 0, 0, 0, path.c_str()), 0);
    const std::string header = "COMPRESSED-GRAPHICS 250 1 0 0 ";
    EXPECT_EQ(Sent(header + std::string(250, '\xff')), header + std::string(250, '\xff'));

    // The first handle has already sent a long command, so a second one provides a buffer that has
    // not grown.
    void* fresh = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&fresh, "QLR80"), 0);
    ASSERT_EQ(QelPortOpenA(fresh, testsupport::NullFilePort().c_str()), 0);
    const std::vector<uint8_t> rows(250, 0x5A);
    EXPECT_EQ(CPCL_AddImageData(fresh, 0, 250, 1, 0, 0, rows.data()), 0);
    QelPrinterDestroy(fresh);
}

TEST_F(CpclImage, UndecodableFilesFail) {
    // Starts with the BMP signature, so it fails on what follows and not on its first two bytes.
    const std::string garbage = File("BM this is not an image");
    const int result = CPCL_AddImageA(handle, 0, 0, 0, garbage.c_str());
    EXPECT_NE(result, 0);
    // The decoding failure is latched like any other.
    EXPECT_EQ(QelCpclStatus, result);
    EXPECT_EQ(Printer(handle)->context->length, 0u);
}

}  // namespace
