// The CPCL command texts.
#include "cpcl_format.h"

#include <algorithm>
#include <array>

namespace larkwire {
namespace {

// Writes CPCL commands as text and places finished bytes in a caller's buffer. Each Write refuses
// bad arguments before its first Put, then adds its pieces in printer order through
// CpclLineWriter. Write does not report a line that grows too long: the writer keeps counting, and
// CpclFormatLine turns the excess into QEL_ERR_BUFFER. CpclPlaceLine copies a finished line, while
// the graphics formatter does both steps itself because raw row bytes follow its header.
constexpr std::string_view kLineEnd = "\r\n";

// Indexed by the barcode type.
constexpr std::array<std::string_view, 42> QelBarcodeTypeNames = {
    "128",        "128A",       "128B",        "128C",  "128E",   "39",      "39C",
    "93",         "CODABAR",    "CODABAR16",   "EAN13", "EAN132", "EAN135",  "EAN8",
    "EAN82",      "EAN85",      "F39",         "F39C",  "FIM",    "I2OF5",   "I2OF5C",
    "I2OF5G",     "INDUST2OF5", "INDUST2OF5C", "MSI",   "MSI10",  "MSI1010", "MSI1110",
    "NW7",        "NW7HEX",     "PLESSEY",     "PLUS2", "PLUS5",  "POSTNET", "UCCEAN128",
    "UCCEAN128E", "UPCA",       "UPCA2",       "UPCA5", "UPCE",   "UPCE2",   "UPCE5",
};

constexpr std::array<std::string_view, 3> kAlignments = {"LEFT", "CENTER", "RIGHT"};
// The index is the rotation in quarter turns, so the order matters: 1 gives TEXT90, 3 gives
// TEXT270.
constexpr std::array<std::string_view, 4> kTextRotations = {"TEXT", "TEXT90", "TEXT180", "TEXT270"};
constexpr std::array<char, 4> kQRLevels = {'L', 'M', 'Q', 'H'};

bool InRange(int32_t value, int32_t min, int32_t max) {
    return value >= min && value <= max;
}

// Blank-separated numbers, each after a blank.
template <typename... Values>
void PutNumbers(CpclLineWriter& w, Values... values) {
    ((w.Put(' '), w.Put(values)), ...);
}

}  // namespace

// Offset 0, height 400 and quantity 1 give "! 0 200 200 400 1" and a line end; the resolution is
// written twice.
int CpclLabel::Write(CpclLineWriter& w) const {
    w.Put('!');
    PutNumbers(w, offset, QEL_LABEL_RESOLUTION, QEL_LABEL_RESOLUTION, height, quantity);
    w.Put(kLineEnd);
    return 0;
}

int CpclAlign::Write(CpclLineWriter& w) const {
    // The check must precede the cast, since a negative alignment would become a huge index.
    if (!InRange(alignment, 0, 2)) return QEL_ERR_PARAM;
    w.Put(kAlignments[static_cast<size_t>(alignment)]);
    w.Put(kLineEnd);
    return 0;
}

int CpclText::Write(CpclLineWriter& w) const {
    constexpr int32_t kFonts[] = {0, 1, 3, 4, 5, 8, 55};
    // Fonts are matched against the list, not a range, so 2, 6 and 7 are refused although they lie
    // between valid ones.
    if (std::find(std::begin(kFonts), std::end(kFonts), font) == std::end(kFonts) ||
        !InRange(size, 0, 7)) {
        return QEL_ERR_PARAM;
    }
    // An unknown rotation falls back to plain TEXT, while a bad font or size is an error.
    w.Put(InRange(rotation, 0, 3) ? kTextRotations[static_cast<size_t>(rotation)] : "TEXT");
    PutNumbers(w, font, size, x, y);
    w.Put(' ');
    w.PutText(text);
    w.Put(kLineEnd);
    return 0;
}

int CpclBarCode::Write(CpclLineWriter& w) const {
    // The ratio has two separate ranges: 4 and 20 pass, 5 to 19 do not. Type 41 is the last name
    // in the table, so both must change together.
    if (!InRange(type, 0, 41) || !(InRange(ratio, 0, 4) || InRange(ratio, 20, 30))) {
        return QEL_ERR_PARAM;
    }
    w.Put(direction == 0 ? "BARCODE " : "VBARCODE ");
    w.Put(QelBarcodeTypeNames[static_cast<size_t>(type)]);
    PutNumbers(w, width, ratio, height, x, y);
    w.Put(' ');
    w.PutText(data);
    w.Put(kLineEnd);
    return 0;
}

int CpclBarCodeText::Write(CpclLineWriter& w) const {
    // When switched off, font, size and offset are ignored.
    if (on == 0) {
        w.Put("BARCODE-TEXT OFF\r\n");
        return 0;
    }
    w.Put("BARCODE-TEXT");
    PutNumbers(w, font, size, offset);
    w.Put(kLineEnd);
    return 0;
}

int CpclQRCode::Write(CpclLineWriter& w) const {
    // Only the model is refused; a level outside 0 to 3 becomes 'H' below, and the unit is written
    // unchecked.
    if (model != 1 && model != 2) return QEL_ERR_PARAM;
    w.Put(direction == 0 ? "B QR" : "VB QR");
    PutNumbers(w, x, y);
    w.Put(" M");
    PutNumbers(w, model);
    w.Put(" U");
    PutNumbers(w, unit);
    w.Put(" \r\n");
    w.Put(InRange(level, 0, 3) ? kQRLevels[static_cast<size_t>(level)] : 'H');
    w.Put(',');
    // Data "AB" at 10, 20 with model 2, unit 6, level 1 gives "B QR 10 20 M 2 U 6 ", then "M,AB",
    // then "ENDQR". The 9 closing characters count toward the line limit too.
    w.PutText(data);
    w.Put("\r\nENDQR\r\n");
    return 0;
}

int CpclPDF417::Write(CpclLineWriter& w) const {
    // Rows may be 0 but columns start at 1.
    if (!InRange(columns, 1, 30) || !InRange(rows, 0, 90) || !InRange(security, 0, 8)) {
        return QEL_ERR_PARAM;
    }
    w.Put(direction == 0 ? "BARCODE PDF-417" : "VBARCODE PDF-417");
    PutNumbers(w, x, y);
    w.Put(" XD");
    PutNumbers(w, xd);
    w.Put(" YD");
    PutNumbers(w, yd);
    w.Put(" C");
    PutNumbers(w, columns);
    w.Put(" R");
    PutNumbers(w, rows);
    w.Put(" S");
    PutNumbers(w, security);
    w.Put(" B0\r\n");
    w.PutText(data);
    w.Put("\r\nENDPDF\r\n");
    return 0;
}

int CpclShape::Write(CpclLineWriter& w) const {
    w.Put(keyword);
    PutNumbers(w, x0, y0, x1, y1, width);
    w.Put(kLineEnd);
    return 0;
}

int CpclFontSize::Write(CpclLineWriter& w) const {
    if (!InRange(width, 0, 16) || !InRange(height, 0, 127)) return QEL_ERR_PARAM;
    w.Put("SETMAG");
    PutNumbers(w, width, height);
    w.Put(kLineEnd);
    return 0;
}

int CpclSetting::Write(CpclLineWriter& w) const {
    // The limits travel inside the command value, so each export sets its own range.
    if (!InRange(value, min, max)) return QEL_ERR_PARAM;
    w.Put(keyword);
    PutNumbers(w, value);
    w.Put(kLineEnd);
    return 0;
}

int CpclUnderline::Write(CpclLineWriter& w) const {
    w.Put(on != 0 ? "UNDERLINE ON\r\n" : "UNDERLINE OFF\r\n");
    return 0;
}

int CpclKeyword::Write(CpclLineWriter& w) const {
    w.Put(keyword);
    w.Put(kLineEnd);
    return 0;
}

int CpclPlaceLine(const char* line, size_t length, uint8_t* buffer, uint32_t size,
                  uint32_t* position) {
    if (buffer == nullptr) return QEL_ERR_BUFFER;
    // Comparing with the remaining room avoids overflow in a sum, but relies on *position not
    // exceeding size. At position 90 of 100, 10 bytes fit and 11 are refused with the position
    // unchanged.
    if (size - *position < length) return QEL_ERR_BUFFER;
    std::memcpy(buffer + *position, line, length);
    *position += static_cast<uint32_t>(length);
    return QEL_SUCCESS;
}

int CpclFormatGraphics(uint32_t modelCode, int32_t direction, int32_t bytesPerRow, int32_t height,
                       int32_t x, int32_t y, const uint8_t* rows, uint8_t* buffer, uint32_t size,
                       uint32_t* position) {
    if ((modelCode & QEL_MODEL_CPCL) == 0) return QEL_ERR_MODEL_TYPE;
    if (!InRange(bytesPerRow, 0, QEL_CPCL_MAX_BYTES_PER_ROW)) return QEL_ERR_PARAM;
    // The header needs no overflow test: keyword, four numbers and blanks come to at most 61
    // characters.
    char line[QEL_CPCL_LINE_SIZE];
    CpclLineWriter w(line, sizeof line);
    w.Put(direction == 0 ? "COMPRESSED-GRAPHICS" : "VCOMPRESSED-GRAPHICS");
    PutNumbers(w, bytesPerRow, height, x, y);
    w.Put(' ');
    // The product is taken in 64 bits, since 999 bytes by 3000000 rows already exceeds an int32_t.
    const int64_t dataSize = int64_t{bytesPerRow} * height;
    // A negative height shows up as a negative size and must be caught before the unsigned cast.
    if (buffer == nullptr || dataSize < 0 ||
        uint64_t{size - *position} < w.length() + static_cast<uint64_t>(dataSize)) {
        return QEL_ERR_BUFFER;
    }
    std::memcpy(buffer + *position, line, w.length());
    // With no row bytes the copy is skipped, because memcpy may not be given a null pointer even
    // for length 0.
    if (dataSize > 0) std::memcpy(buffer + *position + w.length(), rows, size_t(dataSize));
    *position += static_cast<uint32_t>(w.length() + static_cast<uint64_t>(dataSize));
    return QEL_SUCCESS;
}

}  // namespace larkwire
