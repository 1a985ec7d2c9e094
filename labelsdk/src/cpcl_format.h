// CPCL command formatting: each command's text, and placing it in a byte buffer.
//
// A command is a small value with the command's arguments; its Write member checks them and
// writes the command text, exactly as the printer receives it. Formatting allocates nothing.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "label_context.h"
#include "larkwire.h"
#include "model_catalogue.h"

namespace larkwire {

constexpr size_t QEL_CPCL_LINE_SIZE = 255;
constexpr size_t QEL_CPCL_LONG_LINE_SIZE = 510;  // commands that carry caller text
constexpr uint32_t QEL_BUFFER_HEADROOM = 32;
constexpr int32_t QEL_LABEL_RESOLUTION = 200;
constexpr int32_t QEL_CPCL_MAX_BYTES_PER_ROW = 999;  // of the graphics command

// Builds one command text in a line buffer of fixed size. Text beyond the buffer is counted
// but not stored, so that a command too long for its line can be told apart.
class CpclLineWriter {
  public:
    CpclLineWriter(char* line, size_t lineSize) : line_(line), limit_(lineSize - 1) {}

    void Put(std::string_view text) { Append(text.data(), text.size()); }
    void Put(char c) { Append(&c, 1); }
    void Put(int32_t value) {
        char digits[12];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Append(digits, static_cast<size_t>(result.ptr - digits));
    }
    // Caller text, up to its terminating zero; only as much is read as can still fit.
    void PutText(const char* text) {
        const size_t room = length_ < limit_ ? limit_ - length_ : 0;
        Append(text, strnlen(text, room + 1));
    }

    size_t length() const { return length_; }
    bool overflowed() const { return length_ > limit_; }
    const char* data() const { return line_; }

  private:
    void Append(const char* bytes, size_t count) {
        if (length_ + count <= limit_) std::memcpy(line_ + length_, bytes, count);
        length_ += count;
    }

    char* line_;
    size_t limit_;  // characters the line holds besides its terminating zero
    size_t length_ = 0;
};

// The commands. Each Write answers 0 or QEL_ERR_PARAM for an argument out of range.
struct CpclLabel {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    int32_t offset, height, quantity;
    int Write(CpclLineWriter& w) const;
};
struct CpclAlign {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    int32_t alignment;
    int Write(CpclLineWriter& w) const;
};
struct CpclText {
    static constexpr size_t kLineSize = QEL_CPCL_LONG_LINE_SIZE;
    int32_t rotation, font, size, x, y;
    const char* text;
    int Write(CpclLineWriter& w) const;
};
struct CpclBarCode {
    static constexpr size_t kLineSize = QEL_CPCL_LONG_LINE_SIZE;
    int32_t direction, type, width, ratio, height, x, y;
    const char* data;
    int Write(CpclLineWriter& w) const;
};
struct CpclBarCodeText {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    int32_t on, font, size, offset;
    int Write(CpclLineWriter& w) const;
};
struct CpclQRCode {
    static constexpr size_t kLineSize = QEL_CPCL_LONG_LINE_SIZE;
    int32_t direction, x, y, model, unit, level;
    const char* data;
    int Write(CpclLineWriter& w) const;
};
struct CpclPDF417 {
    static constexpr size_t kLineSize = QEL_CPCL_LONG_LINE_SIZE;
    int32_t direction, x, y, xd, yd, columns, rows, security;
    const char* data;
    int Write(CpclLineWriter& w) const;
};
// BOX and LINE.
struct CpclShape {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    const char* keyword;
    int32_t x0, y0, x1, y1, width;
    int Write(CpclLineWriter& w) const;
};
struct CpclFontSize {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    int32_t width, height;
    int Write(CpclLineWriter& w) const;
};
// A keyword and one number within [min, max]: CONTRAST, SPEED, SETSP, LMARGIN, SETBOLD,
// PREFEED, POSTFEED.
struct CpclSetting {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    const char* keyword;
    int32_t min, max, value;
    int Write(CpclLineWriter& w) const;
};
struct CpclUnderline {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    int32_t on;
    int Write(CpclLineWriter& w) const;
};
// A command without arguments: ABORT, PRINT, FORM.
struct CpclKeyword {
    static constexpr size_t kLineSize = QEL_CPCL_LINE_SIZE;
    const char* keyword;
    int Write(CpclLineWriter& w) const;
};

// Formats the command for the model into line: 0 and the line's length in *length, or
// QEL_ERR_MODEL_TYPE (checked first), QEL_ERR_PARAM, QEL_ERR_BUFFER (longer than the line).
template <typename Command>
int CpclFormatLine(uint32_t modelCode, const Command& command, char* line, size_t* length) {
    if ((modelCode & QEL_MODEL_CPCL) == 0) return QEL_ERR_MODEL_TYPE;
    CpclLineWriter writer(line, Command::kLineSize);
    if (const int result = command.Write(writer); result != 0) return result;
    if (writer.overflowed()) return QEL_ERR_BUFFER;
    *length = writer.length();
    return QEL_SUCCESS;
}

// Copies a formatted line to buffer + *position and advances the position; QEL_ERR_BUFFER for
// no buffer or fewer than length bytes of room.
int CpclPlaceLine(const char* line, size_t length, uint8_t* buffer, uint32_t size,
                  uint32_t* position);

// The formatter of a command: format, then place in the given buffer.
template <typename Command>
int CpclFormatCommand(uint32_t modelCode, const Command& command, uint8_t* buffer, uint32_t size,
                      uint32_t* position) {
    char line[Command::kLineSize];
    size_t length = 0;
    if (const int result = CpclFormatLine(modelCode, command, line, &length); result != 0) {
        return result;
    }
    return CpclPlaceLine(line, length, buffer, size, position);
}

// The append step of a command: make sure of headroom, format, make sure the whole command
// fits (the buffer grows to it), place it after the pending bytes.
template <typename Command>
int CpclAppendCommand(QelLabelContext* context, const Command& command) {
    if (const int result = QelContextReserve(context, QEL_BUFFER_HEADROOM); result != 0) {
        return result;
    }
    char line[Command::kLineSize];
    size_t length = 0;
    if (const int result = CpclFormatLine(context->modelCode, command, line, &length);
        result != 0) {
        return result;
    }
    if (const int result = QelContextReserve(context, static_cast<uint32_t>(length)); result != 0) {
        return result;
    }
    return CpclPlaceLine(line, length, context->buffer, context->capacity, &context->length);
}

// The graphics command: its header (no line end) and bytesPerRow x height bytes of rows.
// QEL_ERR_MODEL_TYPE, QEL_ERR_PARAM (bytesPerRow outside 0..999), QEL_ERR_BUFFER (a negative
// size, or header and rows longer than the room left).
int CpclFormatGraphics(uint32_t modelCode, int32_t direction, int32_t bytesPerRow, int32_t height,
                       int32_t x, int32_t y, const uint8_t* rows, uint8_t* buffer, uint32_t size,
                       uint32_t* position);

}  // namespace larkwire
