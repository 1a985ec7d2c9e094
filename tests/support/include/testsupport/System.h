// The system services tests use, the same on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "win/Text.h"

namespace testsupport {

// Environment variables of this process, as the C library's getenv sees them.
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// This process's id, for names of temporary files that parallel test processes must not share.
unsigned long ProcessId();

// A path as the tool's texts hold it (the inverse of win::ToNativePath).
String PathText(const std::filesystem::path& path);

// Runs a program with its arguments, its error stream written to errorFile, and answers its exit
// code (-1 when it could not be started or did not exit normally).
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorFile);

// Whether this is the Windows build, for the results that the system itself gives there.
bool RunsOnWindows();

// The port descriptor of the system's null device, which opens everywhere and takes every byte:
// "FILE,/dev/null" on POSIX systems, "FILE,NUL" on Windows.
std::string NullFilePort();

// Makes a FIFO; false on a system without FIFOs in its file system (Windows), where tests skip.
bool MakeFifo(const std::filesystem::path& path);

// Writes a small program that writes "started" into the file `marker` when it runs: a shell
// script that may be run on POSIX systems, a batch file on Windows. Answers its path.
std::filesystem::path WriteMarkerProgram(const std::filesystem::path& folder,
                                         const std::filesystem::path& marker);

// Whether the system default language follows the locale variables (LC_ALL, LC_MESSAGES, LANG),
// so that a test may set it per case: so on POSIX systems; on Windows it is the system's own.
bool LanguageFollowsLocaleVariables();

// The variable that chooses the system default language for a test, by a locale name such as
// "zh_CN.UTF-8": LC_ALL on POSIX systems; on Windows the test hook BRAMBLEWAY_SYSTEM_LOCALE.
const char* SystemLocaleVariable();

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace testsupport
