// Code-page conversion over iconv, one converter per thread and direction.
#include "win/CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "CodePageNames.h"

namespace win {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The codeset named by the process environment's locale, without changing the global locale.
std::string LocaleCodeset() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return "UTF-8";
    std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // The C and POSIX locales are ASCII; counting them as UTF-8 keeps the Chinese texts readable.
    if (codeset.empty() || detail::CodePageOfName(codeset) == 20127) {
        return "UTF-8";
    }
    return codeset;
}

struct Converter {
    explicit Converter(iconv_t handle) : cd(handle) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(cd); }
    iconv_t cd;
};

// Opening a converter is costly; each thread keeps the ones it has used.
iconv_t ConverterFor(const std::string& to, const std::string& from) {
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
    auto key = std::make_pair(to, from);
    auto found = cache.find(key);
    if (found != cache.end()) {
        iconv(found->second->cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
        return found->second->cd;
    }
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    // Owned before anything can throw, so that memory running out closes it again.
    std::unique_ptr<Converter> converter(new (std::nothrow) Converter(cd));
    if (converter == nullptr) {
        iconv_close(cd);
        throw std::bad_alloc();
    }
    cache.emplace(key, std::move(converter));
    return cd;
}

bool CodesetFor(unsigned codePage, std::string& codeset) {
    if (codePage == kCodePageAnsi) {
        codeset = SystemCodesetName();
        return true;
    }
    const char* name = detail::IconvNameOfCodePage(codePage);
    if (name == nullptr) return false;
    codeset = name;
    return true;
}

// Runs iconv over the whole input; at each unconvertible spot `onError` appends the
// replacement and answers how many input bytes to skip.
template <typename OnError>
bool ConvertAll(iconv_t cd, const char* in, size_t inSize, std::string& out, OnError onError) {
    char buffer[4096];
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inSize;
    while (true) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, inLeft > 0 ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0 && inPtr != nullptr) {
                // Flush any shift state once all input is consumed.
                outPtr = buffer;
                outLeft = sizeof buffer;
                iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
                out.append(buffer, static_cast<size_t>(outPtr - buffer));
                return true;
            }
            continue;
        }
        if (errno == E2BIG) continue;
        if (errno != EILSEQ && errno != EINVAL) return false;
        size_t offset = static_cast<size_t>(inPtr - in);
        size_t skip = std::min(onError(offset, errno == EINVAL), inLeft);
        inPtr += skip;
        inLeft -= skip;
        if (inLeft == 0) return true;
    }
}

void AppendUnits(std::u16string& out, const std::string& bytes) {
    size_t units = bytes.size() / 2;
    size_t start = out.size();
    out.resize(start + units);
    std::memcpy(out.data() + start, bytes.data(), units * 2);
}

// Answers the number of units written (or needed), 0 with the last error set on failure.
template <typename Char>
int Deliver(const std::basic_string<Char>& result, Char* dst, int dstRoom) {
    if (result.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    const int size = static_cast<int>(result.size());
    if (dstRoom == 0) return size;
    if (size > dstRoom) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::copy(result.begin(), result.end(), dst);
    return size;
}

bool ValidArguments(const void* src, int srcCount, const void* dst, int dstRoom) {
    if (src == nullptr || srcCount == 0 || srcCount < -1 || dstRoom < 0) return false;
    if (dstRoom > 0 && dst == nullptr) return false;
    return true;
}

bool ToUtf16(const std::string& codeset, const char* src, size_t count, std::u16string& result) {
    iconv_t cd = ConverterFor(kUtf16, codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string bytes;
    // An invalid byte is one U+FFFD; a sequence cut off by the end is one U+FFFD as a whole.
    bool ok = ConvertAll(cd, src, count, bytes, [&](size_t, bool cutAtEnd) {
        AppendUnits(result, bytes);
        bytes.clear();
        result.push_back(u'\uFFFD');
        return cutAtEnd ? count : size_t{1};
    });
    AppendUnits(result, bytes);
    return ok;
}

bool FromUtf16(const std::string& codeset, const char16_t* src, size_t count, std::string& result) {
    iconv_t cd = ConverterFor(codeset, kUtf16);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    const char* bytes = reinterpret_cast<const char*>(src);
    return ConvertAll(cd, bytes, count * 2, result, [&](size_t offset, bool) {
        result.push_back('?');
        size_t unit = offset / 2;
        bool pair = unit + 1 < count && src[unit] >= 0xD800 && src[unit] <= 0xDBFF &&
                    src[unit + 1] >= 0xDC00 && src[unit + 1] <= 0xDFFF;
        return size_t{pair ? 4u : 2u};
    });
}

}  // namespace

std::string SystemCodesetName() {
    if (std::string hook = detail::CodePageHook(); !hook.empty()) return hook;
    // The locale's codeset is settled once, as a system's code page is for a run.
    static const std::string codeset = LocaleCodeset();
    return codeset;
}

unsigned GetACP() {
    return detail::CodePageOfName(SystemCodesetName());
}

int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcCount,
                        char16_t* dst, int dstRoom) {
    (void)flags;
    std::string codeset;
    if (!ValidArguments(src, srcCount, dst, dstRoom) || !CodesetFor(codePage, codeset)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const size_t count = srcCount == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcCount);
    std::u16string result;
    if (!ToUtf16(codeset, src, count, result)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return Deliver(result, dst, dstRoom);
}

int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcCount,
                        char* dst, int dstRoom) {
    (void)flags;
    std::string codeset;
    if (!ValidArguments(src, srcCount, dst, dstRoom) || !CodesetFor(codePage, codeset)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    size_t count = static_cast<size_t>(srcCount);
    if (srcCount == -1) count = std::char_traits<char16_t>::length(src) + 1;
    std::string result;
    if (!FromUtf16(codeset, src, count, result)) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    return Deliver(result, dst, dstRoom);
}

std::u16string AnsiToUtf16(const std::string& text) {
    std::u16string result;
    if (text.empty()) return result;
    if (!ToUtf16(SystemCodesetName(), text.data(), text.size(), result)) return {};
    return result;
}

std::string Utf16ToAnsi(const std::u16string& text) {
    std::string result;
    if (text.empty()) return result;
    if (!FromUtf16(SystemCodesetName(), text.data(), text.size(), result)) return {};
    return result;
}

}  // namespace win
