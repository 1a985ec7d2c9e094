// The receipt-printer library's calls around the one process-wide printer handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/Text.h"

// The library's handle of the open link; null while no link exists. Only the link holder
// (PrinterCMD) touches it.
extern void* PrinterHandle;

// The result OpenPrinterPort gives without calling the library when no handle exists; every
// wrapper gives it to a caller that does not hold the link's turn.
constexpr int32_t kNoPrinterHandle = -6;

int32_t CreatePrinterModule(const String& modelName);
int32_t DestroyPrinterModule();
int32_t OpenPrinterPort(const String& portAddress);
int32_t ClosePrinterPort();
int32_t WritePrinterData(const uint8_t* bytes, int32_t count);
int32_t ReadPrinterData(uint8_t* buffer, int32_t capacity, int32_t& count);
int32_t ReadPrinterDataEOF(uint8_t* buffer, int32_t offset, int32_t capacity, uint8_t endByte,
                           uint8_t dropEnd, int32_t& count);

// Printer bytes as text: the first `count` bytes (never more than `size`), each byte but 0 as
// the character of the same code (128..255 become U+0080..U+00FF).
String PrinterBytesToText(const uint8_t* bytes, int32_t count, std::size_t size);

// Stores the code in LastResult when the caller holds the link, and returns it. LastResult
// is the holder's own: a caller without the link must neither race on it nor overwrite it.
int32_t RecordResult(int32_t code);

// One text answer that ends with a zero byte: each byte but 0 becomes the character of the same
// code. The read's code goes to LastResult; when it is not 0 the answer is empty.
String ReadPrinterAnswer();
