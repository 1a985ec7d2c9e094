// The CPCL command texts, their argument checks and their placing in a buffer.
#include "cpcl_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "larkwire.h"

using namespace larkwire;

namespace {

// Checks how command structs become CPCL text, with no printer, port or latched status involved.
// Format runs CpclFormatCommand on a buffer of its own and returns the code together with the
// bytes up to the final position, so an empty string also shows that a refused command did not
// move the position. One table runs its commands against a model with CPCL and a model without it.
// The other tests pin the exact limits of line and buffer, and the graphics command, whose rows
// are raw bytes.
constexpr uint32_t kCpclModel = 0x40010040;
// A model code without the CPCL bit, for which formatting fails with QEL_ERR_MODEL_TYPE.
constexpr uint32_t kReceiptModel = 0x01010003;

struct Formatted {
    int result;
    // What was written up to the final position; empty if the position did not move.
    std::string bytes;
};

// The default room of 1024 bytes is more than the longest line of 509, so the buffer limit plays
// no part unless a test passes a smaller size.
template <typename Command>
Formatted Format(const Command& command, uint32_t modelCode = kCpclModel, uint32_t size = 1024) {
    std::vector<uint8_t> buffer(size, 0);
    uint32_t position = 0;
    const int result = CpclFormatCommand(modelCode, command, buffer.data(), size, &position);
    // Cutting at the position, not at the first zero, keeps whatever bytes the formatter counted
    // as written.
    return {result, std::string(buffer.begin(), buffer.begin() + position)};
}

struct Case {
    const char* name;
    // Takes the model code as its argument, so that one command can be tried on both models.
    std::function<Formatted(uint32_t)> format;
    // In the table 0 is success and -1 a refused argument.
    int result;
    std::string bytes;
};

// Hides the command's type so that different structs fit one table. The lambda copies the struct
// but not the text its pointers lead to; string literals live long enough, the c_str() of a
// temporary would not.
template <typename Command>
std::function<Formatted(uint32_t)> Of(Command command) {
    return [command](uint32_t model) { return Format(command, model); };
}

TEST(CpclFormat, CommandsAndChecks) {
    // Neighbouring rows mark the edges of a rule. Barcode ratios 4, 20 and 30 pass while 5, 19 and
    // 31 fail, so there are two separate ranges. Rotations 1 to 3 pick TEXT90 to TEXT270, and the
    // others tried, 7 and -1, fall back to plain TEXT. QR levels 0 to 3 give L, M, Q and H, and 4
    // and -1 also give H, whereas a wrong QR model is refused. The text with "%d" comes out
    // unchanged, so text is not treated as a format string. With barcode text switched off the
    // remaining numbers are ignored, even out of range ones.
    const Case cases[] = {
        {"label", Of(CpclLabel{0, 400, 1}), 0, "! 0 200 200 400 1\r\n"},
        {"label unchecked", Of(CpclLabel{-5, -1, 0}), 0, "! -5 200 200 -1 0\r\n"},
        {"align left", Of(CpclAlign{0}), 0, "LEFT\r\n"},
        {"align center", Of(CpclAlign{1}), 0, "CENTER\r\n"},
        {"align right", Of(CpclAlign{2}), 0, "RIGHT\r\n"},
        {"align 3", Of(CpclAlign{3}), -1, ""},
        {"align -1", Of(CpclAlign{-1}), -1, ""},
        {"text", Of(CpclText{0, 4, 0, 30, 40, "Hello"}), 0, "TEXT 4 0 30 40 Hello\r\n"},
        {"text 90", Of(CpclText{1, 0, 7, 1, 2, "a"}), 0, "TEXT90 0 7 1 2 a\r\n"},
        {"text 180", Of(CpclText{2, 1, 1, 1, 2, "a"}), 0, "TEXT180 1 1 1 2 a\r\n"},
        {"text 270", Of(CpclText{3, 3, 1, 1, 2, "a"}), 0, "TEXT270 3 1 1 2 a\r\n"},
        {"text rotation 7", Of(CpclText{7, 5, 1, 1, 2, "a"}), 0, "TEXT 5 1 1 2 a\r\n"},
        {"text rotation -1", Of(CpclText{-1, 8, 1, 1, 2, "a"}), 0, "TEXT 8 1 1 2 a\r\n"},
        {"text font 55", Of(CpclText{0, 55, 0, -1, -2, "a"}), 0, "TEXT 55 0 -1 -2 a\r\n"},
        {"text empty", Of(CpclText{0, 0, 0, 0, 0, ""}), 0, "TEXT 0 0 0 0 \r\n"},
        {"text raw bytes", Of(CpclText{0, 0, 0, 0, 0, "%d\xd6\xd0"}), 0,
         "TEXT 0 0 0 0 %d\xd6\xd0\r\n"},
        {"text font 2", Of(CpclText{0, 2, 0, 0, 0, "a"}), -1, ""},
        {"text font 6", Of(CpclText{0, 6, 0, 0, 0, "a"}), -1, ""},
        {"text size 8", Of(CpclText{0, 0, 8, 0, 0, "a"}), -1, ""},
        {"text size -1", Of(CpclText{0, 0, -1, 0, 0, "a"}), -1, ""},
        {"barcode", Of(CpclBarCode{0, 0, 1, 1, 50, 10, 20, "123"}), 0,
         "BARCODE 128 1 1 50 10 20 123\r\n"},
        {"barcode vertical upce5", Of(CpclBarCode{1, 41, 2, 20, 50, 10, 20, "1"}), 0,
         "VBARCODE UPCE5 2 20 50 10 20 1\r\n"},
        {"barcode ratio 30", Of(CpclBarCode{0, 10, 2, 30, 50, 10, 20, "1"}), 0,
         "BARCODE EAN13 2 30 50 10 20 1\r\n"},
        {"barcode ratio 4", Of(CpclBarCode{0, 23, 2, 4, 5, 1, 2, "1"}), 0,
         "BARCODE INDUST2OF5C 2 4 5 1 2 1\r\n"},
        {"barcode ratio 5", Of(CpclBarCode{0, 0, 1, 5, 50, 10, 20, "1"}), -1, ""},
        {"barcode ratio 19", Of(CpclBarCode{0, 0, 1, 19, 50, 10, 20, "1"}), -1, ""},
        {"barcode ratio 31", Of(CpclBarCode{0, 0, 1, 31, 50, 10, 20, "1"}), -1, ""},
        {"barcode type 42", Of(CpclBarCode{0, 42, 1, 1, 50, 10, 20, "1"}), -1, ""},
        {"barcode type -1", Of(CpclBarCode{0, -1, 1, 20, 50, 10, 20, "1"}), -1, ""},
        {"barcode text off", Of(CpclBarCodeText{0, 99, -7, 123}), 0, "BARCODE-TEXT OFF\r\n"},
        {"barcode text on", Of(CpclBarCodeText{-1, 7, 0, 5}), 0, "BARCODE-TEXT 7 0 5\r\n"},
        {"qr", Of(CpclQRCode{0, 10, 20, 2, 6, 1, "abc"}), 0,
         "B QR 10 20 M 2 U 6 \r\nM,abc\r\nENDQR\r\n"},
        {"qr vertical level L", Of(CpclQRCode{5, 1, 2, 1, 0, 0, "x"}), 0,
         "VB QR 1 2 M 1 U 0 \r\nL,x\r\nENDQR\r\n"},
        {"qr level Q", Of(CpclQRCode{0, 1, 2, 1, 99, 2, "x"}), 0,
         "B QR 1 2 M 1 U 99 \r\nQ,x\r\nENDQR\r\n"},
        {"qr level H", Of(CpclQRCode{0, 1, 2, 1, 3, 3, "x"}), 0,
         "B QR 1 2 M 1 U 3 \r\nH,x\r\nENDQR\r\n"},
        {"qr level 4", Of(CpclQRCode{0, 1, 2, 1, 3, 4, "x"}), 0,
         "B QR 1 2 M 1 U 3 \r\nH,x\r\nENDQR\r\n"},
        {"qr level -1", Of(CpclQRCode{0, 1, 2, 1, 3, -1, "x"}), 0,
         "B QR 1 2 M 1 U 3 \r\nH,x\r\nENDQR\r\n"},
        {"qr model 0", Of(CpclQRCode{0, 1, 2, 0, 3, 1, "x"}), -1, ""},
        {"qr model 3", Of(CpclQRCode{0, 1, 2, 3, 3, 1, "x"}), -1, ""},
        {"pdf417", Of(CpclPDF417{0, 1, 2, 3, 4, 5, 0, 8, "d"}), 0,
         "BARCODE PDF-417 1 2 XD 3 YD 4 C 5 R 0 S 8 B0\r\nd\r\nENDPDF\r\n"},
        {"pdf417 vertical", Of(CpclPDF417{1, 1, 2, 3, 4, 30, 90, 0, "d"}), 0,
         "VBARCODE PDF-417 1 2 XD 3 YD 4 C 30 R 90 S 0 B0\r\nd\r\nENDPDF\r\n"},
        {"pdf417 columns 0", Of(CpclPDF417{0, 1, 2, 3, 4, 0, 1, 1, "d"}), -1, ""},
        {"pdf417 columns 31", Of(CpclPDF417{0, 1, 2, 3, 4, 31, 1, 1, "d"}), -1, ""},
        {"pdf417 rows 91", Of(CpclPDF417{0, 1, 2, 3, 4, 1, 91, 1, "d"}), -1, ""},
        {"pdf417 security 9", Of(CpclPDF417{0, 1, 2, 3, 4, 1, 1, 9, "d"}), -1, ""},
        {"box", Of(CpclShape{"BOX", 0, 1, -2, 3, 4}), 0, "BOX 0 1 -2 3 4\r\n"},
        {"line", Of(CpclShape{"LINE", 5, 6, 7, 8, 9}), 0, "LINE 5 6 7 8 9\r\n"},
        {"font size", Of(CpclFontSize{16, 127}), 0, "SETMAG 16 127\r\n"},
        {"font size 0", Of(CpclFontSize{0, 0}), 0, "SETMAG 0 0\r\n"},
        {"font width 17", Of(CpclFontSize{17, 1}), -1, ""},
        {"font height 128", Of(CpclFontSize{1, 128}), -1, ""},
        {"density", Of(CpclSetting{"CONTRAST", 0, 3, 3}), 0, "CONTRAST 3\r\n"},
        {"density 4", Of(CpclSetting{"CONTRAST", 0, 3, 4}), -1, ""},
        {"prefeed -4000", Of(CpclSetting{"PREFEED", -4000, 4000, -4000}), 0, "PREFEED -4000\r\n"},
        {"postfeed 4000", Of(CpclSetting{"POSTFEED", -4000, 4000, 4000}), 0, "POSTFEED 4000\r\n"},
        {"prefeed -4001", Of(CpclSetting{"PREFEED", -4000, 4000, -4001}), -1, ""},
        {"underline on", Of(CpclUnderline{-3}), 0, "UNDERLINE ON\r\n"},
        {"underline off", Of(CpclUnderline{0}), 0, "UNDERLINE OFF\r\n"},
        {"print", Of(CpclKeyword{"PRINT"}), 0, "PRINT\r\n"},
        {"extreme numbers", Of(CpclShape{"BOX", INT32_MIN, INT32_MAX, 0, 0, 0}), 0,
         "BOX -2147483648 2147483647 0 0 0\r\n"},
    };
    for (const Case& c : cases) {
        const Formatted formatted = c.format(kCpclModel);
        EXPECT_EQ(formatted.result, c.result) << c.name;
        // Refused commands expect an empty string here: nothing may be left half written.
        EXPECT_EQ(formatted.bytes, c.bytes) << c.name;
        // The model test comes first: a model without the CPCL bit fails every command.
        const Formatted refused = c.format(kReceiptModel);
        // Holds for the rows with bad arguments too, which would give -1 if the arguments were
        // looked at first.
        EXPECT_EQ(refused.result, QEL_ERR_MODEL_TYPE) << c.name;
        EXPECT_EQ(refused.bytes, "") << c.name;
    }
}

// Two limits apply: the room in the caller's buffer, and the formatter's own line length, which
// holds however large the buffer is.
TEST(CpclFormat, LineAndRoomLimits) {
    // "TEXT 0 0 0 0 " is 13 bytes and CR LF 2 more.
    const std::string text241(241, 'a');
    // One character more than fits: 13 + 242 + 2 is 257.
    const std::string text242(242, 'a');
    // 13 + 241 + 2 is exactly 256, so a command may fill the buffer to its last byte; no room is
    // kept for a closing zero.
    EXPECT_EQ(Format(CpclText{0, 0, 0, 0, 0, text241.c_str()}, kCpclModel, 256).result, 0);
    EXPECT_EQ(Format(CpclText{0, 0, 0, 0, 0, text241.c_str()}, kCpclModel, 256).bytes.size(), 256u);
    EXPECT_EQ(Format(CpclText{0, 0, 0, 0, 0, text242.c_str()}, kCpclModel, 256).result,
              QEL_ERR_BUFFER);
    // The long line holds 509 characters.
    const std::string text494(494, 'b');
    // 13 + 495 + 2 is 510, one more than the line holds.
    const std::string text495(495, 'b');
    // The default buffer of 1024 bytes has room to spare, so the line alone decides here.
    EXPECT_EQ(Format(CpclText{0, 0, 0, 0, 0, text494.c_str()}).bytes.size(), 509u);
    EXPECT_EQ(Format(CpclText{0, 0, 0, 0, 0, text495.c_str()}).result, QEL_ERR_BUFFER);
    // The short line holds 254; a keyword cannot make one that long, a number never.
    const std::string keyword(247, 'K');
    // 247 characters and CR LF.
    EXPECT_EQ(Format(CpclKeyword{keyword.c_str()}).bytes.size(), 249u);

    // From position 5 three bytes of the eight are left, and FORM with CR LF needs six.
    uint32_t position = 5;
    uint8_t buffer[8] = {};
    EXPECT_EQ(CpclFormatCommand(kCpclModel, CpclKeyword{"FORM"}, nullptr, 8, &position),
              QEL_ERR_BUFFER);
    EXPECT_EQ(CpclFormatCommand(kCpclModel, CpclKeyword{"FORM"}, buffer, 8, &position),
              QEL_ERR_BUFFER);
    // From position 2 exactly six bytes are left, so the command fits and ends at 8.
    position = 2;
    EXPECT_EQ(CpclFormatCommand(kCpclModel, CpclKeyword{"FORM"}, buffer, 8, &position), 0);
    EXPECT_EQ(position, 8u);
}

// The graphics command is a text header followed directly by bytesPerRow times height raw bytes,
// without a closing CR LF.
TEST(CpclFormat, Graphics) {
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    uint8_t buffer[64] = {};
    uint32_t position = 0;
    // The header takes 28 bytes and the 2 x 3 row bytes 6, which gives the position of 34.
    ASSERT_EQ(CpclFormatGraphics(kCpclModel, 0, 2, 3, 0, 0, rows, buffer, 64, &position), 0);
    EXPECT_EQ(position, 34u);
    EXPECT_EQ(std::string(buffer, buffer + 34),
              std::string("COMPRESSED-GRAPHICS 2 3 0 0 ") + std::string(rows, rows + 6));

    position = 0;
    // With 0 bytes per row there is nothing to copy, so null rows are accepted and the header goes
    // out alone. Orientation 1 adds the V, and a negative coordinate is written as it is.
    ASSERT_EQ(CpclFormatGraphics(kCpclModel, 1, 0, 5, -1, 7, nullptr, buffer, 64, &position), 0);
    EXPECT_EQ(std::string(buffer, buffer + position), "VCOMPRESSED-GRAPHICS 0 5 -1 7 ");

    // A refused call and its code. The buffer behind it has 64 bytes; size is what the formatter
    // is told.
    struct Failure {
        uint32_t model;
        int32_t bytesPerRow, height;
        uint32_t size;
        int result;
    };
    // The order of the checks shows in the codes. The receipt model gives -3 although its width of
    // 1000 is also wrong, and the width gives -1 before the size is compared with the room. A
    // negative height gives -2, and so do 2 x 3 bytes in 33, one short of the 34 needed. The last
    // size, 999 times INT32_MAX, is far beyond 32 bits and must be refused, not wrapped to a small
    // number.
    for (const Failure f :
         {Failure{kReceiptModel, 1000, 1, 64, -3}, Failure{kCpclModel, 1000, 1, 64, -1},
          Failure{kCpclModel, -1, 1, 64, -1}, Failure{kCpclModel, 1, -1, 64, -2},
          Failure{kCpclModel, 2, 3, 33, -2}, Failure{kCpclModel, 999, INT32_MAX, 64, -2}}) {
        // Reset for each entry, so that one failure cannot influence the next.
        position = 0;
        EXPECT_EQ(CpclFormatGraphics(f.model, 0, f.bytesPerRow, f.height, 0, 0, rows, buffer,
                                     f.size, &position),
                  f.result)
            << f.bytesPerRow << "x" << f.height;
        // A refused image leaves the position alone, so the caller's buffer still ends where it
        // did.
        EXPECT_EQ(position, 0u);
    }
}

}  // namespace
