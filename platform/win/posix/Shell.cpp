// Starting a program without a shell: posix_spawn, and a thread that reaps the child.
#include "win/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "win/Path.h"

extern char** environ;

namespace win {

bool StartWithDefaultAction(void*, const String& file) {
    std::filesystem::path native;
    if (ToNativePath(file, native) != kErrorSuccess || native.empty()) return false;
    // The shell refuses a name that does not exist.
    std::error_code error;
    if (!std::filesystem::exists(native, error)) return false;
    const bool runnable =
        std::filesystem::is_regular_file(native, error) && ::access(native.c_str(), X_OK) == 0;
    std::string program = runnable ? native.string() : std::string("xdg-open");
    std::string argument = native.string();
    char* runArgv[] = {program.data(), nullptr};
    char* openArgv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int rc =
        runnable ? ::posix_spawn(&child, program.c_str(), nullptr, nullptr, runArgv, environ)
                 : ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, openArgv, environ);
    if (rc != 0) return false;
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return true;
}

}  // namespace win
