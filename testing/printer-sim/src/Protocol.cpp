/*
 * Cuts the byte stream a printer receives into messages, one per call of ParseNext. It judges the
 * front of the buffer and either asks for more bytes, leaving the buffer untouched, or removes one
 * message, or removes a single byte that starts nothing known. Two syntaxes share the stream:
 * frames behind kFramePrefix, read by ParseFrame, and plain byte commands from a CommandTable,
 * which LoadCommandTable fills from ini files. No state is kept between calls, so the caller
 * appends what arrives and calls again.
 */
#include "printersim/Protocol.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "win/Profile.h"
#include "win/Text.h"

namespace printersim {
namespace {

// `set` names both the file and the section in it: ESC is read from section ESC of
// CommandList_ESC.ini.
struct CommandSetFile {
    const char* set;
    std::vector<const char*> names;
};

const CommandSetFile kCommandSets[] = {
    {"ESC", {kStatusQuery, kGetName, kGetEthernet, kSetEthernet, kHalfCut, kSelfTest}},
    {"KOVA", {kRestart}},
};

// Turns each byte into one unit without decoding, so the text stays the same only for ASCII.
String Widen(std::string_view text) {
    return String(text.begin(), text.end());
}

// "1F 71 01" -> {0x1F, 0x71, 0x01}; false for anything but hexadecimal numbers joined by
// single blanks. A number above FF gives its lowest byte, as the tool reads it.
bool ParseHexBytes(const String& value, Bytes& bytes) {
    std::string text(value.begin(), value.end());
    if (value.empty() ||
        std::any_of(value.begin(), value.end(), [](char16_t c) { return c > 127; }))
        return false;
    std::size_t start = 0;
    for (;;) {
        // After the last blank, find gives npos and min turns that into the end of the text: "1F
        // 71" yields the ranges 0 to 2 and 3 to 5.
        std::size_t end = std::min(text.find(' ', start), text.size());
        unsigned number = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, number, 16);
        // An empty range means a leading, trailing or doubled blank. The ptr check refuses
        // leftovers, such as the G in "1G", and ec a number too large for unsigned.
        if (end == start || ec != std::errc() || ptr != text.data() + end) return false;
        bytes.push_back(static_cast<uint8_t>(number & 0xFF));
        if (end == text.size()) return true;
        start = end + 1;
    }
}

bool StartsWith(const Bytes& input, const Bytes& head) {
    return input.size() >= head.size() && std::equal(head.begin(), head.end(), input.begin());
}

// True when `input` is shorter than `command` and could still become it.
bool CouldBecome(const Bytes& input, const Bytes& command) {
    return input.size() < command.size() && std::equal(input.begin(), input.end(), command.begin());
}

// `size` must not exceed the input. Data has to be copied out of `input` before this call, because
// the bytes are erased here.
ParseResult Take(Bytes& input, std::size_t size, Message message) {
    message.raw.assign(input.begin(), input.begin() + static_cast<long>(size));
    input.erase(input.begin(), input.begin() + static_cast<long>(size));
    return {ParseResult::Outcome::kMessage, std::move(message)};
}

// Drops one byte, not the whole buffer, so that a command starting at the very next byte is still
// found. `input` must not be empty.
ParseResult Skip(Bytes& input) {
    ParseResult result{ParseResult::Outcome::kSkipByte, {}};
    result.message.raw.push_back(input.front());
    input.erase(input.begin());
    return result;
}

const ParseResult kNeedMore{ParseResult::Outcome::kNeedMore, {}};

// A quoted word at the front of `text`: returns it without the quotes and what follows.
bool SplitQuoted(std::string_view text, std::string& word, std::string_view& rest) {
    if (text.size() < 2 || text.front() != '"') return false;
    auto close = text.find('"', 1);
    if (close == std::string_view::npos) return false;
    // There is no escape for a quote inside a word. `rest` is a view into `text` and lives no
    // longer than it.
    word = std::string(text.substr(1, close - 1));
    rest = text.substr(close + 1);
    return true;
}

// A text command line (after the prefix, without CR LF): do "a", setval "n" "v", getval "n".
bool ParseTextCommand(std::string_view line, Message& message) {
    std::string_view rest;
    if (line.starts_with("do ")) {
        message.kind = Message::Kind::kDo;
        return SplitQuoted(line.substr(3), message.name, rest) && rest.empty();
    }
    if (line.starts_with("getval ")) {
        message.kind = Message::Kind::kGetVal;
        return SplitQuoted(line.substr(7), message.name, rest) && rest.empty();
    }
    if (line.starts_with("setval ")) {
        message.kind = Message::Kind::kSetVal;
        // For setval "n" "v" the first split leaves a blank and "v" in `rest`; that one blank is
        // required, and nothing may follow the second word.
        if (!SplitQuoted(line.substr(7), message.name, rest) || !rest.starts_with(' '))
            return false;
        std::string_view tail;
        return SplitQuoted(rest.substr(1), message.text, tail) && tail.empty();
    }
    return false;
}

// Expects `input` to start with kFramePrefix, as ParseNext has checked.
ParseResult ParseFrame(Bytes& input) {
    const std::size_t head = kFramePrefix.size();
    auto after = [&](std::string_view word) {
        Bytes expected(kFramePrefix);
        expected.insert(expected.end(), word.begin(), word.end());
        return expected;
    };
    // The key frames come first because their word ends in CR LF and binary data follows; the
    // search for a line end below would cut them off after the word.
    for (const char* word : {"setkey\r\n", "getkey\r\n"}) {
        Bytes expected = after(word);
        if (CouldBecome(input, expected)) return kNeedMore;
        if (!StartsWith(input, expected)) continue;
        const std::size_t fixed = expected.size() + 4;  // group, id low, id high, count
        if (input.size() < fixed) return kNeedMore;
        Message message;
        message.group = input[expected.size()];
        // The low byte comes first: 34 12 gives 0x1234.
        message.id = input[expected.size() + 1] | (input[expected.size() + 2] << 8);
        message.value = input[expected.size() + 3];
        // In getkey the count byte stands alone; in setkey that many data bytes follow, so a count
        // of 3 makes the frame three bytes longer than `fixed`.
        if (word[0] == 'g') {
            message.kind = Message::Kind::kGetKey;
            return Take(input, fixed, std::move(message));
        }
        if (input.size() < fixed + message.value) return kNeedMore;
        message.kind = Message::Kind::kSetKey;
        message.data.assign(input.begin() + static_cast<long>(fixed),
                            input.begin() + static_cast<long>(fixed + message.value));
        return Take(input, fixed + message.value, std::move(message));
    }
    const Bytes lineEnd{'\r', '\n'};
    auto end = std::search(input.begin() + static_cast<long>(head), input.end(), lineEnd.begin(),
                           lineEnd.end());
    // The limit covers the prefix too. It keeps a line that never ends from being held back for
    // good.
    if (end == input.end()) return input.size() > kMaxTextCommand ? Skip(input) : kNeedMore;
    Message message;
    std::string line(input.begin() + static_cast<long>(head), end);
    if (!ParseTextCommand(line, message)) return Skip(input);
    return Take(input, static_cast<std::size_t>(end - input.begin()) + lineEnd.size(),
                std::move(message));
}

// Compares only as far as both reach, so a partial input matches as well: 1F 71 fits 1F 71 01. The
// caller must check the length afterwards.
bool MatchesCommand(const Bytes& input, const NamedCommand& command, bool anyThirdByte) {
    std::size_t n = std::min(input.size(), command.bytes.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (anyThirdByte && i == 2) continue;
        if (input[i] != command.bytes[i]) return false;
    }
    return true;
}

}  // namespace

const NamedCommand* CommandTable::Find(const std::string& name) const {
    for (const auto& command : commands)
        if (command.name == name) return &command;
    return nullptr;
}

CommandTable LoadCommandTable(const std::filesystem::path& folder,
                              std::vector<std::string>* problems) {
    CommandTable table;
    for (const auto& file : kCommandSets) {
        auto path = folder / (std::string("CommandList_") + file.set + ".ini");
        for (const char* name : file.names) {
            String value =
                win::ReadProfileString(Widen(file.set), Widen(name), u"", Widen(path.string()));
            NamedCommand command{name, {}};
            // A refused value costs just this command, and the load goes on; half-parsed bytes
            // vanish with `command`. An accepted one has at least one byte, without which
            // ParseNext would match everything and consume nothing.
            if (ParseHexBytes(value, command.bytes))
                table.commands.push_back(std::move(command));
            else if (problems)
                problems->push_back(path.string() + ": no valid value for " + name);
        }
    }
    return table;
}

ParseResult ParseNext(Bytes& input, const CommandTable& table) {
    if (input.empty()) return kNeedMore;
    if (CouldBecome(input, kFramePrefix)) return kNeedMore;
    if (StartsWith(input, kFramePrefix)) return ParseFrame(input);
    for (const auto& command : table.commands) {
        // The third byte of a status query is its argument, so it may differ from the table. The
        // size test makes sure that this byte exists.
        bool status = command.name == kStatusQuery && command.bytes.size() >= 3;
        if (!MatchesCommand(input, command, status)) continue;
        const std::size_t size = command.bytes.size();
        const std::size_t block = command.name == kSetEthernet ? kEthernetBlockSize : 0;
        // Waits for the block behind kSetEthernet as well. Past this point input[2] is there for a
        // status query.
        if (input.size() < size + block) return kNeedMore;
        Message message;
        message.name = command.name;
        message.kind = status ? Message::Kind::kStatus : Message::Kind::kCommand;
        if (status) message.value = input[2];
        message.data.assign(input.begin() + static_cast<long>(size),
                            input.begin() + static_cast<long>(size + block));
        return Take(input, size + block, std::move(message));
    }
    return Skip(input);
}

}  // namespace printersim
