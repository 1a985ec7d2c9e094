/*
 * Wraps the receipt-printer library around one shared handle. Each wrapper checks HoldsLinkTurn
 * first and answers kNoPrinterHandle to a caller without the turn; otherwise the library's own
 * code comes back unchanged. A link goes through create, open, write and read, close and destroy,
 * and ReadPrinterAnswer builds on the read to give text.
 */
#include "mdlPrinterLib_ESC.h"

#include <algorithm>
#include <array>

#include "PrinterLinkTurn.h"
#include "mdlGlobal.h"
#include "thornlet/Thornlet.h"

void* PrinterHandle = nullptr;

// Every call goes over the caller's own link only: a caller that does not hold the link's turn is
// answered as if no handle existed, and another user's handle stays untouched.

int32_t CreatePrinterModule(const String& modelName) {
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    // Cleared first, so that a failed creation cannot leave an older handle for OpenPrinterPort to
    // accept.
    PrinterHandle = nullptr;
    return PrinterCreator(&PrinterHandle, modelName.c_str());
}

int32_t DestroyPrinterModule() {
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    return PrinterDestroy(&PrinterHandle);
}

int32_t OpenPrinterPort(const String& portAddress) {
    if (!HoldsLinkTurn() || PrinterHandle == nullptr) return kNoPrinterHandle;
    return PortOpen(PrinterHandle, portAddress.c_str());
}

int32_t ClosePrinterPort() {
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    return PortClose(PrinterHandle);
}

int32_t WritePrinterData(const uint8_t* bytes, int32_t count) {
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    return WriteData(PrinterHandle, bytes, count);
}

int32_t ReadPrinterData(uint8_t* buffer, int32_t capacity, int32_t& count) {
    // Zeroed before the turn check, so that a refused caller sees no bytes instead of a stale
    // count.
    count = 0;
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    return ReadData(PrinterHandle, buffer, capacity, &count);
}

int32_t ReadPrinterDataEOF(uint8_t* buffer, int32_t offset, int32_t capacity, uint8_t endByte,
                           uint8_t dropEnd, int32_t& count) {
    count = 0;
    if (!HoldsLinkTurn()) return kNoPrinterHandle;
    return ReadDataEOF(PrinterHandle, buffer, offset, capacity, endByte, dropEnd, &count);
}

int32_t RecordResult(int32_t code) {
    if (HoldsLinkTurn()) LastResult = code;
    return code;
}

String ReadPrinterAnswer() {
    std::array<uint8_t, 256> buffer{};
    int32_t count = 0;
    // The read is given a capacity of 128 and the end byte 0; its code is recorded before it is
    // tested, so a failure reaches LastResult too.
    if (RecordResult(ReadPrinterDataEOF(buffer.data(), 0, 128, 0, 0, count)) != 0) return String();
    return PrinterBytesToText(buffer.data(), count, buffer.size());
}

String PrinterBytesToText(const uint8_t* bytes, int32_t count, std::size_t size) {
    // A count beyond the buffer is never trusted past its end.
    const std::size_t used = count > 0 ? std::min(static_cast<std::size_t>(count), size) : 0;
    String text;
    for (std::size_t i = 0; i < used; ++i) {
        // The bytes 41 00 42 (hex) give "AB": a zero is skipped and does not end the text.
        if (bytes[i] != 0) text.push_back(static_cast<char16_t>(bytes[i]));
    }
    return text;
}
