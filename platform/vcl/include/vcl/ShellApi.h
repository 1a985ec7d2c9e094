// The notification-area icon: the record that describes it and the call that adds, changes and
// removes it. Mouse input on the icon reaches the record's window as the record's callback
// message, with the icon id in WParam and the mouse message (WM_LBUTTONDOWN, WM_RBUTTONDOWN,
// ...) in LParam.
#pragma once

#include <cstdint>

#include "win/Text.h"

namespace vcl {

class TForm;
class TIcon;

constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;

constexpr uint32_t NIF_MESSAGE = 1;
constexpr uint32_t NIF_ICON = 2;
constexpr uint32_t NIF_TIP = 4;

struct TNotifyIconData {
    uint32_t cbSize = 0;
    TForm* Wnd = nullptr;  // the window that gets the callback message
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    const TIcon* Icon = nullptr;
    char16_t szTip[128] = {};  // zero-terminated
};

// The shell's call for the icon (named, as the other stand-ins, without the W of the wide
// Windows call): NIM_ADD, NIM_MODIFY or NIM_DELETE for the icon (Wnd, uID). Answers false when the
// desktop has no notification area, an icon to add exists already, or one to change or remove does
// not.
bool Shell_NotifyIcon(uint32_t message, const TNotifyIconData& data);

// Whether the desktop has a notification area at all.
bool HasNotificationArea();

}  // namespace vcl
