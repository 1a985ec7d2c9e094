// The Win32 backend (Windows): native controls. The program selects it by linking
// platform_vcl_win32; the backend itself comes from CreateBackend (vcl/Backend.h). This header
// adds what tests and the geometry dump read back from the native windows; it names no type of
// the window system.
#pragma once

#include "vcl/Controls.h"

namespace vcl {
namespace win32 {

// The geometry of the control's native window: for a form its client area (left and top on the
// screen, width and height), for a control its place in the parent's client area. Empty when the
// control has no window.
TRect NativeGeometry(const TControl& control);
// The text the native window shows (title, caption, text).
String NativeText(const TControl& control);
// Whether the native window is shown (its own visible style).
bool NativeVisible(const TControl& control);
// The rows a list view's window holds (0 for other controls).
int NativeItemCount(const TControl& control);

}  // namespace win32
}  // namespace vcl
