// The notification-area icon: the record that describes it and the call that adds, changes and
// removes it. Mouse input on the icon reaches the record's window as the record's callback
// message, with the icon id in WParam and the mouse message (kWmLButtonDown, kWmRButtonDown,
// ...) in LParam.
#pragma once

#include <cstdint>

#include "win/Text.h"

namespace vcl {

class TForm;
class TIcon;

constexpr uint32_t kNimAdd = 0;
constexpr uint32_t kNimModify = 1;
constexpr uint32_t kNimDelete = 2;

constexpr uint32_t kNifMessage = 1;
constexpr uint32_t kNifIcon = 2;
constexpr uint32_t kNifTip = 4;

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
// Windows call): kNimAdd, kNimModify or kNimDelete for the icon (Wnd, uID). Answers false when the
// desktop has no notification area, an icon to add exists already, or one to change or remove does
// not.
bool ShellNotifyIcon(uint32_t message, const TNotifyIconData& data);

// Whether the desktop has a notification area at all.
bool HasNotificationArea();

}  // namespace vcl
