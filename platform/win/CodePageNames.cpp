/*
 * Translates between codeset names and Windows code page numbers through one table. A name is
 * normalized, looked up among the aliases, and failing that read as a prefix followed by digits.
 * The way back, from number to iconv name, uses the table alone, so a number read from digits may
 * have no iconv name.
 */
#include "CodePageNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace win::detail {
namespace {

struct KnownCodePage {
    unsigned number;
    const char* iconvName;
    // A row with fewer than five aliases leaves the rest null, and the lookup skips them.
    const char* aliases[5];
};

// Aliases in normalized form; the iconv name is the one used to convert.
constexpr KnownCodePage kCodePages[] = {
    {65001, "UTF-8", {"UTF8"}},
    {936, "CP936", {"CP936", "GBK", "GB2312", "EUCCN", "WINDOWS936"}},
    {54936, "GB18030", {"GB18030"}},
    {950, "CP950", {"CP950", "BIG5", "BIG5HKSCS", "WINDOWS950"}},
    {932, "CP932", {"CP932", "SHIFTJIS", "SJIS", "WINDOWS31J"}},
    {949, "CP949", {"CP949", "EUCKR", "UHC"}},
    {1250, "CP1250", {"CP1250", "WINDOWS1250"}},
    {1251, "CP1251", {"CP1251", "WINDOWS1251"}},
    {1252, "CP1252", {"CP1252", "WINDOWS1252"}},
    {1253, "CP1253", {"CP1253", "WINDOWS1253"}},
    {1254, "CP1254", {"CP1254", "WINDOWS1254"}},
    {20866, "KOI8-R", {"KOI8R"}},
    {28591, "ISO-8859-1", {"ISO88591", "LATIN1"}},
    {20127, "ASCII", {"ASCII", "USASCII", "ANSIX341968"}},
};

// False when nothing follows position from, so that a bare "CP" is not taken for a number.
bool AllDigits(const std::string& text, size_t from) {
    return from < text.size() && std::all_of(text.begin() + static_cast<long>(from), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string NormalizedCodesetName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == '.') continue;
        // toupper is undefined for negative values, hence the cast for bytes above 0x7F.
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

unsigned CodePageOfName(const std::string& name) {
    const std::string key = NormalizedCodesetName(name);
    for (const auto& page : kCodePages) {
        for (const char* alias : page.aliases) {
            if (alias != nullptr && key == alias) return page.number;
        }
    }
    // "windows-1255" becomes "WINDOWS1255", matches no alias and gives 1255 here, a number for
    // which IconvNameOfCodePage returns null.
    for (const char* prefix : {"WINDOWS", "CP"}) {
        const size_t length = std::strlen(prefix);
        if (key.compare(0, length, prefix) == 0 && AllDigits(key, length)) {
            return static_cast<unsigned>(std::strtoul(key.c_str() + length, nullptr, 10));
        }
    }
    return 0;
}

const char* IconvNameOfCodePage(unsigned codePage) {
    for (const auto& page : kCodePages) {
        if (page.number == codePage) return page.iconvName;
    }
    return nullptr;
}

std::string CodePageHook() {
    const char* hook = std::getenv("BRAMBLEWAY_CODEPAGE");
    return hook != nullptr ? hook : "";
}

}  // namespace win::detail
