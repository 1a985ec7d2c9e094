/*
 * Builds printer commands as bytes, sends them and reads the replies. Named commands come from an
 * INI file as hexadecimal numbers; parameter packets are a 19-byte header, followed by the data
 * when a key is set. Write and AskKey record the library's codes, and the public functions reduce
 * them to a small result and, in most cases, a `done` flag. The link turn is not taken here, so
 * the caller must already hold it.
 */
#include "mdlCommandHelper.h"

#include <algorithm>

#include "mdlFunction.h"
#include "mdlPrinterLib_ESC.h"
#include "vcl/SysUtils.h"
#include "win/SysTime.h"

namespace {

// Between the write of a "getkey" packet and the read of its reply.
constexpr uint32_t kReplyWaitMs = 60;
// Between the write of a named command and the read of its answer (one DelayMs step).
constexpr uint32_t kAnswerWaitMs = 50;

// Prefix, keyword and CR LF, then group, id low byte, id high byte and the byte count.
constexpr std::size_t kPacketHeaderSize = 19;

// The lowest 8 bits of a hexadecimal number written without prefix.
uint8_t HexByte(const String& number) {
    // Without this test an empty piece between two blanks would pass the loop and count as the
    // byte 0.
    if (number.empty()) throw vcl::EConvertError(u"'' is not a valid hexadecimal number");
    unsigned value = 0;
    for (char16_t c : number) {
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            throw vcl::EConvertError(u"'" + number + u"' is not a valid hexadecimal number");
        }
        // The mask after each digit keeps the last two digits, so the value cannot overflow: "11B"
        // goes through 0x01 and 0x11 to 0x1B.
        value = ((value << 4) | digit) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

// The keyword must have six letters: 7 bytes of prefix, 6 of keyword and 2 of line end fill
// indexes 0 to 14, and the fields start at 15. The ID goes low byte first, so 0x0102 is sent as 02
// 01.
BArr Packet(const char* keyword, uint8_t group, uint16_t id, uint8_t count) {
    BArr packet(kPacketHeaderSize, 0);
    CopyTextToBuffer(CmdPrefix + keyword + CmdLineEnd, packet.data());
    packet[15] = group;
    packet[16] = static_cast<uint8_t>(id & 0xFF);
    packet[17] = static_cast<uint8_t>(id >> 8);
    packet[18] = count;
    return packet;
}

int32_t Write(const BArr& bytes) {
    return RecordResult(WritePrinterData(bytes.data(), static_cast<int32_t>(bytes.size())));
}

int32_t WriteSetKey(bool& done, BArr packet) {
    done = false;
    if (Write(packet) != 0) return -1;
    done = true;
    return 0;
}

// Sends a "getkey" packet and reads at most `count` bytes of its reply into `destination`;
// `received` is the count read. The result is the read's code.
int32_t AskKey(uint8_t group, uint16_t id, uint8_t* destination, uint8_t count, int32_t& received) {
    // The write's code is recorded but does not stop the read; the caller sees only the read's
    // code.
    Write(Packet("getkey", group, id, count));
    win::Sleep(kReplyWaitMs);
    received = 0;
    const int32_t code = RecordResult(ReadPrinterData(destination, count, received));
    // The callers compare this count with the one they asked for, so it is kept between 0 and
    // `count` whatever the library reports.
    received = std::clamp<int32_t>(received, 0, count);
    return code;
}

}  // namespace

void LoadCommandBytes(const String& commandName, BArr& bytes) {
    String value = ReadIniText(CmdListPrefix + CmdSetName + u".ini", CmdSetName, commandName);
    // The numbers are gathered apart, so one that throws midway leaves the caller's bytes
    // untouched.
    BArr command;
    for (String number : SplitText(value, u" ")) command.push_back(HexByte(number));
    bytes = std::move(command);
}

void GetCommandBytes(const String& commandName, BArr& bytes) {
    LoadCommandBytes(commandName, bytes);
}

void GetCommandBytesWithArg(const String& commandName, uint8_t value, int32_t index, BArr& bytes) {
    LoadCommandBytes(commandName, bytes);
    // With the bytes 1B 21 00, index 2 and value 5 give 1B 21 05.
    if (index >= 0 && static_cast<std::size_t>(index) < bytes.size())
        bytes[static_cast<std::size_t>(index)] = value;
}

void SendCommandAndRead(const String& commandName, String& answer) {
    BArr bytes;
    GetCommandBytes(commandName, bytes);
    Write(bytes);
    // On the main thread DelayMs lets the window handle messages, so another handler may run
    // during this wait.
    DelayMs(kAnswerWaitMs);
    answer = ReadPrinterAnswer();
}

int32_t SendDoCommand(const AnsiString& action) {
    const AnsiString frame = CmdPrefix + "do " + action + CmdLineEnd;
    return Write(BArr(frame.begin(), frame.end())) != 0 ? -1 : 0;
}

int32_t SendDoCommandIf(bool& done, const AnsiString& action) {
    done = false;
    const int32_t result = SendDoCommand(action);
    done = result == 0;
    return result;
}

int32_t SetKeyByte(bool& done, uint8_t group, uint16_t id, uint8_t value) {
    // The count of 1 in the header stands for the single byte appended below, which makes a packet
    // of 20 bytes.
    BArr packet = Packet("setkey", group, id, 1);
    packet.push_back(value);
    return WriteSetKey(done, std::move(packet));
}

// `data` must hold at least `count` bytes. The count has 8 bits, so a packet is at most 19 + 255 =
// 274 bytes long.
int32_t SetKeyData(bool& done, uint8_t group, uint16_t id, const uint8_t* data, uint8_t count) {
    BArr packet = Packet("setkey", group, id, count);
    packet.insert(packet.end(), data, data + count);
    return WriteSetKey(done, std::move(packet));
}

int32_t GetKeyByte(bool& done, uint8_t group, uint16_t id, uint8_t& value) {
    done = false;
    int32_t received = 0;
    if (AskKey(group, id, &value, 1, received) != 0) return -1;
    done = received > 0;
    // AskKey limits the count to the 1 asked for, so this is 0 or 1.
    return received;
}

int32_t GetKeyData(bool& done, uint8_t group, uint16_t id, uint8_t* destination, uint8_t count) {
    done = false;
    int32_t received = 0;
    const int32_t code = AskKey(group, id, destination, count, received);
    int32_t result = 0;
    // With `count` 4, a reply of 3 bytes gives 0 and leaves `done` false, though the destination
    // may already have been written to. With `count` 0, no bytes is the exact count, so `done` is
    // set.
    if (received == count) {
        result = count;
        done = true;
    }
    return code != 0 ? -1 : result;
}

// No size is checked and no closing zero is written: the destination must have room for the whole
// text.
void CopyTextToBuffer(const AnsiString& text, uint8_t* destination) {
    std::copy(text.begin(), text.end(), destination);
}
