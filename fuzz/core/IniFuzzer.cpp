// Feeds arbitrary bytes to the INI reader as a file's content: it must answer, never crash or
// hang. The first line of the input names the section and key to look up ("section\tkey").
#include <cstddef>
#include <cstdint>
#include <string>

#include "win/CodePage.h"
#include "win/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string names = content.substr(0, content.find('\n'));
    const size_t tab = names.find('\t');
    const String section = win::AnsiToUtf16(names.substr(0, tab));
    const String key = tab == std::string::npos ? u"" : win::AnsiToUtf16(names.substr(tab + 1));
    win::ProfileStringFromContent(content, section, key, u"default");
    win::ProfileStringFromContent(content, u"2052", u"FormMain_Caption", u"");
    return 0;
}
