// Message boxes: the platform's flags and result codes, as numbers.
#pragma once

#include <cstdint>

#include "win/Text.h"

namespace vcl {

// Buttons.
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_ABORTRETRYIGNORE = 2;
constexpr unsigned MB_YESNOCANCEL = 3;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_RETRYCANCEL = 5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONHAND = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;
// Placement.
constexpr unsigned MB_SETFOREGROUND = 0x10000;
constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A message box as the backend is asked to show it.
struct TMessageBoxRequest {
    String Text;
    String Caption;
    unsigned Flags = MB_OK;
};

// The answers the buttons of the flags give, in button order (MB_YESNO: IDYES, IDNO); a button
// type beyond MB_RETRYCANCEL counts as MB_OK.
int MessageBoxButtons(unsigned flags, int (&answers)[3]);
// The answer of the default button (MB_DEFBUTTON2 on MB_OKCANCEL: IDCANCEL).
int MessageBoxDefaultAnswer(unsigned flags);
// The answer when the box is closed without a button: Cancel where there is one, OK for a box
// with only OK, else 0 (the box cannot be closed so).
int MessageBoxCloseAnswer(unsigned flags);

}  // namespace vcl
