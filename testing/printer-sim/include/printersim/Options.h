// Printer settings from "key=value" words, shared by the program's options and its config file.
#pragma once

#include <string>

#include "printersim/Settings.h"

namespace printersim {

// Keys: model, firmware, serial, mac (aa:bb:cc:dd:ee:ff), mask, gateway, dhcp (on|off),
// mode (ethernet|wifi), word (the discovery status word), status (four bytes, e.g.
// 0,0x12,0,0), fault (none|refuse|silent|late|split|extra|garbage|short|drop, with ":ms"
// for the delay) and value.NAME (a getval parameter). False with `error` set otherwise.
bool ApplySetting(PrinterSettings& settings, const std::string& key, const std::string& value,
                  std::string& error);

}  // namespace printersim
