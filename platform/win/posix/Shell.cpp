#include "win/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "win/CodePage.h"

extern char** environ;

namespace win {
namespace {

constexpr intptr_t kStarted = 42;
constexpr intptr_t kFileNotFound = 2;
constexpr intptr_t kNoAssociation = 31;  // SE_ERR_NOASSOC

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

intptr_t ShellExecute(const String& file, int /*showCommand: every window shows normally*/) {
    const std::string path = Utf16ToAnsi(file);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return kFileNotFound;
    std::string program = path;
    std::vector<char*> arguments{program.data()};
    std::string opener = "xdg-open";
    if (!IsExecutableFile(path)) arguments.insert(arguments.begin(), opener.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return kNoAssociation;
    }
    // The child is reaped when it ends, so that it leaves no zombie behind.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return kStarted;
}

}  // namespace win
