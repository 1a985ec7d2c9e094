// The profile-string reader: the one implementation of the INI rules.
// Lines are found and tested in the file's own units; only the names that may match and the
// value found are decoded to UTF-16, so that a huge or binary file costs one pass.
#include "win/Profile.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "CaseFold.h"
#include "win/CodePage.h"

namespace win {
namespace {

// How the file's bytes are read, chosen from its byte order mark in ProfileStringFromContent.
enum class Encoding { SystemCodePage, Utf8, Utf16 };

template <typename Unit>
bool IsBlank(Unit c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

template <typename Unit>
std::basic_string_view<Unit> Trimmed(std::basic_string_view<Unit> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

String Decode(std::string_view bytes, Encoding encoding) {
    // MultiByteToWideChar takes its lengths as int, so longer input yields empty text instead of a
    // truncated length.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return {};
    const unsigned codePage = encoding == Encoding::Utf8 ? kCodePageUtf8 : kCodePageAnsi;
    // No 8-bit code page yields more UTF-16 units than it has bytes.
    String result(bytes.size(), u'\0');
    const int room = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), room, result.data(), room);
    // Shrinks the buffer to the units written; a failed conversion reports 0 and so gives empty
    // text.
    result.resize(static_cast<size_t>(units));
    return result;
}

// The units are UTF-16 already; the unused encoding parameter lets Reader::Name make the same call
// for both unit types.
String Decode(std::u16string_view units, Encoding) {
    return String(units);
}

// Folding maps one unit to one unit, so names of different length can never be equal and are
// rejected first.
bool SameName(const String& a, const String& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && detail::FoldedCase(a[i]) != detail::FoldedCase(b[i])) return false;
    }
    return true;
}

// Removes one matching pair only: ""a"" becomes "a" with its quotes kept. A lone quote or two
// different quotes stay as they are.
String WithoutEnclosingQuotes(String value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Walks the text once, line by line, for a single lookup. It holds only views, so the text passed
// in must outlive it, and a second Find would go on from where the first one stopped.
template <typename Unit>
class Reader {
  public:
    Reader(std::basic_string_view<Unit> text, Encoding encoding)
        : text_(text), encoding_(encoding) {}

    bool Find(const String& section, const String& key, String& value) {
        bool inSection = false;
        while (NextLine()) {
            auto line = Trimmed(line_);
            if (line.empty()) continue;
            if (line.front() == '[') {
                // Text after the bracket is ignored. A line without a closing bracket is no header
                // and is treated below as an ordinary line, so it may still hold a key.
                const size_t close = line.find(Unit(']'));
                if (close != std::basic_string_view<Unit>::npos) {
                    // Only the first section of the name counts.
                    if (inSection) return false;
                    inSection = SameName(Name(line.substr(1, close - 1)), section);
                    continue;
                }
            }
            if (!inSection || line.front() == ';') continue;
            // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c".
            const size_t equals = line.find(Unit('='));
            if (equals == std::basic_string_view<Unit>::npos) continue;
            if (!SameName(Name(line.substr(0, equals)), key)) continue;
            // Blanks are trimmed before the quotes come off, so blanks inside the quotes survive.
            // Returning at once makes the first of several equal keys win.
            value = WithoutEnclosingQuotes(Name(line.substr(equals + 1)));
            return true;
        }
        return false;
    }

  private:
    bool NextLine() {
        if (position_ >= text_.size()) return false;
        size_t end = position_;
        while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
        line_ = text_.substr(position_, end - position_);
        // A CR LF pair ends one line, while a lone CR or LF also ends a line.
        const bool crlf = end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n';
        // After a last line without a line break this is one past the text's size, which is why
        // NextLine tests with >=.
        position_ = end + (crlf ? 2 : 1);
        return true;
    }

    String Name(std::basic_string_view<Unit> part) const {
        return Decode(Trimmed(part), encoding_);
    }

    std::basic_string_view<Unit> text_;
    Encoding encoding_;
    std::basic_string_view<Unit> line_;
    size_t position_ = 0;
};

// Content shorter than the prefix compares unequal, so a match also proves that the content has at
// least that many bytes.
bool StartsWith(const std::string& content, const char* prefix) {
    return content.compare(0, std::strlen(prefix), prefix) == 0;
}

// Needs content of at least the two mark bytes, which it skips; the caller's prefix test ensures
// that. An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
String Utf16Units(const std::string& content, bool bigEndian) {
    String text((content.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(content[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(content[3 + 2 * i]);
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        text[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return text;
}

}  // namespace

// Picks the encoding from the byte order mark, UTF-16 in either order or UTF-8, and falls back to
// the system code page without one.
String ProfileStringFromContent(const std::string& content, const String& section,
                                const String& key, const String& defaultValue) {
    String value;
    bool found = false;
    if (StartsWith(content, "\xFF\xFE") || StartsWith(content, "\xFE\xFF")) {
        const String text = Utf16Units(content, content[0] == '\xFE');
        found = Reader<char16_t>(text, Encoding::Utf16).Find(section, key, value);
    } else if (StartsWith(content, "\xEF\xBB\xBF")) {
        const std::string_view text = std::string_view(content).substr(3);
        found = Reader<char>(text, Encoding::Utf8).Find(section, key, value);
    } else {
        found = Reader<char>(content, Encoding::SystemCodePage).Find(section, key, value);
    }
    // A key that is present with nothing after the equals sign gives the empty text, not the
    // default.
    return found ? value : defaultValue;
}

}  // namespace win
