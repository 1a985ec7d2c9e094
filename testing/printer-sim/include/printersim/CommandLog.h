// The record a simulated printer keeps of every command it took: what arrived, what it read
// from the bytes, and what it did with them; one stable line of text each for log files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printersim/Protocol.h"

namespace printersim {

enum class Outcome {
    kAnswered,  // a query, answered from the printer's settings
    kApplied,   // a write or an action that took effect
    kRefused,   // understood but against the command's rules: nothing changed, no answer
    kUnknown,   // bytes that make no command
};

struct LogField {
    std::string name;
    std::string value;
};

struct LogEntry {
    std::string address;  // where the printer served when the command came
    // The command-list name ("Set_Ethernet_Para", "HalfCut_QN", ...), the keyword of a frame
    // ("do", "setval", "getval", "setkey", "getkey"), or "unknown".
    std::string command;
    Bytes raw;  // every byte the command took, "Set_Ethernet_Para" with its block
    std::vector<LogField> fields;  // what the bytes say, in the order they say it
    Outcome outcome = Outcome::kUnknown;
    std::string note;  // why it was refused, or what it did beyond its fields

    // The value of the named field, empty when there is none.
    std::string Field(std::string_view name) const;
    // address, command, name=value..., raw=HEX, outcome[: note]. A value that is empty or holds
    // blanks, quotes, backslashes or bytes outside printable ASCII is quoted, with \" \\ and
    // \xHH escapes. For example:
    //   127.0.8.10 setkey group=1 id=101 ip=127.0.8.20 raw=1B1C... applied
    std::string Line() const;
};

const char* OutcomeName(Outcome outcome);

// "1F 73 02" -> "1F7302".
std::string HexText(const Bytes& bytes);

}  // namespace printersim
