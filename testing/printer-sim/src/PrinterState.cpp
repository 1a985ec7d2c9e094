/*
 * Decides what a printer does with each parsed message. Take hands the message to the method for
 * its kind, which checks it, changes the settings if it is valid, fills in the log entry and
 * returns a Reaction: the bytes to send, whether to restart and the address to move to. The
 * sockets are left to the caller. The Ethernet parameters exist twice, live in `settings_` and
 * stored in `saved_`: "setkey" changes only the live ones, saving copies them over, and a restart
 * brings the stored ones back.
 */
#include "printersim/PrinterState.h"

#include <algorithm>

namespace printersim {
namespace {

const Ipv4 kZeroAddress{0, 0, 0, 0};
const Ipv4 kAllOnes{255, 255, 255, 255};

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void AppendReversed(Bytes& out, const Ipv4& ip) {
    out.insert(out.end(), ip.rbegin(), ip.rend());
}

// The block stores each address as a 32-bit number, least significant byte first.
Ipv4 FromReversed(const Bytes& data, std::size_t offset) {
    // Reads four bytes from `offset` without a check, so the caller must pass a block that is long
    // enough.
    return {data[offset + 3], data[offset + 2], data[offset + 1], data[offset]};
}

// A printer cannot take 0.0.0.0 (what a block carries whose address was never filled in) or
// 255.255.255.255 (which the tool's address check refuses) as its address.
bool UsableOwnAddress(const Ipv4& ip) {
    return ip != kZeroAddress && ip != kAllOnes;
}

// Answer, Applied and Refuse each set the outcome together with the reaction, so that log and
// behaviour agree. Only Answer carries bytes to send; a refused command gets no reply and shows up
// just in the log.
Reaction Answer(LogEntry& entry, Bytes answer) {
    entry.outcome = Outcome::kAnswered;
    return {std::move(answer), false, std::nullopt};
}

Reaction Applied(LogEntry& entry, std::string note) {
    entry.outcome = Outcome::kApplied;
    entry.note = std::move(note);
    return {};
}

Reaction Refuse(LogEntry& entry, std::string why) {
    entry.outcome = Outcome::kRefused;
    entry.note = std::move(why);
    return {};
}

void AddField(LogEntry& entry, std::string name, std::string value) {
    entry.fields.push_back({std::move(name), std::move(value)});
}

// `size` is the exact number of data bytes a write must carry; `name` labels the log field and the
// refusal texts.
struct KeyParameter {
    unsigned id;
    const char* name;
    std::size_t size;
};

const KeyParameter kKeyParameters[] = {
    {kKeyDhcp, "dhcp", 1},       {kKeyIp, "ip", 4},   {kKeyMask, "mask", 4},
    {kKeyGateway, "gateway", 4}, {kKeyMac, "mac", 6},
};

const KeyParameter* FindKey(unsigned id) {
    for (const auto& key : kKeyParameters)
        if (key.id == id) return &key;
    return nullptr;
}

}  // namespace

// `saved_` is computed from `settings_`, so `settings_` must be declared before it in the class:
// members are initialised in order of declaration.
PrinterState::PrinterState(PrinterSettings settings)
    : settings_(std::move(settings)), saved_(CurrentEthernet()) {}

PrinterState::Ethernet PrinterState::CurrentEthernet() const {
    return {settings_.ip, settings_.mask, settings_.gateway, settings_.dhcp};
}

void PrinterState::SetEthernet(const Ethernet& ethernet) {
    settings_.ip = ethernet.ip;
    settings_.mask = ethernet.mask;
    settings_.gateway = ethernet.gateway;
    settings_.dhcp = ethernet.dhcp;
}

// Copies into `saved_` only the parameters that `change` altered, so that they outlast a restart.
// Copying all four would also save a "setkey" value still waiting to be saved: with an unsaved IP
// address pending, an update of the mask saves the mask alone.
void PrinterState::Update(const std::function<void(PrinterSettings&)>& change) {
    const Ethernet before = CurrentEthernet();
    change(settings_);
    const Ethernet after = CurrentEthernet();
    if (after.ip != before.ip) saved_.ip = after.ip;
    if (after.mask != before.mask) saved_.mask = after.mask;
    if (after.gateway != before.gateway) saved_.gateway = after.gateway;
    if (after.dhcp != before.dhcp) saved_.dhcp = after.dhcp;
}

Reaction PrinterState::Take(const Message& message, LogEntry& entry) {
    // Recorded before the dispatch, so that refused and unknown messages keep their bytes in the
    // log too.
    entry.raw = message.raw;
    switch (message.kind) {
        case Message::Kind::kCommand:
            return TakeCommand(message, entry);
        case Message::Kind::kStatus:
            return TakeStatus(message, entry);
        case Message::Kind::kDo:
            entry.command = "do";
            AddField(entry, "action", message.name);
            return TakeDo(message.name, entry);
        case Message::Kind::kSetVal:
            return TakeSetVal(message, entry);
        case Message::Kind::kGetVal:
            return TakeGetVal(message, entry);
        case Message::Kind::kSetKey:
            return TakeSetKey(message, entry);
        case Message::Kind::kGetKey:
            return TakeGetKey(message, entry);
        case Message::Kind::kUnknown:
            break;
    }
    entry.command = "unknown";
    entry.outcome = Outcome::kUnknown;
    return {};
}

Reaction PrinterState::TakeCommand(const Message& message, LogEntry& entry) {
    entry.command = message.name;
    const std::string& name = message.name;
    if (name == kGetName) {
        // The name goes out with an underscore in front and a zero byte behind: model QN518 gives
        // the 7 bytes of "_QN518" and 00.
        Bytes answer = ToBytes("_" + settings_.model);
        answer.push_back(0);
        return Answer(entry, std::move(answer));
    }
    if (name == kGetEthernet) {
        // The answer has 23 bytes: these 4, IP address at 4, mask at 8, gateway at 12, MAC address
        // at 16 and the DHCP byte at 22. The MAC address is the one address sent in its natural
        // order.
        Bytes answer{0x45, 0x54, 0x48, 0x00};  // bytes 0..7 are no business of the tool
        AppendReversed(answer, settings_.ip);
        AppendReversed(answer, settings_.mask);
        AppendReversed(answer, settings_.gateway);
        answer.insert(answer.end(), settings_.mac.begin(), settings_.mac.end());
        // The same coding as in the written block, 2 for on and 1 for off; the "setkey" and
        // "getkey" packets use 1 and 0 instead.
        answer.push_back(settings_.dhcp ? 2 : 1);
        return Answer(entry, std::move(answer));
    }
    if (name == kSetEthernet) return TakeEthernetBlock(message.data, entry);
    if (name == kRestart) return Restart(entry);
    if (name == kHalfCut) return Applied(entry, "paper cut");
    if (name == kSelfTest) return Applied(entry, "self-test page printed");
    return Refuse(entry, "no such command");
}

// The block: IP address, subnet mask and gateway, each least significant byte first, then 2
// for DHCP on or 1 for off; with DHCP on the twelve address bytes are all 0.
Reaction PrinterState::TakeEthernetBlock(const Bytes& block, LogEntry& entry) {
    // `block` must hold 13 bytes, which ParseNext sees to by taking the command together with its
    // block. The bytes 0A 00 00 7F at offset 0 read as 127.0.0.10.
    const Ethernet written{FromReversed(block, 0), FromReversed(block, 4), FromReversed(block, 8),
                           block[12] == 2};
    // The fields are logged before any check, so that a refused block still shows what it carried.
    AddField(entry, "ip", FormatIpv4(written.ip));
    AddField(entry, "mask", FormatIpv4(written.mask));
    AddField(entry, "gateway", FormatIpv4(written.gateway));
    const uint8_t mode = block[12];
    AddField(entry, "dhcp", mode == 2 ? "on" : mode == 1 ? "off" : std::to_string(mode));
    if (mode != 1 && mode != 2)
        return Refuse(
            entry, "byte 12 is " + std::to_string(mode) + ", neither 1 (DHCP off) nor 2 (DHCP on)");
    // Used by the two accepted paths only; a refusal returns its own empty reaction, so a bad
    // block causes no restart.
    Reaction reaction;
    reaction.restart = true;
    if (written.dhcp) {
        if (std::any_of(block.begin(), block.begin() + 12, [](uint8_t b) { return b != 0; }))
            return Refuse(entry, "DHCP on, but the address bytes are not all 0");
        // Only the DHCP flag changes. The zero addresses of the block are dropped, and the live
        // address, mask and gateway are saved with the flag, including any set by "setkey" and not
        // saved before.
        settings_.dhcp = true;
        saved_ = CurrentEthernet();
        entry.outcome = Outcome::kApplied;
        entry.note = "DHCP on: the printer keeps its address";
        return reaction;
    }
    if (!UsableOwnAddress(written.ip))
        return Refuse(entry, "the IP address " + FormatIpv4(written.ip) + " is no host's address");
    if (written.mask == kAllOnes || written.gateway == kAllOnes)
        return Refuse(entry, "255.255.255.255 is neither a subnet mask nor a gateway here");
    SetEthernet(written);
    saved_ = written;
    entry.outcome = Outcome::kApplied;
    // A printer reached by WIFI stores the new Ethernet address but goes on serving where it is.
    if (settings_.mode == NetMode::kEthernet) reaction.moveTo = written.ip;
    return reaction;
}

Reaction PrinterState::TakeStatus(const Message& message, LogEntry& entry) {
    entry.command = kStatusQuery;
    AddField(entry, "query", std::to_string(message.value));
    // Must come before the shift and the array access below, both of which use the query number
    // less one.
    if (message.value < 1 || message.value > 4) return Refuse(entry, "status queries are 1 to 4");
    // With `silentQueries` at 5, bits 0 and 2 are set, so queries 1 and 3 get no answer.
    if (settings_.silentQueries & (1u << (message.value - 1)))
        return Refuse(entry, "this query is set to go unanswered");
    return Answer(entry, {settings_.status[message.value - 1]});
}

Reaction PrinterState::TakeDo(const std::string& action, LogEntry& entry) {
    if (action == kSaveParams) {
        // Makes earlier "setkey" writes last; without this step the next restart drops them.
        saved_ = CurrentEthernet();
        return Applied(entry, "parameters saved");
    }
    if (action == kResetPrinter) return Restart(entry);
    if (action == kWifiUpdate) return UpdateWifi(entry);
    return Refuse(entry, "no such action");
}

// A restart comes back with the saved Ethernet parameters; an Ethernet printer with DHCP off
// then serves at its saved address.
Reaction PrinterState::Restart(LogEntry& entry) {
    // Compared before SetEthernet, after which the live and saved parameters are equal and the
    // loss could not be noted.
    const bool unsaved = CurrentEthernet() != saved_;
    SetEthernet(saved_);
    entry.outcome = Outcome::kApplied;
    entry.note = unsaved ? "restarted; the parameters not saved are dropped" : "restarted";
    Reaction reaction;
    reaction.restart = true;
    // Reads the settings just restored, so the saved DHCP flag and address decide, not the live
    // ones from before the restart.
    if (settings_.mode == NetMode::kEthernet && !settings_.dhcp) reaction.moveTo = settings_.ip;
    return reaction;
}

// The WIFI settings take effect: a printer reached by WIFI serves at its access-point address
// in mode 2, at its station address in mode 1 with DHCP off, and where it is with DHCP on.
Reaction PrinterState::UpdateWifi(LogEntry& entry) {
    // A parameter that was never set reads as empty text, which the checks below then refuse as a
    // mode or an address.
    auto value = [&](const char* name) {
        auto found = settings_.values.find(name);
        return found == settings_.values.end() ? std::string() : found->second;
    };
    const std::string mode = value(kWifiMode);
    if (mode != "1" && mode != "2") return Refuse(entry, "wifi_mode holds neither 1 nor 2");
    const bool station = mode == "1";
    const std::string what = station ? "station" : "access point";
    // DHCP matters to a station only; in mode 2 the flag is ignored and the access-point address
    // is used.
    if (station && value(kWifiDhcp) == "enable")
        return Applied(entry, "station with DHCP: the printer keeps its address");
    if (settings_.mode != NetMode::kWifi)
        return Applied(entry, what +
                                  " settings updated; reached by Ethernet, the printer keeps "
                                  "its address");
    // The address goes into the reaction alone; the Ethernet address in `settings_.ip` stays as it
    // is.
    const char* name = station ? kWifiStaIp : kWifiApIp;
    Ipv4 ip{};
    if (!ParseIpv4(value(name), ip)) return Refuse(entry, std::string("no ") + name + " is set");
    Reaction reaction = Applied(entry, what + " settings updated");
    reaction.moveTo = ip;
    return reaction;
}

// Only the six WIFI parameters tested here can be written, each with its own check, and a refused
// value leaves the old one in place. Nothing moves yet: the stored text is first used by
// UpdateWifi.
Reaction PrinterState::TakeSetVal(const Message& message, LogEntry& entry) {
    entry.command = "setval";
    const std::string& name = message.name;
    const std::string& value = message.text;
    AddField(entry, "name", name);
    AddField(entry, "value", value);
    // Serves only to check the text; what gets stored is the value as sent.
    Ipv4 ip{};
    if (name == kWifiMode) {
        if (value != "1" && value != "2")
            return Refuse(entry, "wifi_mode takes 1 (station) or 2 (access point)");
    } else if (name == kWifiDhcp) {
        if (value != "enable" && value != "disable")
            return Refuse(entry, "wifi_dhcp takes enable or disable");
    } else if (name == kWifiStaIp || name == kWifiApIp) {
        if (!ParseIpv4(value, ip) || !UsableOwnAddress(ip))
            return Refuse(entry, "not an address the printer can take");
    } else if (name == kWifiGateway || name == kWifiNetmask) {
        if (!ParseIpv4(value, ip)) return Refuse(entry, "not a dotted IPv4 address");
    } else {
        return Refuse(entry, "no such parameter");
    }
    settings_.values[name] = value;
    return Applied(entry, "takes effect with wifi_update_params");
}

// Reads whatever the map holds, including names that "setval" refuses to write. The text is sent
// without a closing zero, and an empty value counts as answered with no bytes.
Reaction PrinterState::TakeGetVal(const Message& message, LogEntry& entry) {
    entry.command = "getval";
    AddField(entry, "name", message.name);
    auto found = settings_.values.find(message.name);
    if (found == settings_.values.end()) return Refuse(entry, "no such parameter");
    return Answer(entry, ToBytes(found->second));
}

Reaction PrinterState::TakeSetKey(const Message& message, LogEntry& entry) {
    entry.command = "setkey";
    AddField(entry, "group", std::to_string(message.group));
    AddField(entry, "id", std::to_string(message.id));
    const KeyParameter* key = message.group == kKeyGroup ? FindKey(message.id) : nullptr;
    const Bytes& data = message.data;
    // Data that cannot be decoded is logged as hexadecimal. Past this block the data has exactly
    // the size of its parameter, which makes the indexing below valid.
    if (!key || key->id == kKeyMac || data.size() != key->size) {
        AddField(entry, "data", HexText(data));
        if (!key) return Refuse(entry, "no such parameter");
        if (key->id == kKeyMac) return Refuse(entry, "the MAC address cannot be written");
        return Refuse(entry, std::string(key->name) + " takes " + std::to_string(key->size) +
                                 (key->size == 1 ? " byte" : " bytes"));
    }
    if (key->id == kKeyDhcp) {
        AddField(entry, "dhcp",
                 data[0] == 1   ? "on"
                 : data[0] == 0 ? "off"
                                : std::to_string(data[0]));
        if (data[0] > 1) return Refuse(entry, "dhcp takes 1 (on) or 0 (off)");
        settings_.dhcp = data[0] == 1;
        return Applied(entry, "not saved yet");
    }
    const Ipv4 address{data[0], data[1], data[2], data[3]};  // in written order
    AddField(entry, key->name, FormatIpv4(address));
    if (key->id == kKeyIp ? !UsableOwnAddress(address) : address == kAllOnes)
        return Refuse(entry, FormatIpv4(address) + " cannot be the printer's " + key->name);
    // DHCP and MAC address have been dealt with above, so whatever is neither IP address nor mask
    // is the gateway.
    Ipv4& target = key->id == kKeyIp     ? settings_.ip
                   : key->id == kKeyMask ? settings_.mask
                                         : settings_.gateway;
    // Only the live copy changes and no move is asked for: the printer serves at its old address
    // until the parameters are saved and it restarts.
    target = address;
    return Applied(entry, "not saved yet");
}

Reaction PrinterState::TakeGetKey(const Message& message, LogEntry& entry) {
    entry.command = "getkey";
    AddField(entry, "group", std::to_string(message.group));
    AddField(entry, "id", std::to_string(message.id));
    AddField(entry, "count", std::to_string(message.value));
    const KeyParameter* key = message.group == kKeyGroup ? FindKey(message.id) : nullptr;
    if (!key) return Refuse(entry, "no such parameter");
    Bytes value;
    switch (key->id) {
        case kKeyDhcp:
            value = {static_cast<uint8_t>(settings_.dhcp ? 1 : 0)};
            break;
        case kKeyIp:
            value.assign(settings_.ip.begin(), settings_.ip.end());
            break;
        case kKeyMask:
            value.assign(settings_.mask.begin(), settings_.mask.end());
            break;
        case kKeyGateway:
            value.assign(settings_.gateway.begin(), settings_.gateway.end());
            break;
        // FindKey returns only entries of the table, so the MAC address is the one left.
        default:
            value.assign(settings_.mac.begin(), settings_.mac.end());
            break;
    }
    if (value.size() > message.value) value.resize(message.value);
    return Answer(entry, std::move(value));
}

}  // namespace printersim
