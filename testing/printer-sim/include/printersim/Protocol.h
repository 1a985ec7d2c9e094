// What a simulated printer understands: the byte commands of the command-list files and the
// framed text commands and parameter packets, split off the front of a received byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace printersim {

using Bytes = std::vector<uint8_t>;

// The commands whose bytes come from the command-list files, by their names there.
inline constexpr const char* kStatusQuery = "Get_Printer_Status_Anytime";
inline constexpr const char* kGetName = "Get_Printer_Name";
inline constexpr const char* kGetEthernet = "Get_Ethernet_Para";
inline constexpr const char* kSetEthernet = "Set_Ethernet_Para";
inline constexpr const char* kRestart = "Do_Restart_Printer";
inline constexpr const char* kHalfCut = "HalfCut_QN";
inline constexpr const char* kSelfTest = "Print_Self_QN";

// The 7 bytes in front of every text command and parameter packet.
inline const Bytes kFramePrefix{0x1B, 0x1C, 0x26, 0x20, 0x56, 0x31, 0x20};

// Size of the block that follows "Set_Ethernet_Para".
inline constexpr std::size_t kEthernetBlockSize = 13;

struct NamedCommand {
    std::string name;
    Bytes bytes;
};

// The byte commands a printer knows. The status query matches whatever its third byte holds:
// that byte carries the query number.
struct CommandTable {
    std::vector<NamedCommand> commands;

    const NamedCommand* Find(const std::string& name) const;
};

// Reads every command of both command sets from "CommandList_ESC.ini" and
// "CommandList_KOVA.ini" in `folder`. A command that is missing or whose value is not
// hexadecimal bytes separated by single blanks is left out and named in `problems`.
CommandTable LoadCommandTable(const std::filesystem::path& folder,
                              std::vector<std::string>* problems = nullptr);

// One message taken off the stream.
struct Message {
    enum class Kind {
        kCommand,  // a byte command: name is its command-list name; for "Set_Ethernet_Para"
                   // data holds the 13-byte block that follows it
        kStatus,   // name kStatusQuery, value = the query number
        kDo,       // name = the action, without quotes
        kSetVal,   // name = the parameter, without quotes; text = the value, as sent
        kGetVal,   // name = the parameter, without quotes
        kSetKey,   // group, id, data
        kGetKey,   // group, id, value = the byte count asked for
        kUnknown,  // bytes that make no message, in raw
    };
    Kind kind = Kind::kUnknown;
    std::string name;
    std::string text;
    unsigned group = 0;
    unsigned id = 0;
    unsigned value = 0;
    Bytes data;
    Bytes raw;  // every byte the message took from the stream
};

struct ParseResult {
    enum class Outcome { kNeedMore, kMessage, kSkipByte };
    Outcome outcome = Outcome::kNeedMore;
    Message message;  // for kMessage
};

// Longest text command a printer takes; a longer line without CR LF is skipped as garbage.
inline constexpr std::size_t kMaxTextCommand = 512;

// Splits the next message off the front of `input` (and erases the bytes it used), or says
// that more bytes must come first, or skips one byte that can begin no message.
// "Set_Ethernet_Para" is taken together with the 13 bytes that follow it, its block.
ParseResult ParseNext(Bytes& input, const CommandTable& table);

}  // namespace printersim
