// Handles, the model catalogue and the label context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cpcl_run.h"
#include "fake_port.h"
#include "label_context.h"
#include "larkwire.h"
#include "model_catalogue.h"
#include "printer.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"
#include "text_convert.h"

using namespace larkwire;

namespace {

using testsupport::Qel;

// The void* that the C interface hands out is the record itself, so a cast is enough to look at
// its fields.
QelPrinter* Printer(void* handle) {
    return static_cast<QelPrinter*>(handle);
}

// 99 rows share 34 ids, so an id alone does not name a row. Lookups by id depend on the order of
// the table, which makes moving rows a change in behaviour.
TEST(ModelCatalogue, HoldsTheFixedRowsAndSharedIds) {
    const auto table = QelModelTable();
    ASSERT_EQ(table.size(), 99u);
    std::set<int32_t> ids;
    int cpclRows = 0;
    int combinedRows = 0;
    for (const QelModelEntry& row : table) {
        ids.insert(row.id);
        if ((row.flags & QEL_MODEL_CPCL) != 0) ++cpclRows;
        // The id 0x4001 must stay on a single row, because PrinterCreator tests build the expected
        // model code of "QLR80" from it.
        if (row.id == 0x4001) {
            ++combinedRows;
            EXPECT_EQ(row.flags, 0x40u);
            EXPECT_EQ(row.dotWidth, 576);
        }
    }
    EXPECT_EQ(ids.size(), 34u);
    EXPECT_EQ(cpclRows, 2);
    EXPECT_EQ(combinedRows, 1);
    // The catch-all row has to stay last. Its model name is the lower-case "unknown", which
    // differs from its brand only in case, and its flags have all 32 bits set.
    const QelModelEntry& last = table.back();
    EXPECT_EQ(last.id, -1);
    EXPECT_STREQ(last.brand, "Unknown");
    EXPECT_STREQ(last.model, "unknown");
    EXPECT_STREQ(last.displayName, "");
    EXPECT_EQ(last.flags, 0xFFFFFFFFu);
    EXPECT_EQ(last.dotWidth, 0);
}

// A new handle has a context but no port object yet: port is null, not merely closed. The context
// starts empty with 256 bytes that it owns.
TEST(PrinterCreator, NewHandleState) {
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&handle, "unknown"), 0);
    QelPrinter* printer = Printer(handle);
    EXPECT_EQ(printer->magic, 528);
    EXPECT_EQ(printer->port, nullptr);
    EXPECT_EQ(printer->portOpen, 0);
    EXPECT_EQ(printer->context->capacity, 256u);
    EXPECT_EQ(printer->context->length, 0u);
    EXPECT_EQ(printer->context->ownsBuffer, 1);
    EXPECT_EQ(printer->context->modelCode, 0xFFFFFFFFu);  // every bit: CPCL allowed
    EXPECT_EQ(QelPrinterDestroy(handle), 0);
}

TEST(PrinterCreator, LaterRowOfSharedIdBindsToEarliestRow) {
    const auto table = QelModelTable();
    const QelModelEntry* later = nullptr;
    // Starts at 1 because each row is compared with the one before it. The search ends at the
    // first neighbouring pair with the same id and takes the second of the two.
    for (size_t i = 1; i < table.size() && later == nullptr; ++i) {
        if (table[i].id == table[i - 1].id) later = &table[i];
    }
    ASSERT_NE(later, nullptr);
    // The lookup by id answers the first row with that id, so it must differ from the later row
    // for this test to prove anything.
    const QelModelEntry* earliest = QelFindModelById(later->id);
    ASSERT_NE(earliest, later);
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&handle, later->model), 0);
    EXPECT_STREQ(Printer(handle)->context->modelName, earliest->model);
    // The id fills the upper 16 bits and the flags of the earliest row the lower ones. The id
    // 0x4001 with flags 0x40 gives 0x40010040.
    EXPECT_EQ(Printer(handle)->context->modelCode,
              (static_cast<uint32_t>(later->id) << 16) | earliest->flags);
    QelPrinterDestroy(handle);
}

TEST(PrinterCreator, Failures) {
    // Starts as a non-null value so that the check below shows the creator clearing the out
    // pointer when the name is not found.
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(QelPrinterCreatorA(&handle, "Unknown"), QEL_ERR_UNKNOWN_MODEL);  // case matters
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(QelPrinterCreatorA(nullptr, "unknown"), QEL_ERR_PARAM);
    EXPECT_EQ(QelPrinterCreatorA(&handle, nullptr), QEL_ERR_PARAM);
    // The S form has no result code, so an unknown name and a null name both come back as a null
    // handle.
    EXPECT_EQ(QelPrinterCreatorS("Unknown"), nullptr);
    EXPECT_EQ(QelPrinterCreatorS(nullptr), nullptr);
    EXPECT_EQ(QelPrinterDestroy(nullptr), QEL_ERR_HANDLE);
    // Zeroed memory that no creator returned. Destroy has to answer with an error here and must
    // not free it.
    int notAPrinter[200] = {};
    EXPECT_EQ(QelPrinterDestroy(notAPrinter), QEL_ERR_HANDLE);

    void* made = QelPrinterCreatorS("QLR80");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Printer(made)->context->modelCode, (0x4001u << 16) | 0x40u);
    EXPECT_EQ(QelPrinterDestroy(made), 0);
}

TEST(PrinterCreator, WideNames) {
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorW(&handle, Qel(u"QLR80").c_str()), 0);
    EXPECT_STREQ(Printer(handle)->context->modelName, "QLR80");
    QelPrinterDestroy(handle);

    // The conversion is tested before the out pointer: a name converts into 31 bytes at most.
    EXPECT_EQ(QelPrinterCreatorW(nullptr, Qel(u"QLR80").c_str()), QEL_ERR_PARAM);
    // Shows which check comes first: the out pointer is null here too, yet the answer is about the
    // name, because an empty name already fails to convert.
    EXPECT_EQ(QelPrinterCreatorW(nullptr, Qel(u"").c_str()), QEL_ERR_UNKNOWN_MODEL);
    // Neither name is in the catalogue, so only the length separates them. With a null out
    // pointer, 31 characters convert and reach the parameter check, while 32 fail before it.
    const testsupport::QelString name31(31, QelWChar{'x'});
    const testsupport::QelString name32(32, QelWChar{'x'});
    EXPECT_EQ(QelPrinterCreatorW(nullptr, name31.c_str()), QEL_ERR_PARAM);
    EXPECT_EQ(QelPrinterCreatorW(nullptr, name32.c_str()), QEL_ERR_UNKNOWN_MODEL);
    EXPECT_EQ(QelPrinterCreatorW(&handle, name32.c_str()), QEL_ERR_UNKNOWN_MODEL);
    EXPECT_EQ(QelPrinterCreatorW(&handle, nullptr), QEL_ERR_PARAM);
    // A lone surrogate does not convert to a catalogue name.
    const char16_t lone[] = {u'Q', 0xD800, 0};
    EXPECT_EQ(QelPrinterCreatorW(&handle, Qel(lone).c_str()), QEL_ERR_UNKNOWN_MODEL);
}

// Every export that takes a handle, called with arguments that would succeed on a live one.
std::vector<std::function<int(void*)>> EveryHandleCall() {
    // The three objects are static because the returned lambdas run after this function has ended
    // and capture nothing. All calls share them, so their contents mean nothing between calls.
    static const uint8_t rows[1] = {0};
    static uint8_t buffer[8];
    static int count;
    return {
        [](void* h) { return QelPortOpenA(h, testsupport::NullFilePort().c_str()); },
        [](void* h) { return QelPortOpenW(h, Qel(testsupport::NullFilePort()).c_str()); },
        [](void* h) { return QelPortClose(h); },
        [](void* h) { return QelWriteData(h, "x", 1); },
        [](void* h) { return QelReadData(h, buffer, 8, &count); },
        [](void* h) { return QelReadDataEOF(h, buffer, 0, 8, 0, '\n', &count); },
        [](void* h) { return CPCL_AddLabel(h, 0, 400, 1); },
        [](void* h) { return CPCL_AddAlign(h, 0); },
        [](void* h) { return CPCL_AddText(h, 0, 0, 0, 0, 0, "stale"); },
        [](void* h) { return CPCL_AddTextW(h, 0, 0, 0, 0, 0, Qel(u"stale").c_str()); },
        [](void* h) { return CPCL_AddBarCodeA(h, 0, 0, 1, 1, 50, 0, 0, "1"); },
        [](void* h) { return CPCL_AddBarCodeW(h, 0, 0, 1, 1, 50, 0, 0, Qel(u"1").c_str()); },
        [](void* h) { return CPCL_AddBarCodeText(h, 0, 0, 0, 0); },
        [](void* h) { return CPCL_AddQRCodeA(h, 0, 0, 0, 2, 6, 1, "q"); },
        [](void* h) { return CPCL_AddQRCodeW(h, 0, 0, 0, 2, 6, 1, Qel(u"q").c_str()); },
        [](void* h) { return CPCL_AddPDF417A(h, 0, 0, 0, 1, 1, 1, 1, 1, "p"); },
        [](void* h) { return CPCL_AddPDF417W(h, 0, 0, 0, 1, 1, 1, 1, 1, Qel(u"p").c_str()); },
        [](void* h) { return CPCL_AddBox(h, 0, 0, 1, 1, 1); },
        [](void* h) { return CPCL_AddLine(h, 0, 0, 1, 1, 1); },
        [](void* h) { return CPCL_AddImageA(h, 0, 0, 0, "/nonexistent.bmp"); },
        [](void* h) { return CPCL_AddImageW(h, 0, 0, 0, Qel(u"/nonexistent.bmp").c_str()); },
        [](void* h) { return CPCL_AddImageData(h, 0, 1, 1, 0, 0, rows); },
        [](void* h) { return CPCL_SetFontSize(h, 1, 1); },
        [](void* h) { return CPCL_SetDensity(h, 1); },
        [](void* h) { return CPCL_SetSpeed(h, 1); },
        [](void* h) { return CPCL_SetTextSpacing(h, 1); },
        [](void* h) { return CPCL_SetLeftMargin(h, 1); },
        [](void* h) { return CPCL_SetTextBold(h, 1); },
        [](void* h) { return CPCL_SetTextUnderline(h, 1); },
        [](void* h) { return CPCL_Abort(h); },
        [](void* h) { return CPCL_Print(h); },
        [](void* h) { return CPCL_NextLabelPos(h); },
        [](void* h) { return CPCL_PreFeed(h, 1); },
        [](void* h) { return CPCL_PostFeed(h, 1); },
        [](void* h) { return QelPrinterDestroy(h); },
    };
}

// A destroyed handle is refused without being read: its memory may hold the magic number
// still, or belong to something else by now.
TEST(HandleCheck, DestroyedHandlesAreRefused) {
    // Cleared first so that the check at the end shows that refused calls leave the global status
    // alone.
    QelCpclStatus = 0;
    std::vector<void*> destroyed;
    for (int i = 0; i < 10; ++i) {
        void* handle = nullptr;
        ASSERT_EQ(QelPrinterCreatorA(&handle, "QLR80"), 0);
        ASSERT_EQ(QelPortOpenA(handle, testsupport::NullFilePort().c_str()), 0);
        destroyed.push_back(handle);
    }
    // All ten are destroyed before the first stale call, and no handle is created in between, so
    // an old address cannot have become a live handle again.
    for (void* handle : destroyed) ASSERT_EQ(QelPrinterDestroy(handle), 0);
    const auto calls = EveryHandleCall();
    // The list ends with QelPrinterDestroy, so each handle is also destroyed a second time, which
    // must answer the same error and free nothing.
    for (void* handle : destroyed) {
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i](handle), QEL_ERR_HANDLE) << "call " << i;
        }
    }
    EXPECT_EQ(QelCpclStatus, 0);
}

// A pointer no creator made is refused, even when it looks like a live record.
TEST(HandleCheck, ForeignRecordsAreRefused) {
    QelCpclStatus = 0;
    QelLabelContext* context = nullptr;
    // The forged record gets a real context and an open port, so a check that looked only at the
    // fields would accept it.
    ASSERT_EQ(QelContextCreate(&context, -1), 0);
    FakePort fake;
    QelPrinter forged{};
    forged.magic = QEL_PRINTER_MAGIC;
    forged.context = context;
    forged.port = &fake.port;
    forged.portOpen = 1;
    for (const auto& call : EveryHandleCall()) EXPECT_EQ(call(&forged), QEL_ERR_HANDLE);
    // The fake records writes and polls, so these values show that no call reached the port
    // through the forged record.
    EXPECT_EQ(fake.written, "");
    EXPECT_EQ(fake.pollCount, 0);
    EXPECT_EQ(forged.port, &fake.port);
    EXPECT_EQ(QelCpclStatus, 0);
    // The forged record lives on the stack and was never registered, so the test frees the context
    // itself.
    QelContextFree(context);
}

TEST(TextConvert, RoomAndFailures) {
    // The wide creator converts into 31 bytes: a name of 31 bytes fits, one of 32 does not.
    char bytes[32] = {};
    const std::u16string name31(31, u'x');
    const std::u16string name32(32, u'x');
    // The room given is 31 although the array has 32 bytes. The zeroed last byte then ends the
    // text when it is read back as a string.
    EXPECT_EQ(QelWideToAnsi(bytes, 31, name31.c_str(), 31, 0, nullptr), 0);
    EXPECT_EQ(std::string(bytes), std::string(31, 'x'));
    EXPECT_EQ(QelWideToAnsi(bytes, 31, name32.c_str(), 32, 0, nullptr), QEL_ERR_BUFFER);
    // Empty input is a failure with the answer 87, here and in the other direction below, not a
    // success with a count of 0. Callers must expect it for empty strings.
    EXPECT_EQ(QelWideToAnsi(bytes, 31, u"", 0, 0, nullptr), 87);

    char16_t wide[8] = {};
    int count = -1;
    EXPECT_EQ(QelAnsiToWide(wide, 8, "abc", 3, 0, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // Three characters do not fit into room for two, and the call fails instead of cutting the
    // text short.
    EXPECT_EQ(QelAnsiToWide(wide, 2, "abc", 3, 0, &count), QEL_ERR_BUFFER);
    EXPECT_EQ(QelAnsiToWide(wide, 8, "", 0, 0, &count), 87);
}

// The amount asked for is rounded up to a multiple of 128: 1 and 128 both add 128, 129 adds 256,
// and 0 adds nothing but still succeeds.
TEST(LabelContext, GrowsInSteps) {
    struct Case {
        uint32_t n;
        uint32_t added;
    };
    for (const Case c : {Case{0, 0}, Case{1, 128}, Case{128, 128}, Case{129, 256}}) {
        QelLabelContext* context = nullptr;
        ASSERT_EQ(QelContextCreate(&context, -1), 0);
        // Marks the last byte of the first 256 so that a growth that lost or cleared the old
        // contents would show.
        context->buffer[255] = 0x5A;
        EXPECT_EQ(QelContextGrow(context, c.n), 0) << c.n;
        EXPECT_EQ(context->capacity, 256 + c.added) << c.n;
        EXPECT_EQ(context->buffer[255], 0x5A);
        // The added bytes must be zero. The loop uses ASSERT so that one bad block does not report
        // every byte.
        for (uint32_t i = 256; i < context->capacity; ++i) ASSERT_EQ(context->buffer[i], 0);
        QelContextFree(context);
    }
    EXPECT_EQ(QelContextGrow(nullptr, 1), QEL_ERR_HANDLE);
    EXPECT_EQ(QelContextFree(nullptr), QEL_ERR_PARAM);
}

TEST(LabelContext, ReserveGrowsOnlyWhenShort) {
    QelLabelContext* context = nullptr;
    ASSERT_EQ(QelContextCreate(&context, -1), 0);
    // 224 + 32 is exactly 256, so the reserve fits and the capacity stays.
    context->length = 224;
    EXPECT_EQ(QelContextReserve(context, 32), 0);
    EXPECT_EQ(context->capacity, 256u);
    // 250 + 32 is 282, which is over 256, so one step of 128 brings the capacity to 384.
    context->length = 250;
    EXPECT_EQ(QelContextReserve(context, 32), 0);
    EXPECT_EQ(context->capacity, 384u);
    QelContextFree(context);
}

}  // namespace
