// The printer models a handle can be made for, and which of them take CPCL commands.
#pragma once

#include <cstdint>
#include <span>

namespace larkwire {

// The model-code bit that allows the CPCL commands; no other bit is tested.
constexpr uint32_t QEL_MODEL_CPCL = 0x40;

struct QelModelEntry {
    int32_t id;  // several rows may share one id
    const char* brand;
    const char* model;  // the key of the lookup by name
    const char* displayName;
    const char* description;
    uint32_t flags;
    int32_t dotWidth;  // printable width in dots
    uint32_t family;
    uint32_t variant;
};

// 99 rows, searched from row 0 on, so that row order decides every tie.
std::span<const QelModelEntry> QelModelTable();

// The earliest row whose model name equals name byte for byte (case matters); nullptr if none.
const QelModelEntry* QelFindModelByName(const char* name);

// The earliest row with that id; nullptr if none.
const QelModelEntry* QelFindModelById(int32_t id);

}  // namespace larkwire
