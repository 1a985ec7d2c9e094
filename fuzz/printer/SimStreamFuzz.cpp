// The simulator's stream parser and printer state on arbitrary bytes: every byte is taken by
// exactly one message, a refused command changes no setting, and every log line is one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "printersim/PrinterState.h"

using namespace printersim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CommandTable table = LoadCommandTable(BRAMBLEWAY_FILES_DIR);
    PrinterSettings start;
    start.ip = {127, 0, 0, 10};
    start.mode = size > 0 && (data[0] & 1) ? NetMode::kWifi : NetMode::kEthernet;
    PrinterState state(start);
    Bytes input(data, data + size);
    Bytes taken;
    for (;;) {
        ParseResult parsed = ParseNext(input, table);
        if (parsed.outcome == ParseResult::Outcome::kNeedMore) break;
        taken.insert(taken.end(), parsed.message.raw.begin(), parsed.message.raw.end());
        const PrinterSettings before = state.Settings();
        LogEntry entry;
        Reaction reaction = state.Take(parsed.message, entry);
        const PrinterSettings& after = state.Settings();
        if (entry.outcome == Outcome::kRefused &&
            (before.ip != after.ip || before.mask != after.mask ||
             before.gateway != after.gateway || before.dhcp != after.dhcp ||
             before.values != after.values || !reaction.answer.empty() || reaction.moveTo))
            std::abort();
        if (entry.raw != parsed.message.raw || entry.Line().find('\n') != std::string::npos)
            std::abort();
    }
    taken.insert(taken.end(), input.begin(), input.end());
    if (taken != Bytes(data, data + size)) std::abort();
    return 0;
}
