#include "headless/HeadlessBackend.h"

#include <cstdio>

#include "win/CodePage.h"

namespace vcl {

void HeadlessBackend::Run(TApplication& application) {
    while (!application.Terminated()) {
        application.WaitForMessages();
        application.ProcessMessages();
    }
}

void HeadlessBackend::ShowError(const String& text) {
    const std::string bytes = win::Utf16ToAnsi(text);
    std::fprintf(stderr, "%s\n", bytes.c_str());
}

}  // namespace vcl
