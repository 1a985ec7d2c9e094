// The CPCL functions: what reaches the printer, the shared latched status and the buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cpcl_format.h"
#include "cpcl_printer_fixture.h"
#include "fake_port.h"
#include "larkwire.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"

using larkwire::QelCpclStatus;

namespace {

using testsupport::Qel;

using Cpcl = CpclPrinterTest;

// Drives the exported CPCL functions through printer handles and compares the bytes that arrive
// with the expected command text. A successful call formats its command into the handle's buffer
// and flushes it; a failing one latches its code in QelCpclStatus, which the handles share. Tests
// that go on after a failure therefore set the status back to 0. Sent consumes what has arrived so
// far, so its checks have to follow the order of the calls. The last tests use a bare context or a
// FakePort to look at growth and at bytes kept after a failed write.
TEST_F(Cpcl, EveryCommandReachesThePrinter) {
    // The zero byte would end a C string, so the image case builds its expected bytes from a
    // pointer pair.
    const uint8_t rows[4] = {0x00, 0xFF, 0x0F, 0xF0};
    struct Case {
        std::function<int(void*)> call;
        std::string bytes;
    };
    // Values are chosen so that swapped arguments show up in the text. QR level 1 becomes the M
    // before "abc" and level 3 the H before "d"; barcode type 1 becomes 128A and type 13 EAN8. The
    // image case has 2 bytes per row and 2 rows, so four raw bytes follow its header, with no CR
    // LF after them.
    const Case cases[] = {
        {[](void* h) { return CPCL_AddLabel(h, 0, 400, 1); }, "! 0 200 200 400 1\r\n"},
        {[](void* h) { return CPCL_AddAlign(h, 1); }, "CENTER\r\n"},
        {[](void* h) { return CPCL_AddText(h, 0, 4, 0, 30, 40, "Hi"); }, "TEXT 4 0 30 40 Hi\r\n"},
        {[](void* h) { return CPCL_AddText(h, 0, 4, 0, 30, 40, ""); }, "TEXT 4 0 30 40 \r\n"},
        {[](void* h) { return CPCL_AddTextW(h, 1, 4, 0, 30, 40, Qel(u"中文").c_str()); },
         "TEXT90 4 0 30 40 中文\r\n"},
        {[](void* h) { return CPCL_AddBarCodeA(h, 0, 1, 1, 1, 50, 0, 0, "A1"); },
         "BARCODE 128A 1 1 50 0 0 A1\r\n"},
        {[](void* h) { return CPCL_AddBarCodeW(h, 1, 13, 1, 1, 50, 0, 0, Qel(u"42").c_str()); },
         "VBARCODE EAN8 1 1 50 0 0 42\r\n"},
        {[](void* h) { return CPCL_AddBarCodeText(h, 1, 7, 0, 5); }, "BARCODE-TEXT 7 0 5\r\n"},
        {[](void* h) { return CPCL_AddQRCodeA(h, 0, 10, 20, 2, 6, 1, "abc"); },
         "B QR 10 20 M 2 U 6 \r\nM,abc\r\nENDQR\r\n"},
        {[](void* h) { return CPCL_AddQRCodeW(h, 1, 10, 20, 1, 6, 3, Qel(u"d").c_str()); },
         "VB QR 10 20 M 1 U 6 \r\nH,d\r\nENDQR\r\n"},
        {[](void* h) { return CPCL_AddPDF417A(h, 0, 1, 2, 3, 4, 5, 6, 7, "p"); },
         "BARCODE PDF-417 1 2 XD 3 YD 4 C 5 R 6 S 7 B0\r\np\r\nENDPDF\r\n"},
        {[](void* h) { return CPCL_AddPDF417W(h, 1, 1, 2, 3, 4, 5, 6, 7, Qel(u"q").c_str()); },
         "VBARCODE PDF-417 1 2 XD 3 YD 4 C 5 R 6 S 7 B0\r\nq\r\nENDPDF\r\n"},
        {[](void* h) { return CPCL_AddBox(h, 1, 2, 3, 4, 5); }, "BOX 1 2 3 4 5\r\n"},
        {[](void* h) { return CPCL_AddLine(h, 1, 2, 3, 4, 5); }, "LINE 1 2 3 4 5\r\n"},
        {[](void* h) { return CPCL_SetFontSize(h, 2, 3); }, "SETMAG 2 3\r\n"},
        {[](void* h) { return CPCL_SetDensity(h, 2); }, "CONTRAST 2\r\n"},
        {[](void* h) { return CPCL_SetSpeed(h, 5); }, "SPEED 5\r\n"},
        {[](void* h) { return CPCL_SetTextSpacing(h, 999); }, "SETSP 999\r\n"},
        {[](void* h) { return CPCL_SetLeftMargin(h, 0); }, "LMARGIN 0\r\n"},
        {[](void* h) { return CPCL_SetTextBold(h, 5); }, "SETBOLD 5\r\n"},
        {[](void* h) { return CPCL_SetTextUnderline(h, 1); }, "UNDERLINE ON\r\n"},
        {[](void* h) { return CPCL_PreFeed(h, -4000); }, "PREFEED -4000\r\n"},
        {[](void* h) { return CPCL_PostFeed(h, 4000); }, "POSTFEED 4000\r\n"},
        {[&rows](void* h) { return CPCL_AddImageData(h, 1, 2, 2, 5, 6, rows); },
         std::string("VCOMPRESSED-GRAPHICS 2 2 5 6 ") + std::string(rows, rows + 4)},
        {[](void* h) { return CPCL_NextLabelPos(h); }, "FORM\r\n"},
        {[](void* h) { return CPCL_Abort(h); }, "ABORT\r\n"},
        {[](void* h) { return CPCL_Print(h); }, "PRINT\r\n"},
    };
    for (const Case& c : cases) {
        // The cases share one latched status, so a failure would spoil those after it; the
        // assertion ends the test at the first.
        ASSERT_EQ(c.call(handle), 0) << c.bytes;
        EXPECT_EQ(Sent(c.bytes), c.bytes);
        // A successful command leaves nothing pending, or its bytes would go out again with the
        // next one.
        EXPECT_EQ(Printer(handle)->context->length, 0u);
    }
}

// Wide text is converted to the code page named by the environment before it is formatted: the two
// characters become the byte pairs D6 D0 and CE C4.
TEST_F(Cpcl, WideTextInCodePage936) {
    testsupport::SetEnv("BRAMBLEWAY_CODEPAGE", "GBK");
    const int result = CPCL_AddTextW(handle, 0, 0, 0, 0, 0, Qel(u"中文").c_str());
    // Unset before the assertions, because a failed ASSERT returns at once and would leave the
    // variable set for later tests.
    testsupport::UnsetEnv("BRAMBLEWAY_CODEPAGE");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Sent("TEXT 0 0 0 0 \xd6\xd0\xce\xc4\r\n"), "TEXT 0 0 0 0 \xd6\xd0\xce\xc4\r\n");
}

// One handle's failure blocks another handle: the receipt model is refused a CPCL command, and
// from then on the CPCL handle gets the same code until CPCL_AddImageA replaces it.
TEST_F(Cpcl, FailureLatchesForEveryHandleUntilImageA) {
    void* receipt = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&receipt, "QN80"), 0);
    // The port has to be open, or the next call would answer QEL_ERR_IO_NOT_OPEN and latch
    // nothing.
    ASSERT_EQ(QelPortOpenA(receipt, testsupport::NullFilePort().c_str()), 0);
    EXPECT_EQ(CPCL_AddText(receipt, 0, 0, 0, 0, 0, "x"), QEL_ERR_MODEL_TYPE);
    // Raw output still works for that model.
    EXPECT_EQ(QelWriteData(receipt, "raw", 3), 0);

    // The CPCL handle now gets the same code and nothing is sent.
    EXPECT_EQ(CPCL_Print(handle), QEL_ERR_MODEL_TYPE);
    EXPECT_EQ(CPCL_AddTextW(handle, 0, 0, 0, 0, 0, Qel(u"x").c_str()), QEL_ERR_MODEL_TYPE);
    const uint8_t row = 0;
    EXPECT_EQ(CPCL_AddImageData(handle, 0, 1, 1, 0, 0, &row), QEL_ERR_MODEL_TYPE);
    // The file does not exist, yet the latched code comes back and not a load error, so the status
    // is looked at first.
    EXPECT_EQ(CPCL_AddImageW(handle, 0, 0, 0, Qel(u"/nonexistent.bmp").c_str()),
              QEL_ERR_MODEL_TYPE);
    // The marker goes out through QelWriteData, which the latched status does not stop.
    EXPECT_EQ(SentBeforeMarker(), "");

    // The entry checks answer without touching the status; so do NULL texts.
    EXPECT_EQ(CPCL_Print(nullptr), QEL_ERR_HANDLE);
    QelPortClose(receipt);
    // The closed port is reported although QEL_ERR_MODEL_TYPE is latched: the entry checks come
    // before the status.
    EXPECT_EQ(CPCL_Print(receipt), QEL_ERR_IO_NOT_OPEN);
    EXPECT_EQ(CPCL_AddText(handle, 0, 0, 0, 0, 0, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(CPCL_AddQRCodeW(handle, 0, 0, 0, 2, 0, 0, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(CPCL_AddImageA(handle, 0, 0, 0, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(CPCL_AddImageW(handle, 0, 0, 0, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(CPCL_AddImageData(handle, 0, 0, 0, 0, 0, nullptr), QEL_ERR_PARAM);
    // The handle, port and NULL errors above were returned but not stored, so the first failure
    // still stands.
    EXPECT_EQ(QelCpclStatus, QEL_ERR_MODEL_TYPE);
    // Neither do ports and handles coming and going.
    QelPrinterDestroy(receipt);
    // The status outlives the handle whose command set it.
    EXPECT_EQ(CPCL_AddAlign(handle, 0), QEL_ERR_MODEL_TYPE);

    // CPCL_AddImageA replaces the status with its path conversion, then runs the image
    // command, whose failure to load the file latches in turn.
    EXPECT_EQ(CPCL_AddImageA(handle, 0, 0, 0, ""), 87);
    // The empty path failed in its conversion with 87, and that code has taken the place of
    // QEL_ERR_MODEL_TYPE.
    EXPECT_EQ(CPCL_Print(handle), 87);
    const int missing = CPCL_AddImageA(handle, 0, 0, 0, "/nonexistent/label.png");
    EXPECT_NE(missing, 0);
    EXPECT_NE(missing, 87);
    // The load failure is now the latched code, in place of 87.
    EXPECT_EQ(CPCL_Print(handle), missing);
    // A path of 300 characters fails in the conversion, and again the new code replaces the one
    // latched before.
    const std::string tooLong(300, 'a');
    EXPECT_EQ(CPCL_AddImageA(handle, 0, 0, 0, tooLong.c_str()), QEL_ERR_BUFFER);
    EXPECT_EQ(SentBeforeMarker(), "");
}

// Failures of arguments and of text conversion latch just as a wrong model does; the status is
// cleared by hand between the groups.
TEST_F(Cpcl, ArgumentAndConversionFailuresLatch) {
    EXPECT_EQ(CPCL_AddText(handle, 0, 2, 0, 0, 0, "x"), QEL_ERR_PARAM);
    // The refused font 2 is still latched, so this call gets its code whatever its own argument
    // is.
    EXPECT_EQ(CPCL_SetSpeed(handle, 3), QEL_ERR_PARAM);
    QelCpclStatus = 0;
    // An empty wide text fails in the conversion with 87, while the narrow form accepts "" and
    // prints an empty text line.
    EXPECT_EQ(CPCL_AddTextW(handle, 0, 0, 0, 0, 0, Qel(u"").c_str()), 87);
    EXPECT_EQ(CPCL_Print(handle), 87);
    QelCpclStatus = 0;
    const uint8_t rows[1000] = {};
    // A row may hold at most 999 bytes, so 1000 is an argument error.
    EXPECT_EQ(CPCL_AddImageData(handle, 0, 1000, 1, 0, 0, rows), QEL_ERR_PARAM);
    EXPECT_EQ(Printer(handle)->context->length, 0u);
    QelCpclStatus = 0;
    // The row width of 1 passes; the negative height makes the size fail, with the buffer code
    // instead of the argument code.
    EXPECT_EQ(CPCL_AddImageData(handle, 0, 1, -1, 0, 0, rows), QEL_ERR_BUFFER);
    QelCpclStatus = 0;
    // Two negative factors make a large positive size; a refused row width grows nothing.
    EXPECT_EQ(CPCL_AddImageData(handle, 0, -65536, -65535, 0, 0, rows), QEL_ERR_PARAM);
    // The product is 4294901760; a capacity still at its initial 256 shows that the width was
    // refused before any growth.
    EXPECT_EQ(Printer(handle)->context->capacity, 256u);
    QelCpclStatus = 0;
    // A lone surrogate converts to a replacement character, not to a crash: '?' in a code page
    // such as 936 on every platform (in UTF-8, Windows writes U+FFFD instead).
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    {
        testsupport::ScopedEnv codePage("BRAMBLEWAY_CODEPAGE", "GBK");
        EXPECT_EQ(CPCL_AddTextW(handle, 0, 0, 0, 0, 0, Qel(lone).c_str()), 0);
    }
    // Bytes sent by the refused calls above would stand in front of this text.
    EXPECT_EQ(Sent("TEXT 0 0 0 0 a?b\r\n"), "TEXT 0 0 0 0 a?b\r\n");
    EXPECT_EQ(SentBeforeMarker(), "");
}

TEST_F(Cpcl, LongCommandsGrowTheBuffer) {
    // Longer than the whole initial buffer, within the 509 characters of the line.
    const std::string text(494, 'x');
    // 13 bytes of prefix, 494 of text and 2 of CR LF make 509.
    const std::string line = "TEXT 0 0 0 0 " + text + "\r\n";
    ASSERT_EQ(CPCL_AddText(handle, 0, 0, 0, 0, 0, text.c_str()), 0);
    EXPECT_EQ(Sent(line), line);
    // Growth outlasts the flush: the buffer keeps its 768 bytes after the command has gone out.
    EXPECT_EQ(Printer(handle)->context->capacity, 256u + 512u);
    // One more character is beyond the line and fails as before.
    const std::string tooLong(495, 'x');
    EXPECT_EQ(CPCL_AddText(handle, 0, 0, 0, 0, 0, tooLong.c_str()), QEL_ERR_BUFFER);

    QelCpclStatus = 0;
    const std::string data(400, '7');
    // The QR command comes to 430 bytes, also more than the initial 256. Its digits are ASCII, so
    // widening them one by one gives valid wide text.
    ASSERT_EQ(CPCL_AddQRCodeW(handle, 0, 0, 0, 2, 6, 1,
                              testsupport::QelString(data.begin(), data.end()).c_str()),
              0);
    const std::string qr = "B QR 0 0 M 2 U 6 \r\nM," + data + "\r\nENDQR\r\n";
    EXPECT_EQ(Sent(qr), qr);
}

// Works on a context without a port, so nothing is flushed and the length can be set by hand to
// place the next command near the end.
TEST(CpclAppend, HeadroomAndGrowth) {
    larkwire::QelLabelContext* context = nullptr;
    // A model code of -1 has all bits set and so passes the test for the CPCL bit.
    ASSERT_EQ(larkwire::QelContextCreate(&context, -1), 0);
    // 6 of the 256 bytes are left, and PRINT with CR LF needs 7.
    context->length = 250;
    ASSERT_EQ(larkwire::CpclAppendCommand(context, larkwire::CpclKeyword{"PRINT"}), 0);
    // One growth of 128 bytes, from 256.
    EXPECT_EQ(context->capacity, 384u);
    EXPECT_EQ(context->length, 257u);
    // An argument failure may leave the growth behind, but appends nothing.
    context->length = 380;
    EXPECT_EQ(larkwire::CpclAppendCommand(context, larkwire::CpclAlign{9}), QEL_ERR_PARAM);
    // 4 bytes were left of 384, so room was made, again 128 bytes, before the alignment 9 was
    // refused.
    EXPECT_EQ(context->capacity, 512u);
    EXPECT_EQ(context->length, 380u);
    larkwire::QelContextFree(context);
}

// A failed write leaves the command in the buffer, and the next successful flush sends it first.
TEST(CpclFlush, FailedWriteKeepsBytesForTheNextCommand) {
    // Without the fixture the test has to clear the shared status itself, here and at its end.
    QelCpclStatus = 0;
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&handle, "unknown"), 0);
    FakePort fake;
    fake.Attach(handle);
    fake.writeResult = -321;
    EXPECT_EQ(CPCL_Print(handle), -321);
    // PRINT and CR LF are still pending.
    EXPECT_EQ(Printer(handle)->context->length, 7u);
    // The latched code stops this command before it is appended: no LEFT turns up in the bytes
    // written below.
    EXPECT_EQ(CPCL_AddAlign(handle, 0), -321);

    QelCpclStatus = 0;
    fake.writeResult = 0;
    EXPECT_EQ(CPCL_AddAlign(handle, 2), 0);
    EXPECT_EQ(fake.written, "PRINT\r\nRIGHT\r\n");
    EXPECT_EQ(Printer(handle)->context->length, 0u);
    QelPrinterDestroy(handle);
    QelCpclStatus = 0;
}

// A write that times out part way delivered its first bytes: only the others go out again.
TEST(CpclFlush, PartialWriteSendsNoByteTwice) {
    QelCpclStatus = 0;
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&handle, "unknown"), 0);
    FakePort fake;
    fake.Attach(handle);
    fake.writeResult = -322;
    // The port takes 5 bytes, "! 0 2", and then reports the failure.
    fake.takenBeforeFailure = 5;
    EXPECT_EQ(CPCL_AddLabel(handle, 0, 400, 1), -322);
    EXPECT_EQ(fake.written, "! 0 2");
    // The command has 19 bytes; 19 less the 5 taken leaves 14.
    EXPECT_EQ(Printer(handle)->context->length, 14u);

    QelCpclStatus = 0;
    fake.writeResult = 0;
    EXPECT_EQ(CPCL_Print(handle), 0);
    // The second write starts at the sixth byte, so the label command arrives whole, followed by
    // PRINT.
    EXPECT_EQ(fake.written, "! 0 200 200 400 1\r\nPRINT\r\n");
    EXPECT_EQ(Printer(handle)->context->length, 0u);
    QelPrinterDestroy(handle);
    QelCpclStatus = 0;
}

}  // namespace
