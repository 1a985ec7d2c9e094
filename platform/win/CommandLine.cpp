/*
 * Keeps a copy of the program's arguments under a lock; SetCommandLine replaces it and the other
 * functions read it. Until then the count is 0 and every parameter is empty.
 */
#include "win/CommandLine.h"

#include <mutex>
#include <string>
#include <vector>

#include "win/CodePage.h"

namespace win {
namespace {

std::mutex argumentsLock;
std::vector<std::string> arguments;

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::lock_guard<std::mutex> guard(argumentsLock);
    arguments.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i) {
        // A null entry becomes empty text, so later arguments keep their indexes.
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
}

int ParamCount() {
    std::lock_guard<std::mutex> guard(argumentsLock);
    // Entry 0 is not counted: three stored arguments give 2.
    return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

String ParamStr(int index) {
    std::lock_guard<std::mutex> guard(argumentsLock);
    if (index < 0 || static_cast<size_t>(index) >= arguments.size()) return {};
    return AnsiToUtf16(arguments[static_cast<size_t>(index)]);
}

}  // namespace win
