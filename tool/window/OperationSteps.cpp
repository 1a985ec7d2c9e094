#include "OperationSteps.h"

#include <cstring>

#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "win/CodePage.h"
#include "win/Winsock.h"

namespace {

constexpr uint32_t kMonitorWaitStepMs = 100;

}  // namespace

void WaitForMonitorIdle() {
    while (MoniIdle == 0) DelayMs(kMonitorWaitStepMs);
}

std::optional<std::array<uint8_t, 4>> CheckedAddress(const String& text) {
    if (!CheckIP(text)) return std::nullopt;
    // Network byte order: the first number of the text is the first byte in memory.
    const uint32_t address = win::inet_addr(win::Utf16ToAnsi(text).c_str());
    std::array<uint8_t, 4> numbers{};
    std::memcpy(numbers.data(), &address, numbers.size());
    return numbers;
}
