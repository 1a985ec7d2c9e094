/*
 * Reads single settings, given as a key and a value in text, into a PrinterSettings. ApplySetting
 * picks the field by its key and leaves structured values to small parsers that return false on
 * malformed text, which it turns into a message naming key and value. Model, firmware, serial,
 * status word and "value." parameters are taken as they come, without a check.
 */
#include "printersim/Options.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace printersim {
namespace {

// "a::b" gives an empty middle part, but a delimiter at the very end adds none, and empty text
// gives no parts at all.
std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, delimiter);) parts.push_back(part);
    return parts;
}

// A number 0..limit, decimal or with the prefix 0x hexadecimal.
bool ParseNumber(const std::string& text, unsigned limit, unsigned& value) {
    int base = text.starts_with("0x") ? 16 : 10;
    const char* begin = text.data() + (base == 16 ? 2 : 0);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // The whole text must be used up, so "12x", "0x" and "-1" fail. `value` may have been
    // overwritten even when the result is false.
    return begin != end && ec == std::errc() && ptr == end && value <= limit;
}

bool ParseFault(const std::string& text, PrinterSettings& settings) {
    static const std::map<std::string, Fault> kFaults{
        {"none", Fault::kNone},       {"refuse", Fault::kRefuse}, {"silent", Fault::kSilent},
        {"late", Fault::kLate},       {"split", Fault::kSplit},   {"extra", Fault::kExtra},
        {"garbage", Fault::kGarbage}, {"short", Fault::kShort},   {"drop", Fault::kDropMidAnswer}};
    auto parts = Split(text, ':');
    if (parts.empty() || parts.size() > 2 || !kFaults.count(parts[0])) return false;
    // Without a delay part the current delay stays: "late:500" sets fault and delay, "late" only
    // the fault. Nothing is written to the settings until both parts have been checked.
    unsigned delay = static_cast<unsigned>(settings.faultDelay.count());
    if (parts.size() == 2 && !ParseNumber(parts[1], 600000, delay)) return false;
    settings.fault = kFaults.at(parts[0]);
    settings.faultDelay = std::chrono::milliseconds(delay);
    return true;
}

// Needs exactly `count` parts and writes them as it goes, so a bad third part leaves the first two
// in `out`.
bool ParseBytes(const std::string& text, char delimiter, uint8_t* out, std::size_t count,
                int base) {
    auto parts = Split(text, delimiter);
    if (parts.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned value = 0;
        // Hexadecimal parts are written without a prefix; "1B" becomes "0x1B" so that ParseNumber
        // reads it in base 16.
        std::string part = base == 16 ? "0x" + parts[i] : parts[i];
        if (!ParseNumber(part, 255, value)) return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// One of two words: `second` sets `choice`, `first` clears it.
bool ParseChoice(const std::string& text, const char* first, const char* second, bool& choice) {
    if (text != first && text != second) return false;
    choice = text == second;
    return true;
}

}  // namespace

bool ApplySetting(PrinterSettings& s, const std::string& key, const std::string& value,
                  std::string& error) {
    bool ok = true;
    if (key == "model")
        s.model = value;
    else if (key == "firmware")
        s.firmware = value;
    else if (key == "serial")
        s.serial = value;
    else if (key == "word")
        s.statusWord = value;
    else if (key == "mac")
        ok = ParseBytes(value, ':', s.mac.data(), 6, 16);
    else if (key == "mask")
        ok = ParseIpv4(value, s.mask);
    else if (key == "gateway")
        ok = ParseIpv4(value, s.gateway);
    else if (key == "dhcp")
        ok = ParseChoice(value, "off", "on", s.dhcp);
    else if (key == "mode") {
        // The mode is an enum, so the choice lands in a local first and is copied only when the
        // word was a known one.
        bool wifi = false;
        ok = ParseChoice(value, "ethernet", "wifi", wifi);
        if (ok) s.mode = wifi ? NetMode::kWifi : NetMode::kEthernet;
    } else if (key == "status")
        ok = ParseBytes(value, ',', s.status.data(), 4, 10);
    else if (key == "fault")
        ok = ParseFault(value, s);
    else if (key.starts_with("value.") && key.size() > 6)
        s.values[key.substr(6)] = value;
    else {
        error = "unknown setting '" + key + "'";
        return false;
    }
    if (!ok) error = "bad value '" + value + "' for " + key;
    return ok;
}

}  // namespace printersim
