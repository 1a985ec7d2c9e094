// The Win32 peers: one native window per control, kept in step with the model, with the
// operator's input turned into the model's events (vcl/Input.h). Internal to the Win32 backend.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Backend.h"

namespace vcl::win32 {

inline const wchar_t* Wide(const String& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The window's text.
String WindowText(HWND window);

// Registers the window classes of forms and panels (once).
void RegisterClasses();
// Frees the fonts and brushes the peers share (when the backend shuts down).
void ReleaseSharedResources();

// The peer for the control; its window is made a child of the parent's window.
std::unique_ptr<Peer> CreatePeer(TControl& control);
// The control's window, or null.
HWND HandleOf(const TControl& control);
// The form whose window this is (or whose child window it is), or null.
TForm* FormOfWindow(HWND window);

// The frame around a form's client area for its border style: left, top, right, bottom.
TRect FrameOf(const TForm& form);

// An icon from the bytes of an .ico file, of the size nearest to size × size pixels; null when
// the bytes hold none. The caller destroys it.
HICON IconFromFileBytes(const std::vector<uint8_t>& bytes, int size);

}  // namespace vcl::win32
