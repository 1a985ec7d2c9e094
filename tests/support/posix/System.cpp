/*
 * Provides the test services through POSIX calls, with fixed answers where a test asks about the
 * platform. RunProgram does the most: it builds an argument array, redirects the child's error
 * stream, spawns the child and waits for it. SetEnv changes the same environ that RunProgram hands
 * on, so a child sees variables set before it starts.
 */
#include "testsupport/System.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "win/CodePage.h"

extern char** environ;

namespace testsupport {

void SetEnv(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

void UnsetEnv(const char* name) {
    ::unsetenv(name);
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(::getpid());
}

String PathText(const std::filesystem::path& path) {
    return win::AnsiToUtf16(path.string());
}

bool RunsOnWindows() {
    return false;
}

std::string NullFilePort() {
    return "FILE,/dev/null";
}

bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

std::filesystem::path WriteMarkerProgram(const std::filesystem::path& folder,
                                         const std::filesystem::path& marker) {
    const auto program = folder / "start.sh";
    std::ofstream(program) << "#!/bin/sh\necho started > '" << marker.string() << "'\n";
    // The kernel runs a script directly only if its execute bit is set.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

bool LanguageFollowsLocaleVariables() {
    return true;
}

const char* SystemLocaleVariable() {
    return "LC_ALL";
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorFile) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers reach into words, which must not change or go away before the spawn.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1 with errno.
    if (rc != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (::waitpid(child, &status, 0) < 0) {
    }
    // An exit with 3 answers 3; death by a signal answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
