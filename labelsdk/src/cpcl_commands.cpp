// The CPCL functions of the text commands.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "cpcl_format.h"
#include "cpcl_run.h"
#include "export.h"
#include "text_convert.h"
#include "win/CodePage.h"

namespace larkwire {

// Turns each CPCL text-command call into a small command value and sends it through one shared
// path. An 8-bit export builds the value and hands it to CpclRun, which checks the handle, the
// port and the caller's pointers before the command is formatted into the label context. A W
// export first converts its text, then takes the same path with the 8-bit result. The status
// declared here is shared by all handles: the W path reads it before converting and stores its own
// outcome in it, so a failure on one printer also stops W calls on another.
int32_t QelCpclStatus = 0;

// Checks run from handle to port to pointers, because portOpen can be read only from a printer
// that QelCheckHandle has accepted. A null text on a closed port therefore answers
// QEL_ERR_IO_NOT_OPEN, not QEL_ERR_PARAM. The printer comes back only when result is 0, so callers
// can test either one.
QelPrinter* CpclEnter(void* handle, int& result, std::initializer_list<const void*> pointers) {
    QelPrinter* printer = QelCheckHandle(handle);
    result = 0;
    if (printer == nullptr) {
        result = QEL_ERR_HANDLE;
    } else if (printer->portOpen == 0) {
        result = QEL_ERR_IO_NOT_OPEN;
    } else {
        // A null pointer is refused here because the formatter measures caller text without
        // testing it. An empty string passes and gives a command with an empty text field.
        for (const void* pointer : pointers) {
            if (pointer == nullptr) result = QEL_ERR_PARAM;
        }
    }
    return result == 0 ? printer : nullptr;
}

namespace {

// More UTF-16 units than this convert to a text longer than any command line: a unit becomes
// at least one byte, a surrogate pair at least one. The formatter answers the cut text as it
// would the whole one, so only this much is converted.
constexpr int kWideTextUnitsUsed = 2 * static_cast<int>(QEL_CPCL_LONG_LINE_SIZE);

// The body of every text-command export.
template <typename Command>
int CpclRun(void* handle, const Command& command, std::initializer_list<const void*> pointers) {
    // The lambdas capture by reference, including the pointer list, whose backing array lives only
    // until the export's call ends. That holds as long as the body runs before CpclRun returns; it
    // must not be stored for later.
    return CpclGuard([&] {
        int result = 0;
        QelPrinter* printer = CpclEnter(handle, result, pointers);
        if (printer == nullptr) return result;
        // The command is formatted against the printer's own label context, so the model code
        // checked and the buffer filled belong to this handle.
        return CpclRunBody(*printer, [&command](QelLabelContext& context) {
            return CpclAppendCommand(&context, command);
        });
    });
}

template <typename Command>
int CpclRun(void* handle, const Command& command) {
    // For commands without caller text, and for the converted text of a W function, which is known
    // not to be null by then.
    return CpclRun(handle, command, {});
}

// A W function: convert the text to the system code page, then run the 8-bit twin with it.
// The buffer is as large as the converted text needs: a code page may take three bytes for
// one UTF-16 unit (UTF-8 does, for every Chinese character).
template <typename MakeCommand>
int CpclConvertAndRun(void* handle, const QelWChar* text, MakeCommand makeCommand) {
    int result = 0;
    // The original wide pointer has to be checked before its length is taken. CpclRun repeats the
    // handle and port checks later, but it sees only the converted text. A failure found here is
    // returned without being stored in QelCpclStatus by this function.
    if (CpclEnter(handle, result, {text}) == nullptr) return result;
    // An earlier failure is answered before any memory is taken or text converted. It comes after
    // the entry checks, so a bad handle, closed port or null text is reported first.
    if (QelCpclStatus != 0) return QelCpclStatus;
    const auto* wide = reinterpret_cast<const char16_t*>(text);
    const int units = QelWideLength(wide, kWideTextUnitsUsed);
    // With no output buffer the call only measures. Three Chinese characters in UTF-8 need 9
    // bytes, so the buffer below gets 10 and the conversion is offered 9 of them.
    const int needed = win::WideCharToMultiByte(win::kCodePageAnsi, 0, wide, units, nullptr, 0);
    // Adding the terminator to INT_MAX would overflow a signed int, so that size is refused first.
    if (needed == INT_MAX) return QelCpclStatus = QEL_ERR_BUFFER;
    // A negative measurement counts as 0, which still leaves one byte for the terminator.
    const int bufferSize = std::max(needed, 0) + 1;
    // Memory from calloc must go back through free, hence the explicit deleter; it also covers
    // every early return below.
    std::unique_ptr<char, decltype(&std::free)> converted(
        static_cast<char*>(std::calloc(static_cast<size_t>(bufferSize), 1)), &std::free);
    if (converted == nullptr) return QelCpclStatus = QEL_ERR_NO_MEMORY;
    // The last of the zeroed bytes stays the converted text's terminating zero.
    QelCpclStatus = QelWideToAnsi(converted.get(), bufferSize - 1, wide, units, 0, nullptr);
    // The command only borrows the converted text, so it must be built, formatted and finished
    // with before this function returns and frees the buffer. A failed conversion skips the
    // command and keeps its own code.
    if (QelCpclStatus == 0) QelCpclStatus = CpclRun(handle, makeCommand(converted.get()));
    return QelCpclStatus;
}

// The body of every W text-command export.
template <typename MakeCommand>
int CpclRunWide(void* handle, const QelWChar* text, MakeCommand makeCommand) {
    return CpclGuard([&] { return CpclConvertAndRun(handle, text, makeCommand); });
}

}  // namespace
}  // namespace larkwire

using namespace larkwire;

// No argument is range-checked for this command; the numbers are written as given.
LARKWIRE_API int CPCL_AddLabel(void* handle, int offset, int height, int quantity) {
    return CpclRun(handle, CpclLabel{offset, height, quantity});
}

LARKWIRE_API int CPCL_AddAlign(void* handle, int alignment) {
    return CpclRun(handle, CpclAlign{alignment});
}

// The text appears twice on purpose: once as the command's field and once in the list that
// CpclEnter tests for null. A new export with caller text needs both.
LARKWIRE_API int CPCL_AddText(void* handle, int rotation, int font, int size, int x, int y,
                              const char* text) {
    return CpclRun(handle, CpclText{rotation, font, size, x, y, text}, {text});
}

LARKWIRE_API int CPCL_AddTextW(void* handle, int rotation, int font, int size, int x, int y,
                               const QelWChar* text) {
    // The converted pointer exists only inside CpclRunWide, so the command is built by a callback
    // and not here.
    return CpclRunWide(handle, text, [&](const char* converted) {
        return CpclText{rotation, font, size, x, y, converted};
    });
}

LARKWIRE_API int CPCL_AddBarCodeA(void* handle, int direction, int type, int width, int ratio,
                                  int height, int x, int y, const char* data) {
    // The braces fill the fields by position, and the neighbouring ints would swap without a
    // compile error. Keep this order in step with the struct, here and in the W twin.
    return CpclRun(handle, CpclBarCode{direction, type, width, ratio, height, x, y, data}, {data});
}

LARKWIRE_API int CPCL_AddBarCodeW(void* handle, int direction, int type, int width, int ratio,
                                  int height, int x, int y, const QelWChar* data) {
    return CpclRunWide(handle, data, [&](const char* converted) {
        return CpclBarCode{direction, type, width, ratio, height, x, y, converted};
    });
}

LARKWIRE_API int CPCL_AddBarCodeText(void* handle, int on, int font, int size, int offset) {
    return CpclRun(handle, CpclBarCodeText{on, font, size, offset});
}

LARKWIRE_API int CPCL_AddQRCodeA(void* handle, int direction, int x, int y, int model, int unit,
                                 int level, const char* data) {
    return CpclRun(handle, CpclQRCode{direction, x, y, model, unit, level, data}, {data});
}

LARKWIRE_API int CPCL_AddQRCodeW(void* handle, int direction, int x, int y, int model, int unit,
                                 int level, const QelWChar* data) {
    return CpclRunWide(handle, data, [&](const char* converted) {
        return CpclQRCode{direction, x, y, model, unit, level, converted};
    });
}

LARKWIRE_API int CPCL_AddPDF417A(void* handle, int direction, int x, int y, int xd, int yd,
                                 int columns, int rows, int security, const char* data) {
    return CpclRun(handle, CpclPDF417{direction, x, y, xd, yd, columns, rows, security, data},
                   {data});
}

LARKWIRE_API int CPCL_AddPDF417W(void* handle, int direction, int x, int y, int xd, int yd,
                                 int columns, int rows, int security, const QelWChar* data) {
    return CpclRunWide(handle, data, [&](const char* converted) {
        return CpclPDF417{direction, x, y, xd, yd, columns, rows, security, converted};
    });
}

LARKWIRE_API int CPCL_AddBox(void* handle, int x0, int y0, int x1, int y1, int width) {
    // BOX and LINE differ only in the keyword, so both share one formatter.
    return CpclRun(handle, CpclShape{"BOX", x0, y0, x1, y1, width});
}

LARKWIRE_API int CPCL_AddLine(void* handle, int x0, int y0, int x1, int y1, int width) {
    return CpclRun(handle, CpclShape{"LINE", x0, y0, x1, y1, width});
}

LARKWIRE_API int CPCL_SetFontSize(void* handle, int width, int height) {
    return CpclRun(handle, CpclFontSize{width, height});
}

LARKWIRE_API int CPCL_SetDensity(void* handle, int density) {
    // The fields are keyword, lowest, highest, value. A density of 3 is sent as "CONTRAST 3",
    // while 4 answers QEL_ERR_PARAM and appends nothing.
    return CpclRun(handle, CpclSetting{"CONTRAST", 0, 3, density});
}

LARKWIRE_API int CPCL_SetSpeed(void* handle, int speed) {
    return CpclRun(handle, CpclSetting{"SPEED", 0, 5, speed});
}

LARKWIRE_API int CPCL_SetTextSpacing(void* handle, int spacing) {
    return CpclRun(handle, CpclSetting{"SETSP", 0, 999, spacing});
}

LARKWIRE_API int CPCL_SetLeftMargin(void* handle, int margin) {
    return CpclRun(handle, CpclSetting{"LMARGIN", 0, 999, margin});
}

LARKWIRE_API int CPCL_SetTextBold(void* handle, int boldness) {
    return CpclRun(handle, CpclSetting{"SETBOLD", 0, 5, boldness});
}

LARKWIRE_API int CPCL_SetTextUnderline(void* handle, int on) {
    return CpclRun(handle, CpclUnderline{on});
}

LARKWIRE_API int CPCL_Abort(void* handle) {
    return CpclRun(handle, CpclKeyword{"ABORT"});
}

LARKWIRE_API int CPCL_Print(void* handle) {
    return CpclRun(handle, CpclKeyword{"PRINT"});
}

LARKWIRE_API int CPCL_NextLabelPos(void* handle) {
    return CpclRun(handle, CpclKeyword{"FORM"});
}

LARKWIRE_API int CPCL_PreFeed(void* handle, int amount) {
    // Negative amounts are accepted down to -4000, unlike the other settings, which start at 0.
    return CpclRun(handle, CpclSetting{"PREFEED", -4000, 4000, amount});
}

LARKWIRE_API int CPCL_PostFeed(void* handle, int amount) {
    return CpclRun(handle, CpclSetting{"POSTFEED", -4000, 4000, amount});
}
