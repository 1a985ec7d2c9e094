/*
 * Provides the test services through the Windows API and the C runtime, with fixed answers where a
 * test asks about the platform. RunProgram turns its word list into the single command line that
 * Windows passes to a process, using Wide and Quoted, then starts the child with an inherited
 * error file and waits. The child gets this process's environment, so SetEnv must come before
 * RunProgram.
 */
#include "testsupport/System.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {
namespace {

// Widens each char by itself, which is right for ASCII text only.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// One word of a command line, quoted as the C runtime's parser reads it back.
std::wstring Quoted(const std::wstring& word) {
    // Backslashes are counted and held back, because their meaning depends on what follows: before
    // a quote they are doubled and one more escapes the quote, elsewhere they stay as they are. So
    // a\"b becomes "a\\\"b", while a\b becomes "a\b".
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

// _putenv_s keeps the C runtime's copies and the process environment in step.
void SetEnv(const char* name, const std::string& value) {
    ::_putenv_s(name, value.c_str());
}

// With _putenv_s an empty value removes the variable.
void UnsetEnv(const char* name) {
    ::_putenv_s(name, "");
}

unsigned long ProcessId() {
    return ::GetCurrentProcessId();
}

String PathText(const std::filesystem::path& path) {
    const std::wstring text = path.wstring();
    return String(text.begin(), text.end());
}

bool RunsOnWindows() {
    return true;
}

std::string NullFilePort() {
    return "FILE,NUL";
}

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

std::filesystem::path WriteMarkerProgram(const std::filesystem::path& folder,
                                         const std::filesystem::path& marker) {
    const auto program = folder / "start.bat";
    std::ofstream(program) << "@echo started> \"" << marker.string() << "\"\r\n";
    return program;
}

bool LanguageFollowsLocaleVariables() {
    return false;
}

const char* SystemLocaleVariable() {
    return "BRAMBLEWAY_SYSTEM_LOCALE";
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorFile) {
    std::wstring commandLine = Quoted(program.wstring());
    for (const auto& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
    // TRUE makes the file handle inheritable; without it the child could not write to its error
    // stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE errors = ::CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(errors);
    if (!started) return -1;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace testsupport
