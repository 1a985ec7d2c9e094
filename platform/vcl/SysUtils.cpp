#include "vcl/SysUtils.h"

#include <limits>

#include "win/CodePage.h"

namespace vcl {
namespace {

std::string Utf8(const String& text) {
    if (text.empty()) return {};
    const int count = static_cast<int>(text.size());
    const int size = win::WideCharToMultiByte(win::CP_UTF8, 0, text.data(), count, nullptr, 0);
    std::string result(static_cast<size_t>(size), '\0');
    win::WideCharToMultiByte(win::CP_UTF8, 0, text.data(), count, result.data(), size);
    return result;
}

}  // namespace

Exception::Exception(String message) : message_(std::move(message)), utf8_(Utf8(message_)) {}

int StrToInt(const String& text) {
    const auto invalid = [&] {
        return EConvertError(u"'" + text + u"' is not a valid integer value");
    };
    const bool negative = !text.empty() && text[0] == u'-';
    const size_t first = (!text.empty() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
    if (first == text.size()) throw invalid();
    const long long limit =
        static_cast<long long>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    long long value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') throw invalid();
        value = value * 10 + (text[i] - u'0');
        if (value > limit) throw invalid();
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace vcl
