// Window messages that forms handle themselves, with the numbers the platform gives them (its
// WM_, SC_ and WS_EX_ macros; the names here carry a k so as not to meet them).
#pragma once

#include <cstdint>

namespace vcl {

struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmSysCommand = 0x0112;  // 274
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmUser = 0x0400;

// System commands (WParam of kWmSysCommand).
constexpr uintptr_t kScSize = 0xF000;
constexpr uintptr_t kScMove = 0xF010;
constexpr uintptr_t kScMinimize = 0xF020;
constexpr uintptr_t kScMaximize = 0xF030;
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScRestore = 0xF120;

// Extended window styles.
constexpr uint32_t kWsExToolWindow = 0x80;

}  // namespace vcl
