// The Qt 6 Widgets backend (Linux). The program selects it by linking platform_vcl_qt; the
// backend itself comes from CreateBackend (vcl/Backend.h). This header adds what the backend's
// own tests read back from the native widgets.
#pragma once

#include "vcl/Controls.h"

namespace vcl {
namespace qt {

// The geometry of the control's native widget: for a form its client area (left and top of
// the frame on the screen, width and height of the client area), for a control its place in
// the parent's client area. Empty when the control has no widget.
TRect NativeGeometry(const TControl& control);
// The text the native widget shows (window title, caption, text).
String NativeText(const TControl& control);
// Whether the native widget is shown.
bool NativeVisible(const TControl& control);
// The centre of the control's widget on the screen (for tools that drive the real pointer).
TPoint NativeScreenCentre(const TControl& control);
// Queues a press and release of the left mouse button at the centre of the control's widget,
// as the window system delivers a click: it is served by the next pass of the event loop.
void PostNativeClick(const TControl& control);
// Queues a typed character for the control's widget, as a key press and release.
void PostNativeKey(const TControl& control, char16_t key);

}  // namespace qt
}  // namespace vcl
