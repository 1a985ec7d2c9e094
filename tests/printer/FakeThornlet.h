// A scripted stand-in for the link library: records every call and answers reads from a script,
// so that the tool's handling of each library result can be checked.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace fake {

struct Read {
    Read(int32_t code_ = 0, std::vector<uint8_t> bytes_ = {}, std::optional<int32_t> count_ = {})
        : code(code_), bytes(std::move(bytes_)), count(count_) {}
    int32_t code = 0;
    std::vector<uint8_t> bytes;    // copied into the caller's buffer, at most its capacity
    std::optional<int32_t> count;  // the count reported; by default the number of bytes copied
};

struct Call {
    std::string name;            // "PrinterCreator", "PortOpen", "WriteData", ...
    std::vector<uint8_t> bytes;  // WriteData: the bytes; reads: the arguments as given
    std::u16string text;         // PrinterCreator: the model; PortOpen: the address
    uint32_t at;                 // the tick count of the call, from the current clock
};

struct Script {
    bool creatorLeavesNull = false;
    int32_t openCode = 0;
    int32_t writeCode = 0;
    std::deque<Read> reads;  // a read beyond the script brings nothing, code 0
    std::vector<Call> calls;

    std::vector<std::string> Names() const;
    std::vector<std::vector<uint8_t>> Writes() const;
    int Count(const std::string& name) const;
};

// The script the fake library follows; reset it in each test.
Script& Current();

}  // namespace fake
