// Arbitrary bytes as "PrinterView.txt": the reader must answer, never crash or hang, and a view
// it takes must come back the same once a close has written it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SavedView.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace {

String ScratchFile() {
    return win::AnsiToUtf16("/tmp/saved_view_fuzz_" + std::to_string(::getpid()) + ".txt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const String path = ScratchFile();
    WriteSavedView(path, std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<SavedView> view = ReadSavedView(path);
    if (!view) return 0;
    WriteSavedView(path, FormatSavedView(vcl::Trim(view->interval), view->monitoring, {}));
    const std::optional<SavedView> again = ReadSavedView(path);
    if (!again || again->interval != vcl::Trim(view->interval) ||
        again->monitoring != view->monitoring) {
        std::abort();
    }
    return 0;
}
