/*
 * Implements the link library's C functions in memory: each logs a Call with its name, arguments
 * and tick in the current Script before it returns. PortOpen and WriteData give back the script's
 * openCode and writeCode, and both reads take the next scripted Read. A test therefore fills
 * Current() before it drives the tool and looks at calls, Names(), Writes() or Count() afterwards.
 * One static Script serves all threads.
 */
#include "FakeThornlet.h"

#include <algorithm>

#include "thornlet/Thornlet.h"
#include "win/SysTime.h"

namespace fake {
namespace {

// Only the address matters: it gives PrinterCreator a non-null handle to hand out.
int handleObject;

void Log(std::string name, std::vector<uint8_t> bytes = {}, std::u16string text = {}) {
    Current().calls.push_back(
        {std::move(name), std::move(bytes), std::move(text), win::GetTickCount()});
}

int32_t NextRead(unsigned char* buffer, int32_t capacity, int32_t* count) {
    Read read;
    if (!Current().reads.empty()) {
        read = Current().reads.front();
        Current().reads.pop_front();
    }
    // The copy is bounded by the capacity, but a scripted count is reported unbounded. Read{0, {1,
    // 2, 3, 4}, 9} with capacity 4 copies four bytes and reports 9, so tests can see how the
    // caller treats such a count.
    const auto copied =
        std::min<std::size_t>(read.bytes.size(), static_cast<std::size_t>(capacity));
    std::copy_n(read.bytes.begin(), copied, buffer);
    *count = read.count.value_or(static_cast<int32_t>(copied));
    return read.code;
}

}  // namespace

Script& Current() {
    static Script script;
    return script;
}

std::vector<std::string> Script::Names() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.name);
    return names;
}

std::vector<std::vector<uint8_t>> Script::Writes() const {
    std::vector<std::vector<uint8_t>> writes;
    for (const auto& call : calls)
        if (call.name == "WriteData") writes.push_back(call.bytes);
    return writes;
}

int Script::Count(const std::string& name) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const Call& call) { return call.name == name; }));
}

}  // namespace fake

using fake::Current;
using fake::Log;

extern "C" {

int32_t PrinterCreator(void** handle, const ThornletChar* model) {
    Log("PrinterCreator", {}, model);
    *handle = Current().creatorLeavesNull ? nullptr : &fake::handleObject;
    return 0;
}

int32_t PrinterDestroy(void** handle) {
    Log("PrinterDestroy");
    *handle = nullptr;
    return 0;
}

int32_t PortOpen(void*, const ThornletChar* port) {
    Log("PortOpen", {}, port);
    return Current().openCode;
}

int32_t PortClose(void*) {
    Log("PortClose");
    return 0;
}

int32_t WriteData(void*, const unsigned char* data, int32_t count) {
    Log("WriteData", std::vector<uint8_t>(data, data + count));
    return Current().writeCode;
}

int32_t ReadData(void*, unsigned char* buffer, int32_t capacity, int32_t* count) {
    Log("ReadData", {static_cast<uint8_t>(capacity)});
    return fake::NextRead(buffer, capacity, count);
}

int32_t ReadDataEOF(void*, unsigned char* buffer, int32_t offset, int32_t capacity, uint8_t endByte,
                    uint8_t dropEnd, int32_t* count) {
    Log("ReadDataEOF",
        {static_cast<uint8_t>(offset), static_cast<uint8_t>(capacity), endByte, dropEnd});
    // The room is what a 256-byte buffer has left after offset. The capacity argument is only
    // logged, so a script of 256 bytes is copied whole even when 128 were asked for.
    return fake::NextRead(buffer + offset, 256 - offset, count);
}

}  // extern "C"
