/*
 * Gives the text, number, date and file helpers, with the exception type their errors build on.
 * Exceptions keep their message both as UTF-16 and as UTF-8. Parsing and formatting work on single
 * UTF-16 units and do not consult a locale. Failures are thrown as typed exceptions that name the
 * offending text or path.
 */
#include "vcl/SysUtils.h"

#include <limits>
#include <string_view>

#include "win/CodePage.h"
#include "win/Files.h"

namespace vcl {
namespace {

std::string Utf8(const String& text) {
    if (text.empty()) return {};
    const int count = static_cast<int>(text.size());
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted in the result.
    const int size =
        win::WideCharToMultiByte(win::kCodePageUtf8, 0, text.data(), count, nullptr, 0);
    std::string result(static_cast<size_t>(size), '\0');
    win::WideCharToMultiByte(win::kCodePageUtf8, 0, text.data(), count, result.data(), size);
    return result;
}

constexpr char16_t kTimeSeparator = u':';

String Digits(unsigned value, size_t width) {
    // Digits are filled in from the right over zeros, and those beyond the width are lost: 7 at
    // width 2 gives "07", 2024 at width 2 gives "24".
    String text(width, u'0');
    for (size_t i = width; i > 0; --i, value /= 10)
        text[i - 1] = static_cast<char16_t>(u'0' + value % 10);
    return text;
}

}  // namespace

// utf8_ is made from the member because the parameter has been moved from, so message_ has to be
// initialised first.
Exception::Exception(String message) : message_(std::move(message)), utf8_(Utf8(message_)) {}

String Trim(const String& text) {
    // Control characters count as blanks too. For blank text the first loop uses up everything,
    // the second stops at once and the result is empty.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= u' ') ++first;
    while (last > first && text[last - 1] <= u' ') --last;
    return text.substr(first, last - first);
}

int StrToInt(const String& text) {
    const auto invalid = [&] {
        return EConvertError(u"'" + text + u"' is not a valid integer value");
    };
    const bool negative = !text.empty() && text[0] == u'-';
    const size_t first = (!text.empty() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
    // This catches empty text as well as a lone sign.
    if (first == text.size()) throw invalid();
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const long long limit =
        static_cast<long long>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    long long value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') throw invalid();
        value = value * 10 + (text[i] - u'0');
        // Testing after each digit stops the value just past the limit, long before a long long
        // could overflow, however long the text is.
        if (value > limit) throw invalid();
    }
    return static_cast<int>(negative ? -value : value);
}

String FormatDateTime(const String& pattern, const win::SYSTEMTIME& time) {
    struct Field {
        std::u16string_view token;
        unsigned value;
    };
    // Months are "mm" and minutes "nn". The tokens start with different letters, so at most one
    // matches at a place: "yyyy-mm" in March 2024 gives "2024-03". Matching is case-sensitive, and
    // other characters are copied.
    const Field fields[] = {
        {u"yyyy", time.wYear},        {u"mm", time.wMonth},  {u"dd", time.wDay},
        {u"hh", time.wHour},          {u"nn", time.wMinute}, {u"ss", time.wSecond},
        {u"zzz", time.wMilliseconds},
    };
    String text;
    size_t i = 0;
    while (i < pattern.size()) {
        const std::u16string_view rest = std::u16string_view(pattern).substr(i);
        const Field* match = nullptr;
        for (const auto& field : fields) {
            if (rest.substr(0, field.token.size()) == field.token) match = &field;
        }
        if (match != nullptr) {
            text += Digits(match->value, match->token.size());
            i += match->token.size();
            continue;
        }
        text += pattern[i] == u':' ? kTimeSeparator : pattern[i];
        ++i;
    }
    return text;
}

void CreateFileIfMissing(const String& path) {
    // An existing file is left as it is and counts as success.
    if (win::FileExists(path) || win::CreateEmptyFileIfMissing(path)) return;
    throw EFCreateError(u"Cannot create file \"" + path + u"\". " +
                        win::SysErrorMessage(win::GetLastError()));
}

}  // namespace vcl
