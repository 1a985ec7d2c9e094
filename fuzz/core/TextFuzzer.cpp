// Feeds arbitrary bytes to the text helpers: the line reader (as a file's content), the splitter
// and the address check. They must answer, never crash or hang, and the splitter must keep its
// count: one piece more than the delimiters it found.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mdlFunction.h"
#include "win/CodePage.h"

namespace {

// One file per process, removed when the fuzzer exits.
struct Scratch {
    std::string path = "/tmp/text_fuzzer_" + std::to_string(::getpid()) + ".txt";
    ~Scratch() { std::remove(path.c_str()); }
};

const String& ScratchFile() {
    static const Scratch scratch;
    static const String path = win::AnsiToUtf16(scratch.path);
    return path;
}

void WriteScratch(const std::string& bytes) {
    std::FILE* file = std::fopen(win::Utf16ToAnsi(ScratchFile()).c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteScratch(bytes);
    for (const String& line : ReadTextLines(ScratchFile())) CheckIP(line);

    const String text = win::AnsiToUtf16(bytes);
    for (const String delimiter : {u"\r\n", u"."}) {
        const auto pieces = SplitText(text, delimiter);
        if (static_cast<int>(pieces.size()) != CountSubText(delimiter, text) + 1) std::abort();
    }
    CheckIP(text);
    return 0;
}
