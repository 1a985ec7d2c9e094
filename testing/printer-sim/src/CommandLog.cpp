/*
 * Renders a log entry as one line of text: address, command, name=value fields, the raw bytes in
 * hexadecimal, the outcome and, if there is one, a note. Field values holding blanks, quotes or
 * unprintable bytes are quoted and escaped, so that a blank inside a value does not look like the
 * end of the field. Notes are added as they are.
 */
#include "printersim/CommandLog.h"

#include <algorithm>
#include <cstdio>

namespace printersim {
namespace {

bool NeedsQuotes(const std::string& value) {
    return value.empty() || std::any_of(value.begin(), value.end(), [](char c) {
               auto byte = static_cast<unsigned char>(c);
               return byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\\';
           });
}

std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        // Where char is signed, a byte such as 0xE4 would otherwise widen to a negative number and
        // print as more than two digits.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Room for the backslash, the x, two digits and the closing zero.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The first field of that name wins; a missing field and an empty one both give an empty string.
std::string LogEntry::Field(std::string_view name) const {
    for (const auto& field : fields)
        if (field.name == name) return field.value;
    return {};
}

std::string LogEntry::Line() const {
    std::string line = address + " " + command;
    for (const auto& field : fields)
        line +=
            " " + field.name + "=" + (NeedsQuotes(field.value) ? Quoted(field.value) : field.value);
    line += " raw=" + HexText(raw) + " " + OutcomeName(outcome);
    if (!note.empty()) line += ": " + note;
    return line;
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kAnswered:
            return "answered";
        case Outcome::kApplied:
            return "applied";
        case Outcome::kRefused:
            return "refused";
        case Outcome::kUnknown:
            break;
    }
    return "unknown";
}

std::string HexText(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace printersim
