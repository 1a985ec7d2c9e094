// The CPCL functions and the error-text functions with arbitrary arguments and texts.
#include <cstdlib>
#include <string>
#include <vector>

#include "cpcl_run.h"
#include "fuzz_input.h"
#include "larkwire.h"
#include "printer.h"
#include "vexaio/vexaio.h"

namespace {

// A port that takes every write, or fails it when told to.
struct SinkPort {
    vexa_io_port port{};
    // What the write callback returns: 0 for success, another value for a failed write.
    int writeResult = 0;
    // The callbacks are plain function pointers without captures and find their object through
    // state, so a SinkPort must stay at its address while a handle uses it.
    SinkPort() {
        port.state = this;
        // The port is a member of SinkPort, so there is nothing to free here.
        port.destroy = [](vexa_io_port*) {};
        // Reports the full length as written even when it returns a failure, so the result code
        // alone tells the two cases apart.
        port.write = [](vexa_io_port* p, const void*, int, int length, int* written) {
            *written = length;
            return static_cast<SinkPort*>(p->state)->writeResult;
        };
    }
};

// Plugs the sink straight into the new printer instead of opening a port by descriptor. The handle
// keeps a pointer to the sink, which must therefore outlive it.
void* Handle(SinkPort& sink, const char* model) {
    void* handle = nullptr;
    QelPrinterCreatorA(&handle, model);
    auto* printer = static_cast<larkwire::QelPrinter*>(handle);
    printer->port = &sink.port;
    printer->portOpen = 1;
    return handle;
}

// Takes the condition that must not hold, the reverse of an assertion.
void Abort(bool failed) {
    if (failed) std::abort();
}

// Reads a selector byte, eight numbers and then the text. Changing this order or the case numbers
// gives saved inputs another meaning.
void RunCommand(void* handle, FuzzInput& in) {
    const auto which = in.Take<uint8_t>();
    const int32_t a = in.TakeNumber(), b = in.TakeNumber(), c = in.TakeNumber(),
                  d = in.TakeNumber(), e = in.TakeNumber(), f = in.TakeNumber(),
                  g = in.TakeNumber(), h = in.TakeNumber();
    const std::string text = in.Rest();  // stops at its first zero byte, as a C text does
    // Rounds up to whole 16-bit units: 5 bytes make 3 units, the last one half filled and padded
    // with zero.
    std::u16string wide((text.size() + 1) / 2, u'\0');
    std::memcpy(wide.data(), text.data(), text.size());
    const char* t = text.c_str();
    const auto* w = reinterpret_cast<const QelWChar*>(wide.c_str());
    // The remainder is taken before abs, so each factor is 0 to 63: c = -70 and d = 5 give 6 * 5 +
    // 1 = 31 bytes. The extra byte keeps the vector from being empty.
    const std::vector<uint8_t> rows(static_cast<size_t>(std::abs(c % 64) * std::abs(d % 64)) + 1);
    // The remainder is 0 to 26, so only 26 reaches the default case.
    switch (which % 27) {
        case 0:
            CPCL_AddLabel(handle, a, b, c);
            break;
        case 1:
            CPCL_AddAlign(handle, a);
            break;
        case 2:
            CPCL_AddText(handle, a, b, c, d, e, t);
            break;
        case 3:
            CPCL_AddTextW(handle, a, b, c, d, e, w);
            break;
        case 4:
            CPCL_AddBarCodeA(handle, a, b, c, d, e, f, g, t);
            break;
        case 5:
            CPCL_AddBarCodeW(handle, a, b, c, d, e, f, g, w);
            break;
        case 6:
            CPCL_AddBarCodeText(handle, a, b, c, d);
            break;
        case 7:
            CPCL_AddQRCodeA(handle, a, b, c, d, e, f, t);
            break;
        case 8:
            CPCL_AddQRCodeW(handle, a, b, c, d, e, f, w);
            break;
        case 9:
            CPCL_AddPDF417A(handle, a, b, c, d, e, f, g, h, t);
            break;
        case 10:
            CPCL_AddPDF417W(handle, a, b, c, d, e, f, g, h, w);
            break;
        case 11:
            CPCL_AddBox(handle, a, b, c, d, e);
            break;
        case 12:
            CPCL_AddLine(handle, a, b, c, d, e);
            break;
        case 13:
            CPCL_SetFontSize(handle, a, b);
            break;
        case 14:
            CPCL_SetDensity(handle, a);
            break;
        case 15:
            CPCL_SetSpeed(handle, a);
            break;
        case 16:
            CPCL_SetTextSpacing(handle, a);
            break;
        case 17:
            CPCL_SetLeftMargin(handle, a);
            break;
        case 18:
            CPCL_SetTextBold(handle, a);
            break;
        case 19:
            CPCL_SetTextUnderline(handle, a);
            break;
        case 20:
            CPCL_Abort(handle);
            break;
        case 21:
            CPCL_Print(handle);
            break;
        case 22:
            CPCL_NextLabelPos(handle);
            break;
        case 23:
            CPCL_PreFeed(handle, a);
            break;
        case 24:
            CPCL_PostFeed(handle, a);
            break;
        // Rows sized to what the command reads, for small sizes.
        case 25:
            // These sizes repeat the expressions that sized rows above; change both together, or
            // the command may read past the vector.
            CPCL_AddImageData(handle, a, std::abs(c % 64), std::abs(d % 64), e, f, rows.data());
            break;
        default:
            CPCL_AddImageData(handle, a, b, -std::abs(d), e, f, rows.data());
            break;
    }
}

void RunErrorText(FuzzInput& in) {
    const int32_t code = in.Take<int32_t>();
    const int32_t language = in.TakeNumber();
    const int32_t size = in.Take<uint8_t>();
    const int32_t offset = in.TakeNumber();
    // One guard byte follows the size bytes that the function is told about.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\x55');
    const int a = QelFormatErrorA(code, language, buffer.data(), offset, size);
    // On success with an offset inside the buffer, a terminating zero must lie between offset and
    // size: for size 16 and offset 4, in bytes 4 to 15.
    Abort(a == 0 && offset >= 0 && offset < size &&
          std::memchr(buffer.data() + offset, 0, static_cast<size_t>(size - offset)) == nullptr);
    Abort(buffer[static_cast<size_t>(size)] != '\x55');
    // The size is passed in bytes, so size 9 gives 4 whole units and a guard unit at index 4.
    std::vector<char16_t> wide(static_cast<size_t>(size) / 2 + 1, u'\x5555');
    // Clearing the low bit makes the byte offset even, so 7 becomes 6 and the text starts on a
    // whole unit.
    QelFormatErrorW(code, language, reinterpret_cast<QelWChar*>(wide.data()), offset & ~1, size);
    Abort(wide.back() != u'\x5555');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The sink and both handles are built on the first input and reused for later ones, so state
    // left by one input has to be reset below.
    static SinkPort sink;
    static void* cpcl = Handle(sink, "unknown");
    static void* receipt = Handle(sink, "QN80");
    FuzzInput in(data, size);
    // The low two bits choose the target and 0x10 makes writes fail: 0x12 runs a command on the
    // receipt handle with failing writes, while 0x13 goes to the error texts.
    const auto mode = in.Take<uint8_t>();
    if (mode % 4 == 3) {
        RunErrorText(in);
        return 0;
    }
    // A status left by an earlier input would otherwise carry over and switch off the
    // pending-bytes check below.
    larkwire::QelCpclStatus = 0;
    sink.writeResult = (mode & 0x10) != 0 ? -321 : 0;
    auto* printer = static_cast<larkwire::QelPrinter*>(mode % 4 == 2 ? receipt : cpcl);
    RunCommand(printer, in);
    const larkwire::QelLabelContext& context = *printer->context;
    // Holds whether or not the write succeeded: the formatter must never count more bytes than the
    // context has room for.
    Abort(context.length > context.capacity);
    // A write that succeeded leaves nothing pending.
    Abort(sink.writeResult == 0 && larkwire::QelCpclStatus == 0 && context.length != 0);
    printer->context->length = 0;  // pending bytes of failed writes would only pile up
    return 0;
}
