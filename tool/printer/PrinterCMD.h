// The printer link, one user (thread) at a time, and the framed "setval" and "getval" commands.
#pragma once

#include <string>

#include "win/Text.h"

// 8-bit text in the system code page, as the frames go to the printer.
using AnsiString = std::string;

// The 7 bytes in front of every framed command and parameter packet: ESC FS "& V1 ".
extern const AnsiString CmdPrefix;
extern const AnsiString CmdLineEnd;  // CR LF

// Parameter names of "setval" and "getval", with their double quotes.
extern const AnsiString ParamWifiMode;
extern const AnsiString ParamWifiApIp;
extern const AnsiString ParamWifiStaIp;
extern const AnsiString ParamWifiGateway;
extern const AnsiString ParamWifiDhcp;
extern const AnsiString ParamWifiNetmask;

// Opens the link to the port address for the caller (a thread; on the main thread, a handler
// level, PrinterLinkTurn.h). A caller that already holds the link gets true at once. While
// another user holds it, this waits for its turn: a worker sleeps, the main thread waits in
// DelayMs steps that keep the window handling messages. False when the printer cannot be
// reached (the library's code is then in LastResult), and at once for a handler nested in the
// holder's own wait (the holder's state stays as it is).
bool ConnectPrinterAt(const String& portAddress);

// ConnectPrinterAt(SelPortAddr).
bool ConnectPrinter();

// Closes the caller's link and ends its turn; does nothing when the caller holds no link.
void DisconnectPrinter();

// prefix + "setval " + name + " " + quoted value with A..Z made small + CR LF; 0 when the
// write succeeded, else -1.
int32_t SendSetVal(const AnsiString& name, const AnsiString& value);

// prefix + "getval " + name + CR LF, then the reply: each byte but 0 as the character of its
// code; empty when none came.
void SendGetVal(const AnsiString& name, String& answer);
