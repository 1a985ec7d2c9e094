// Message boxes: the platform's flags and result codes, as numbers. The names carry a k, so
// that they stand beside the platform's own macros of the same values (MB_OK, IDOK, ...).
#pragma once

#include <cstdint>

#include "win/Text.h"

namespace vcl {

// Buttons.
constexpr unsigned kMbOk = 0;
constexpr unsigned kMbOkCancel = 1;
constexpr unsigned kMbAbortRetryIgnore = 2;
constexpr unsigned kMbYesNoCancel = 3;
constexpr unsigned kMbYesNo = 4;
constexpr unsigned kMbRetryCancel = 5;
constexpr unsigned kMbTypeMask = 0xF;
// Icons.
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr unsigned kMbIconWarning = 0x30;
constexpr unsigned kMbIconInformation = 0x40;
constexpr unsigned kMbIconMask = 0xF0;
// Default button.
constexpr unsigned kMbDefButton1 = 0;
constexpr unsigned kMbDefButton2 = 0x100;
constexpr unsigned kMbDefButton3 = 0x200;
constexpr unsigned kMbDefMask = 0xF00;
// Placement.
constexpr unsigned kMbSetForeground = 0x10000;
constexpr unsigned kMbTopMost = 0x40000;

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A message box as the backend is asked to show it.
struct TMessageBoxRequest {
    String Text;
    String Caption;
    unsigned Flags = kMbOk;
};

// The answers the buttons of the flags give, in button order (kMbYesNo: kIdYes, kIdNo); a button
// type beyond kMbRetryCancel counts as kMbOk.
int MessageBoxButtons(unsigned flags, int (&answers)[3]);
// The answer of the default button (kMbDefButton2 on kMbOkCancel: kIdCancel).
int MessageBoxDefaultAnswer(unsigned flags);
// The answer when the box is closed without a button: Cancel where there is one, OK for a box
// with only OK, else 0 (the box cannot be closed so).
int MessageBoxCloseAnswer(unsigned flags);

}  // namespace vcl
